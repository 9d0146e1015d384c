#!/usr/bin/env bash
# Builds the Windows programs (scripts/build-windows.sh) and tests them under
# Wine: the test suite with its program paths swapped for the .exe
# (FOUCAULT_TEST_WINDOWS_PROGRAMS), the outputs compared with the Linux
# build's (tests/scripts/windows_wine.sh), the window on Xvfb
# (tests/scripts/windows_window.sh), the workbench's server
# (tests/scripts/windows_serve.sh), and the release: the installer made,
# run silently, the installed program started and uninstalled.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
JOBS=${JOBS:-6}
bash scripts/ensure-packages.sh $(cat scripts/test-packages.txt)
bash scripts/build-windows.sh
windows=$root/build/windows/release
export WINEPREFIX=$root/build/windows/wine WINEDEBUG=-all
export FOUCAULT_WINDOWS_BUILD=$windows

# The Linux build that drives them and whose outputs they are compared with.
tests=$root/build/windows/linux-tests
cmake -S "$root" -B "$tests" -DCMAKE_BUILD_TYPE=Debug -DFOUCAULT_BUILD_TESTS=ON \
  -DFOUCAULT_BUILD_BENCH=OFF -DFOUCAULT_TEST_WINDOWS_PROGRAMS="$windows" >/dev/null
cmake --build "$tests" -j "$JOBS" >/dev/null
# The whole suite: the cases of what only a POSIX system has are left out
# by the tests themselves (tests/support/tested_programs.h).
ctest --test-dir "$tests" -j "$JOBS" --output-on-failure -L 'headless|unit'
FOUCAULT_BUILD_DIR=$tests FOUCAULT_SOURCE_DIR=$root bash tests/scripts/windows_wine.sh
FOUCAULT_BUILD_DIR=$tests FOUCAULT_SOURCE_DIR=$root bash tests/scripts/windows_window.sh
FOUCAULT_SOURCE_DIR=$root bash tests/scripts/windows_serve.sh

# A server of cpp-httplib's header builds against the prefix, Winsock linked.
prefix=$(ls -d "$root"/build/windows/prefix-* | head -n 1)
printf '%s\n' '#include <httplib.h>' \
  'int main() { httplib::Server server; return server.is_valid() ? 0 : 1; }' >"$tests/httplib_check.cpp"
x86_64-w64-mingw32-g++-posix -std=c++20 -DWIN32_LEAN_AND_MEAN -DNOMINMAX -I"$prefix/include" \
  "$tests/httplib_check.cpp" -o "$tests/httplib_check.exe" -static \
  $(PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig pkg-config --libs cpp-httplib)
wine "$tests/httplib_check.exe"
echo "ok: cpp-httplib builds and runs for Windows"

# The release, installed and uninstalled.
bash scripts/package-windows.sh
bash scripts/windows/install_check.sh

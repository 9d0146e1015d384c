#!/usr/bin/env bash
# Builds foucault.exe, foucault-headless.exe, foucault-report.exe and the
# workbench's server foucault-report-serve.exe for 64-bit Windows with
# Debian's mingw-w64 cross toolchain, into build/windows/release.
#
# The libraries come from Debian's source packages, fetched through an apt
# configuration of this build's own (build/windows/apt: its sources list with
# deb-src entries, its state and cache; the system's apt set-up is not
# touched), and are built into a prefix under build/windows/ named by the
# source versions, so that a second run finds them built. The header-only
# libraries are copied from the installed Debian packages into the same
# prefix. Prints the prefix and the programs' folder on its last lines.
#
# Environment: JOBS (parallel jobs, default 6), FOUCAULT_WINDOWS_BUILD_TYPE
# (default Release), FOUCAULT_WINDOWS_CMAKE_ARGS (more arguments for the
# programs' configure, e.g. -DFOUCAULT_BUILD_TESTS=ON).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/ensure-packages.sh $(cat scripts/build-packages.txt scripts/windows-packages.txt)

JOBS=${JOBS:-6}
# Wine's own folder for this build, and quiet: the build-time tools run in it.
export WINEPREFIX=${WINEPREFIX:-$root/build/windows/wine} WINEDEBUG=${WINEDEBUG:--all}
host=x86_64-w64-mingw32
work=$root/build/windows
toolchain=$root/cmake/mingw-w64-x86_64.cmake
mkdir -p "$work"

# The private apt configuration: the system's own archives (its sources
# files, read and left as they are), as source entries.
apt_dir=$work/apt
rm -rf "$apt_dir/sources.list.d"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/state" \
  "$apt_dir/sources.list.d"
sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$apt_dir/sources.list" 2>/dev/null || :
for file in /etc/apt/sources.list.d/*.list; do
  if [[ -f $file ]]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >"$apt_dir/sources.list.d/$(basename "$file")"
  fi
done
for file in /etc/apt/sources.list.d/*.sources; do
  if [[ -f $file ]]; then
    sed 's/^Types:.*/Types: deb-src/' "$file" >"$apt_dir/sources.list.d/$(basename "$file")"
  fi
done
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State=$apt_dir/state" -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
  -o "Dir::State::status=/var/lib/dpkg/status" -o "APT::Sandbox::User=root" -qq)
apt-get "${apt_options[@]}" update

# The source packages, in build order.
packages=(zlib libpng1.6 libjpeg-turbo pixman cairo libsdl2 cpp-httplib)
declare -A version
for package in "${packages[@]}"; do
  version[$package]=$(apt-cache "${apt_options[@]}" showsrc "$package" |
    awk '/^Version:/ {print $2}' | sort -V | tail -n 1)
  [[ -n ${version[$package]} ]] || { echo "no source package $package" >&2; exit 1; }
done
# The prefix is named by the versions, the compiler's and this script's
# recipes, so that any change builds it anew.
key=$({
  for package in "${packages[@]}"; do echo "$package ${version[$package]}"; done
  $host-g++-posix --version | head -n 1
  sed -n '/^# --- recipes/,/^# --- end of recipes/p' "$root/scripts/build-windows.sh"
} | sha256sum | cut -c1-16)
prefix=$work/prefix-$key
sources=$work/sources

# Fetches PACKAGE's source at its version and unpacks it into
# sources/PACKAGE, with Debian's patches applied. A source whose Debian part
# the archive does not serve is unpacked from its upstream tarball alone.
fetch_source() {
  local package=$1 ver=${version[$1]} dir=$sources/$1
  rm -rf "$dir" "$sources/$1.fetch"
  mkdir -p "$sources/$1.fetch"
  (cd "$sources/$1.fetch" && apt-get "${apt_options[@]}" source --download-only "$package=$ver" >/dev/null 2>&1) || true
  local dsc
  dsc=$(ls "$sources/$1.fetch"/*.dsc 2>/dev/null | head -n 1)
  if [[ -n $dsc ]] && (cd "$sources/$1.fetch" && dpkg-source --no-check -x "$(basename "$dsc")" "$dir" >/dev/null 2>&1); then
    return
  fi
  local orig
  orig=$(ls "$sources/$1.fetch"/*.orig.tar.* 2>/dev/null | head -n 1)
  [[ -n $orig ]] || { echo "cannot fetch the source of $package $ver" >&2; exit 1; }
  echo "$package $ver: Debian's part not served, building the upstream tarball" >&2
  mkdir -p "$dir"
  tar -xf "$orig" -C "$dir" --strip-components=1
}

# --- recipes
cross_env=(CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib
  STRIP=$host-strip WINDRES=$host-windres RC=$host-windres
  PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=)
cmake_library() {
  local dir=$1
  shift
  cmake -S "$dir" -B "$dir/_build" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DFOUCAULT_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CROSSCOMPILING_EMULATOR= "$@" >/dev/null
  cmake --build "$dir/_build" -j "$JOBS" >/dev/null
  cmake --install "$dir/_build" >/dev/null
}
build_zlib() {
  # Debian's source has no win32 makefile: zlib's own configure, static.
  (cd "$1" && env CHOST=$host CC=$host-gcc-posix AR=$host-ar RANLIB=$host-ranlib \
    ./configure --static --prefix="$prefix" >/dev/null)
  make -C "$1" -j "$JOBS" libz.a >/dev/null
  make -C "$1" install >/dev/null
}
build_libpng1.6() {
  cmake_library "$1" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
}
build_libjpeg-turbo() {
  cmake_library "$1" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON
}
autotools_library() {
  local dir=$1
  shift
  # Debian's patches touch configure.ac and Makefile.am for its own
  # regeneration, which changes nothing built here: the shipped configure
  # and makefiles are made newer again so that make does not ask for
  # autotools.
  find "$dir" \( -name configure -o -name aclocal.m4 -o -name Makefile.in -o -name config.h.in \) \
    -exec touch {} +
  (cd "$dir" && env "${cross_env[@]}" ./configure --host=$host --prefix="$prefix" \
    CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib -static-libgcc" "$@" >/dev/null)
}
build_pixman() {
  autotools_library "$1" --disable-shared --enable-static --disable-gtk --disable-libpng \
    --disable-openmp
  make -C "$1/pixman" -j "$JOBS" install >/dev/null
  make -C "$1" install-pkgconfigDATA >/dev/null
}
build_cairo() {
  # The PDF and PNG surfaces over pixman, on Windows' own fonts: no X11,
  # fontconfig or FreeType. One DLL, with zlib, libpng and pixman inside,
  # and the checks of its _FORTIFY_SOURCE (libssp).
  autotools_library "$1" --enable-shared --disable-static --disable-xlib --disable-xcb \
    --disable-xlib-xrender --disable-ft --disable-fc --disable-gobject --disable-trace \
    --disable-interpreter --disable-script --disable-svg --disable-ps --disable-full-testing \
    --enable-pdf --enable-png --enable-win32 --enable-win32-font \
    LIBS="-lz $($host-gcc-posix -print-file-name=libssp.a)" \
    lt_cv_deplibs_check_method=pass_all
  # -no-undefined: libtool makes a DLL only when told that it has no
  # symbol left to the program; pass_all above lets it put the static
  # archives of pixman, libpng and zlib in it; -static (to the compiler
  # driver) those of libgcc and winpthread too.
  make -C "$1/src" -j "$JOBS" LDFLAGS="-L$prefix/lib -Wc,-static -no-undefined" install >/dev/null
}
build_libsdl2() {
  cmake_library "$1" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF \
    -DCMAKE_SHARED_LINKER_FLAGS=-static-libgcc
}
# cpp-httplib: Debian's package splits it into a header and a shared
# library; its source holds the one header that is the whole library. With
# Winsock, for pkg-config as Debian's package gives it.
build_cpp-httplib() {
  install -D -m 644 "$1/httplib.h" "$prefix/include/httplib.h"
  mkdir -p "$prefix/lib/pkgconfig"
  printf '%s\n' "prefix=$prefix" 'includedir=${prefix}/include' '' 'Name: cpp-httplib' \
    'Description: A C++ HTTP/HTTPS server and client library (header only)' \
    "Version: ${version[cpp-httplib]%%-*}" 'Cflags: -I${includedir}' 'Libs: -lws2_32' \
    >"$prefix/lib/pkgconfig/cpp-httplib.pc"
}
# The header-only libraries, from the build machine's Debian packages, each
# with a package file for CMake.
copy_headers() {
  mkdir -p "$prefix/include" "$prefix/lib/cmake"
  cp -r /usr/include/toml++ /usr/include/nlohmann /usr/include/CLI /usr/include/fmt \
    "$prefix/include/"
  local name target
  for name in tomlplusplus:tomlplusplus::tomlplusplus nlohmann_json:nlohmann_json::nlohmann_json \
    CLI11:CLI11::CLI11 fmt:fmt::fmt-header-only httplib:httplib::httplib; do
    target=${name#*:}
    name=${name%%:*}
    mkdir -p "$prefix/lib/cmake/$name"
    cat >"$prefix/lib/cmake/$name/${name}Config.cmake" <<CONFIG
# The header-only library, copied from the build machine's Debian package.
if(NOT TARGET $target)
  add_library($target INTERFACE IMPORTED)
  set_target_properties($target PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "$prefix/include")
endif()
CONFIG
  done
  # fmt used from its headers alone.
  echo 'set_property(TARGET fmt::fmt-header-only PROPERTY INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)' \
    >>"$prefix/lib/cmake/fmt/fmtConfig.cmake"
  # The server's sockets.
  echo 'set_property(TARGET httplib::httplib PROPERTY INTERFACE_LINK_LIBRARIES ws2_32)' \
    >>"$prefix/lib/cmake/httplib/httplibConfig.cmake"
}
# --- end of recipes

if [[ ! -f $prefix/.complete ]]; then
  start=$SECONDS
  # Prefixes of other versions go: there is one set of libraries at a time.
  rm -rf "$work"/prefix-*
  mkdir -p "$prefix" "$sources"
  for package in "${packages[@]}"; do
    echo "building $package ${version[$package]} for Windows"
    fetch_source "$package"
    # Each library's output goes to its log, shown when it fails.
    log=$work/$package.log
    if ! ("build_$package" "$sources/$package") >"$log" 2>&1; then
      tail -n 40 "$log" >&2
      echo "building $package failed: $log" >&2
      exit 1
    fi
    # The licences, for the folder the DLLs are shipped in.
    mkdir -p "$prefix/licenses/$package"
    if [[ -f $sources/$package/debian/copyright ]]; then
      cp "$sources/$package/debian/copyright" "$prefix/licenses/$package/"
    fi
    for licence in "$sources/$package"/{COPYING,LICENSE,LICENSE.txt,LICENSE.md,README.ijg,COPYING-*}; do
      [[ -f $licence ]] && cp "$licence" "$prefix/licenses/$package/"
    done
  done
  copy_headers
  rm -rf "$sources"
  touch "$prefix/.complete"
  echo "libraries built in $((SECONDS - start)) s"
fi

# The programs' icon: an .ico of the committed PNGs (PNG entries, as Windows
# Vista and later read them).
icon=$work/foucault.ico
make_icon() {
  local sizes=(16 32 48 256) size offset=$((6 + 16 * 4)) png bytes
  le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)); }
  le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
  {
    printf "$(le16 0)$(le16 1)$(le16 ${#sizes[@]})"
    for size in "${sizes[@]}"; do
      png=$root/data/icons/hicolor/${size}x${size}/apps/io.github.foucault_project.Foucault.png
      bytes=$(stat -c %s "$png")
      # Width and height in one byte each (0 for 256), no palette.
      printf "$(le16 $(((size & 255) | (size & 255) << 8)))$(le16 0)"
      printf "$(le16 1)$(le16 32)$(le32 "$bytes")$(le32 "$offset")"
      offset=$((offset + bytes))
    done
    for size in "${sizes[@]}"; do
      cat "$root/data/icons/hicolor/${size}x${size}/apps/io.github.foucault_project.Foucault.png"
    done
  } >"$icon"
}
make_icon

# The programs.
out=$work/${FOUCAULT_WINDOWS_BUILD_TYPE:-Release}
out=${out,,}
# A build folder configured on other libraries starts afresh.
if [[ -f $out/CMakeCache.txt ]] && ! grep -qF "FOUCAULT_WINDOWS_PREFIX:PATH=$prefix" "$out/CMakeCache.txt"; then
  rm -rf "$out"
fi
cmake -S "$root" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DFOUCAULT_WINDOWS_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE="${FOUCAULT_WINDOWS_BUILD_TYPE:-Release}" -DFOUCAULT_WINDOWS_ICON="$icon" \
  ${FOUCAULT_WINDOWS_CMAKE_ARGS:-} >/dev/null
cmake --build "$out" -j "$JOBS" --target foucault foucault-headless foucault-report foucault-report-serve
# The DLLs beside the programs, with their licences.
cp "$prefix"/bin/*.dll "$out/"
mkdir -p "$out/licenses"
cp -r "$prefix/licenses/." "$out/licenses/"
# And those of what is compiled into the programs from the build machine's
# packages: the header-only libraries, the C++ and C runtimes of mingw-w64.
for package in libtomlplusplus-dev nlohmann-json3-dev libcli11-dev libfmt-dev \
  gcc-mingw-w64-x86-64-posix-runtime mingw-w64-x86-64-dev; do
  install -D -m 644 "/usr/share/doc/$package/copyright" "$out/licenses/$package/copyright"
done
echo "prefix: $prefix"
echo "programs: $out"

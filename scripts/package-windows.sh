#!/usr/bin/env bash
# Makes the Windows release from the Windows build (scripts/build-windows.sh,
# run first when it is not there): build/windows/foucault-setup-VERSION.exe,
# an NSIS installer, and build/windows/foucault-VERSION-windows.zip, the same
# files to unpack anywhere. The installer puts the programs, their DLLs, the
# example notebook, the READMEs and the licences in one folder, a start-menu
# entry with the icon, makes foucault-report the program that opens a .toml
# notebook, and leaves an uninstaller.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
programs=$root/build/windows/release
[[ -x $programs/foucault.exe ]] || bash scripts/build-windows.sh
version=$(sed -n 's/^project(foucault VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage=$root/build/windows/stage
rm -rf "$stage"
mkdir -p "$stage/examples" "$stage/licenses"
cp "$programs"/foucault.exe "$programs"/foucault-headless.exe "$programs"/foucault-report.exe \
  "$programs"/foucault-report-serve.exe \
  "$programs"/*.dll "$stage/"
# Without their symbols: a user's download, not a debugger's.
x86_64-w64-mingw32-strip --strip-unneeded "$stage"/*.exe "$stage"/*.dll
cp -r "$programs/licenses/." "$stage/licenses/"
cp LICENSE "$stage/LICENSE.txt"
[[ -d licenses ]] && cp -r licenses/. "$stage/licenses/"
cp examples/200f6_paraboloid.toml "$stage/examples/"
cp README.md README.fr.md "$stage/"
cp build/windows/foucault.ico "$stage/foucault.ico"

setup=$root/build/windows/foucault-setup-$version.exe
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup" scripts/windows/foucault.nsi
zip_file=$root/build/windows/foucault-$version-windows.zip
rm -f "$zip_file"
(cd "$stage" && zip -qr "$zip_file" .)
echo "installer: $setup"
echo "zip: $zip_file"

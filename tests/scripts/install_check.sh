#!/usr/bin/env bash
# `cmake --install` into a scratch prefix, and everything it must put there:
# the programs answering --version with the project version, their manual
# pages (English and French) listing every option of their --help, the desktop
# entry and the AppStream metadata as their validators accept them, the icon
# in every size the entry names, the licences, the changelog and the READMEs
# with their pictures.
set -u
BUILD_DIR=${FOUCAULT_BUILD_DIR:?}
SOURCE_DIR=${FOUCAULT_SOURCE_DIR:?}
APP_ID=io.github.foucault_project.Foucault

# shellcheck source=script_common.bash
source "$(dirname "$0")/script_common.bash"
require_tools desktop-file-validate appstreamcli man

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
P=$WORK/prefix
cmake --install "$BUILD_DIR" --prefix "$P" >"$WORK/install.log" 2>&1 || fail "cmake --install: $(cat "$WORK/install.log")"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "no project version in the build's cache"

# --- Programs and manual pages -------------------------------------------
programs=(foucault-headless)
[[ -x $BUILD_DIR/foucault ]] && programs+=(foucault)
[[ -x $BUILD_DIR/foucault-report || -x $BUILD_DIR/report/foucault-report ]] && programs+=(foucault-report)
for program in "${programs[@]}"; do
  bin=$P/bin/$program
  [[ -x $bin ]] || fail "$program is not installed in bin"
  out=$("$bin" --version 2>&1) || fail "$program --version: status $?"
  [[ $out == "$program $version" ]] || fail "$program --version printed '$out', expected '$program $version'"
  "$bin" -h >"$WORK/help" 2>&1 || fail "$program -h: status $?"
  for page in "$P/share/man/man1/$program.1" "$P/share/man/fr/man1/$program.1"; do
    [[ -f $page ]] || fail "no manual page $page"
    grep -q "^\.TH .*\"foucault $version\"" "$page" || fail "$page does not carry version $version"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "$page: $warnings"
    # Every long option of --help is described ("\-\-keys\-file" in roff).
    for option in $(grep -oE -- '--[a-z][a-z-]*' "$WORK/help" | sort -u); do
      sed 's/\\-/-/g' "$page" | grep -q -- "$option" || fail "$page does not describe $option"
    done
  done
done
if [[ " ${programs[*]} " == *" foucault-report "* ]]; then
  # The server's program is found from the installed foucault-report: it
  # reads the notebook, and says a missing one is not there.
  "$P/bin/foucault-report" serve "$WORK/none.toml" --no-open >"$WORK/serve.log" 2>&1
  status=$?
  ((status == 1)) && grep -q 'none.toml' "$WORK/serve.log" ||
    fail "the installed foucault-report serve: status $status, $(cat "$WORK/serve.log")"
fi
echo "ok: ${programs[*]}: version $version, manual pages"

# --- Desktop entry, metadata, icons --------------------------------------
if [[ " ${programs[*]} " == *" foucault "* ]]; then
  desktop=$P/share/applications/$APP_ID.desktop
  [[ -f $desktop ]] || fail "no desktop entry"
  desktop-file-validate "$desktop" >"$WORK/validate" 2>&1 || fail "desktop-file-validate: $(cat "$WORK/validate")"
  grep -Eq '(error|warning):' "$WORK/validate" && fail "desktop-file-validate: $(cat "$WORK/validate")"
  # One main category, so that a menu shows the program in one place.
  main=$(sed -n 's/^Categories=//p' "$desktop" | tr ';' '\n' |
    grep -cxE 'AudioVideo|Audio|Video|Development|Education|Game|Graphics|Network|Office|Science|Settings|System|Utility')
  [[ $main -eq 1 ]] || fail "the desktop entry has $main main categories, not one"
  for line in "Exec=foucault" "Terminal=false" "Icon=$APP_ID" "Categories=Education;Astronomy;"; do
    grep -qxF "$line" "$desktop" || fail "the desktop entry lacks $line"
  done
  for key in Name Comment; do
    grep -q "^$key=" "$desktop" && grep -q "^$key\[fr\]=" "$desktop" || fail "the desktop entry lacks $key or $key[fr]"
  done

  metainfo=$P/share/metainfo/$APP_ID.metainfo.xml
  [[ -f $metainfo ]] || fail "no AppStream metadata"
  appstreamcli validate --no-net "$metainfo" >"$WORK/validate" 2>&1 || fail "appstreamcli validate: $(cat "$WORK/validate")"
  # The releases are those of the changelog, newest first, the newest being
  # the project version.
  released=$(grep -oE '<release version="[^"]+" date="[^"]+"' "$metainfo" | sed -E 's/.*version="([^"]+)" date="([^"]+)"/\1 \2/')
  logged=$(sed -nE 's/^## \[([^]]+)\] - ([0-9-]+)$/\1 \2/p' "$P/share/doc/foucault/CHANGELOG.md")
  [[ -n $released && $released == "$logged" ]] || fail "releases of the metadata ($released) differ from the changelog ($logged)"
  [[ ${released%% *} == "$version" ]] || fail "the newest release is ${released%% *}, the project version $version"

  [[ -f $P/share/icons/hicolor/scalable/apps/$APP_ID.svg ]] || fail "no scalable icon"
  for size in 16 32 48 64 128 256; do
    png=$P/share/icons/hicolor/${size}x${size}/apps/$APP_ID.png
    [[ -f $png ]] || fail "no ${size}x$size icon"
    # The PNG header's width and height, big-endian at bytes 16 and 20.
    read -r w h < <(od -An -j16 -N8 -tu1 "$png" | awk '{print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8}')
    [[ $w == "$size" && $h == "$size" ]] || fail "the ${size}x$size icon is ${w}x$h"
  done
  echo "ok: desktop entry, AppStream metadata and icons validated"
fi

# --- Licences and changelog ----------------------------------------------
doc=$P/share/doc/foucault
grep -q '^MIT License$' "$doc/LICENSE" && grep -qxF 'Copyright (c) 2026 The Foucault project contributors' "$doc/LICENSE" ||
  fail "LICENSE is not the MIT licence of the project's contributors"
cmp -s "$doc/Terminus-OFL.txt" "$SOURCE_DIR/licenses/Terminus-OFL.txt" &&
  grep -q 'SIL OPEN FONT LICENSE Version 1.1' "$doc/Terminus-OFL.txt" || fail "the font's licence is not installed"
[[ -f $doc/CHANGELOG.md ]] || fail "no changelog"
# The READMEs' pictures are where their links point.
for readme in README.md README.fr.md; do
  [[ -f $doc/$readme ]] || fail "no $readme"
  for picture in $(grep -oE '\(docs/[a-z_-]+\.png\)' "$doc/$readme" | tr -d '()'); do
    [[ -f $doc/$picture ]] || fail "$readme shows $picture, which is not installed"
  done
done
# An installed README speaks of the installed programs, not of a build folder.
for readme in README.md README.fr.md; do
  grep -n 'build/release/' "$doc/$readme" && fail "the installed $readme names the build folder"
done
# The example notebook, which the README and a first run without a journal
# point to, reads as a notebook.
[[ -f $doc/examples/200f6_paraboloid.toml ]] || fail "the example notebook is not installed"
if [[ -x $P/bin/foucault-report ]]; then
  "$P/bin/foucault-report" "$doc/examples/200f6_paraboloid.toml" --monte-carlo 0 >/dev/null ||
    fail "the installed example does not give a report"
  # A first run without a journal names the example of this prefix.
  XDG_DATA_HOME=$WORK/no-journal "$P/bin/foucault-report" 2>&1 |
    grep -qF "(an example: $(realpath "$doc")/examples/200f6_paraboloid.toml)." ||
    fail "a first run does not name the installed example"
fi
for page in "$P/share/man/man5/foucault-notebook.5" "$P/share/man/fr/man5/foucault-notebook.5"; do
  [[ -f $page ]] || fail "no manual page $page"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "$page: $warnings"
done
echo "ok: licences, changelog, READMEs, the example and the notebook's manual page under share/doc/foucault and share/man"

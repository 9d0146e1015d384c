#!/usr/bin/env bash
# The locale test under a French locale: fr_FR.UTF-8 is compiled into a
# scratch folder (LOCPATH), so the system's installed locales do not matter.
set -u
BUILD_DIR=${FOUCAULT_BUILD_DIR:-build/debug}
TESTS_BIN=$BUILD_DIR/tests/foucault_tests
# shellcheck source=script_common.bash
source "$(dirname "$0")/script_common.bash"
[[ -x $TESTS_BIN ]] || skip "$TESTS_BIN is not built"
require_tools localedef
[[ -f /usr/share/i18n/locales/fr_FR ]] || skip "the locale sources are not installed (Debian package locales)"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# localedef warns about details of the source files; only its result matters.
localedef -i fr_FR -f UTF-8 "$WORK/fr_FR.UTF-8" >/dev/null 2>&1
[[ -d $WORK/fr_FR.UTF-8 ]] || fail "localedef could not compile fr_FR.UTF-8"

# Under the address sanitizer: glibc's setlocale keeps the name of a locale it
# has left in an allocation it never frees.
printf 'leak:__argz_add_sep\n' >"$WORK/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$WORK/lsan.supp:print_suppressions=0"
LOCPATH=$WORK FOUCAULT_COMMA_LOCALE=fr_FR.UTF-8 "$TESTS_BIN" --gtest_filter='Locale.*' >"$WORK/out" 2>&1
status=$?
cat "$WORK/out"
((status == 0)) || exit 1
grep -q SKIPPED "$WORK/out" && fail "the test did not find the French locale"
grep -q '\[  PASSED  \] 1 test' "$WORK/out" || fail "the locale test did not run"

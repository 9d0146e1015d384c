// Which programs the tests drive: the Linux build's, or the Windows build's
// through Wine (FOUCAULT_TEST_WINDOWS_PROGRAMS). The few cases that only a
// POSIX system has are left out, or expect the Windows program's own words,
// on the second.
#pragma once

namespace foucault::testing {

inline constexpr bool kWindowsPrograms = FOUCAULT_TESTING_WINDOWS_PROGRAMS != 0;

}  // namespace foucault::testing

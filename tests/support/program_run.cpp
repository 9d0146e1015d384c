/*
 * Runs shell commands with both output streams sent to scratch files, then reads these back.
 */
#include "tests/support/program_run.h"

namespace foucault::testing {

int ProgramRunTest::run_captured(const std::string& command) {
  const int status = exit_status_of(command + " >" + path("out") + " 2>" + path("err"));
  out_ = read("out");
  err_ = read("err");
  return status;
}

std::string report_command(const std::string& arguments, const std::string& environment) {
  // Unset first, because an inherited LC_ALL would override a LANG given in `environment`.
  return "env -u LANG -u LC_MESSAGES -u LC_ALL " + environment + " " + FOUCAULT_REPORT_BIN + " " +
         arguments;
}

}  // namespace foucault::testing

// Test helpers: foucault-report run through the shell, what it printed kept.
#pragma once

#include <string>

#include "tests/support/scratch_directory.h"

namespace foucault::testing {

// A scratch directory in which a program runs with its standard output and
// standard error caught, in out_ and err_.
class ProgramRunTest : public ScratchDirectoryTest {
 protected:
  using ScratchDirectoryTest::ScratchDirectoryTest;

  // Runs the shell command, its output into out_ and its errors into err_:
  // its exit status, or -1 when it did not exit.
  int run_captured(const std::string& command);

  std::string out_;
  std::string err_;
};

// The shell command that runs foucault-report with the arguments
// (shell-quoted by the caller), in the C locale unless `environment` says
// otherwise: LANG, LC_MESSAGES and LC_ALL are unset before it.
std::string report_command(const std::string& arguments,
                           const std::string& environment = "LC_ALL=C");

}  // namespace foucault::testing

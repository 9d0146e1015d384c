/*
 * Gives each test its own directory under the system's temporary one, with file helpers that work
 * inside it, and runs shell commands for their exit status.
 */
#include "tests/support/scratch_directory.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace foucault::testing {

void ScratchDirectoryTest::SetUp() {
  dir_ = std::filesystem::temp_directory_path() /
         (prefix_ + "-" + std::to_string(::getpid()) + "-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // A killed run leaves its directory behind, and process ids are reused.
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
}

void ScratchDirectoryTest::TearDown() { std::filesystem::remove_all(dir_); }

std::string ScratchDirectoryTest::read(const std::string& name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ScratchDirectoryTest::write(const std::string& name, const std::string& text) const {
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned.
  std::ofstream(dir_ / name, std::ios::binary) << text;
  return path(name);
}

int exit_status_of(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace foucault::testing

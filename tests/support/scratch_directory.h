// Test helpers: a fresh directory for each test, the files in it, and the
// exit status of a program run through the shell.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace foucault::testing {

// A fixture whose tests each get an empty directory of their own, named
// after the prefix, the process and the test, and removed after the test.
class ScratchDirectoryTest : public ::testing::Test {
 protected:
  explicit ScratchDirectoryTest(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override;
  void TearDown() override;

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // The file's bytes, or nothing when it cannot be read.
  std::string read(const std::string& name) const;
  // Writes the file and gives its path.
  std::string write(const std::string& name, const std::string& text) const;

  std::filesystem::path dir_;

 private:
  std::string prefix_;
};

// Runs a shell command: its exit status, or -1 when it did not exit (a signal).
int exit_status_of(const std::string& command);

}  // namespace foucault::testing

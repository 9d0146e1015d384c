// Starting programs with posix_spawnp and an argument vector.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/process.h"

// Builds null-terminated argument vectors that point into the callers' strings and hands them to
// posix_spawnp or execv, so no shell parses them. Spawned programs get this process's environment
// through environ. A background child is reaped by a detached thread, the browser opener is waited
// for on the calling thread, and run_in_place returns only on failure.
extern char** environ;

namespace foucault::platform {

std::string start_in_background(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only descriptor 1 is redirected; the child shares this process's standard input and error.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so errno is not consulted here.
  if (started != 0) return std::strerror(started);
  // Until it is waited for, a finished child stays a zombie; pid is captured by value because this
  // function returns before the thread ends.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return "";
}

std::string run_in_place(const std::vector<std::string>& arguments, int&) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  return std::strerror(errno);
}

std::string open_in_browser(const std::string& absolute_path) {
  std::string program = "xdg-open";
  std::string path = absolute_path;
  std::vector<char*> argv = {program.data(), path.data(), nullptr};
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (started != 0) return "xdg-open could not be started: " + std::string(std::strerror(started));
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return "xdg-open was lost: " + std::string(std::strerror(errno));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  if (WIFEXITED(status))
    return "xdg-open failed with status " + std::to_string(WEXITSTATUS(status));
  return "xdg-open was stopped by a signal";
}

std::string program_file_name(const std::string& name) { return name; }

bool is_program(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

std::string own_program_path() {
  std::error_code ignored;
  // On failure read_symlink gives an empty path, which becomes the empty string.
  return std::filesystem::read_symlink("/proc/self/exe", ignored).string();
}

}  // namespace foucault::platform

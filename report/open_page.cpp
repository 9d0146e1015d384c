// xdg-open through posix_spawnp with an argument vector.
#include "report/open_page.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <vector>

// Runs xdg-open as a child with the caller's environment, waits for it to end, and turns its fate
// into an empty text or a reason.
extern char** environ;

namespace foucault::report {

std::string open_in_browser(const std::string& absolute_path) {
  std::string program = "xdg-open";
  std::string path = absolute_path;
  std::vector<char*> argv = {program.data(), path.data(), nullptr};
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (started != 0) return "xdg-open could not be started: " + std::string(std::strerror(started));
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // A signal may interrupt the wait while the child still runs; the loop then waits again.
    if (errno != EINTR) return "xdg-open was lost: " + std::string(std::strerror(errno));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  if (WIFEXITED(status))
    return "xdg-open failed with status " + std::to_string(WEXITSTATUS(status));
  return "xdg-open was stopped by a signal";
}

}  // namespace foucault::report

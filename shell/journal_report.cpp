// Starting foucault-report on the journal without a shell.
#include "shell/journal_report.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

// Works out where the report program and its HTML page are, builds the command line, and starts
// the program as a child with this process's environment. The caller passes the same page path to
// the argument list and to the start, which first makes that page's folders. An empty result means
// only that the child was started; its exit status is not passed on.
extern char** environ;

namespace foucault {

std::vector<std::string> journal_report_arguments(const std::string& report_program,
                                                  const std::string& journal_path,
                                                  const std::string& page_path) {
  return {report_program, "--journal", journal_path, "--html", page_path, "--open"};
}

std::string journal_report_page(const char* xdg_cache_home, const char* home) {
  std::string cache;
  // A relative cache path is skipped in favour of home: "/home/u" gives
  // "/home/u/.cache/foucault/report.html".
  if (xdg_cache_home != nullptr && xdg_cache_home[0] == '/') {
    cache = xdg_cache_home;
  } else if (home != nullptr && home[0] != '\0') {
    cache = std::string(home) + "/.cache";
  } else {
    return "";
  }
  return cache + "/foucault/report.html";
}

std::string report_program_beside(const std::string& running_program) {
  std::error_code error;
  const std::filesystem::path beside =
      std::filesystem::path(running_program).parent_path() / "foucault-report";
  if (!running_program.empty() && ::access(beside.c_str(), X_OK) == 0) return beside.string();
  // A bare name, which posix_spawnp looks up in PATH.
  return "foucault-report";
}

std::string start_journal_report(const std::vector<std::string>& arguments,
                                 const std::string& page_path) {
  // The cache folders, private to the user as the desktop's are.
  std::filesystem::path folder;
  for (const std::filesystem::path& part : std::filesystem::path(page_path).parent_path()) {
    folder /= part;
    ::mkdir(folder.c_str(), 0700);
  }
  std::vector<char*> argv;
  // The pointers borrow from `arguments`, which must hold at least the program name.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Discards the child's standard output; its standard error stays shared.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (started != 0)
    return std::string("cannot start ") + arguments[0] + ": " + std::strerror(started);
  // Reaps the child so it leaves no zombie, without making the caller wait.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return "";
}

}  // namespace foucault

// Timing a whole program: started as a shell would start it, with its
// output to /dev/null, and waited for.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace foucault::bench {

// Runs the program once: nullptr when it ended with the expected status,
// else what went wrong.
inline const char* run_once(const std::vector<std::string>& arguments, int expected_status) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return "cannot start the program";
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != expected_status) return "the program failed";
  return nullptr;
}

// Runs the program once for each iteration of the benchmark.
inline void run_process(benchmark::State& state, const std::vector<std::string>& arguments,
                        int expected_status = 0) {
  for (auto _ : state) {
    if (const char* error = run_once(arguments, expected_status)) {
      state.SkipWithError(error);
      break;
    }
  }
}

}  // namespace foucault::bench

// Timing a whole program: started as a shell would start it, with its
// output to /dev/null, and waited for.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <map>
#include <optional>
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

// The console's report, keeping the time of each benchmark (the median of its
// repetitions when it is repeated) so that ratios can be printed after them.
class TimeKeeper : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1 &&
                          run.iterations > 0 && !run.error_occurred;
      if (median || single) {
        seconds_[run.run_name.function_name] = run.real_accumulated_time / run.iterations;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Seconds per iteration of the benchmark, if it ran.
  std::optional<double> seconds(const std::string& name) const {
    auto found = seconds_.find(name);
    if (found == seconds_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace foucault::bench

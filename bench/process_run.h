// Timing a whole program: started as a shell would start it, with its
// output to /dev/null, and waited for; and timing it against its baseline
// in alternation.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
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

// The middle value of a list (the mean of the two middle ones for an even
// count); 0 for an empty list.
inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// What a comparison in alternation found: the medians of each side's times
// and the median of the ratios program / baseline of the pairs.
struct PairedTimes {
  std::size_t pairs = 0;
  double program_seconds = 0;
  double baseline_seconds = 0;
  double ratio = 0;
};

// The comparisons of the last run of each benchmark, by its name.
inline std::map<std::string, PairedTimes>& paired_results() {
  static std::map<std::string, PairedTimes> results;
  return results;
}

// A benchmark of a program against its baseline, both started the same way:
// each iteration runs the baseline, then the program, right after it, so
// that a busy moment of the machine weighs on both members of a pair alike;
// the ratio is the median of the pairs' ratios, which a few slow pairs
// cannot move. The iteration's time is the program's (register the
// benchmark with UseManualTime); the ratio and the baseline's median are
// counters of the benchmark and kept in paired_results() under `key` (the
// benchmark's name, say) for print_paired. `program` gives the program's
// arguments for each run, for a program whose arguments change from run to
// run.
inline void run_against_baseline(benchmark::State& state, const std::string& key,
                                 const std::function<std::vector<std::string>()>& program,
                                 int program_status, const std::vector<std::string>& baseline,
                                 int baseline_status = 0) {
  using Clock = std::chrono::steady_clock;
  auto seconds_of = [](const std::vector<std::string>& arguments, int status, double& seconds) {
    const Clock::time_point start = Clock::now();
    const char* error = run_once(arguments, status);
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return error;
  };
  std::vector<double> program_times, baseline_times, ratios;
  for (auto _ : state) {
    double baseline_time = 0, program_time = 0;
    const char* error = seconds_of(baseline, baseline_status, baseline_time);
    if (!error) error = seconds_of(program(), program_status, program_time);
    if (error) {
      state.SkipWithError(error);
      return;
    }
    state.SetIterationTime(program_time);
    program_times.push_back(program_time);
    baseline_times.push_back(baseline_time);
    ratios.push_back(program_time / baseline_time);
  }
  PairedTimes found{ratios.size(), median(program_times), median(baseline_times), median(ratios)};
  state.counters["ratio"] = found.ratio;
  state.counters["baseline_ms"] = found.baseline_seconds * 1e3;
  paired_results()[key] = found;
}

// The same with a program whose arguments stay the same.
inline void run_against_baseline(benchmark::State& state, const std::string& key,
                                 const std::vector<std::string>& program, int program_status,
                                 const std::vector<std::string>& baseline,
                                 int baseline_status = 0) {
  run_against_baseline(
      state, key, [&program] { return program; }, program_status, baseline, baseline_status);
}

// Prints one comparison after the benchmarks have run, with its goal:
// "typical run 1.92 ms, bare process 1.21 ms (medians of 40 pairs in
// alternation): ratio 1.58 (goal: at most 2)". Nothing when the benchmark
// did not run (filtered out, or failed).
inline void print_paired(const std::string& key, const char* what, const char* baseline_what,
                         const char* goal) {
  const auto found = paired_results().find(key);
  if (found == paired_results().end() || found->second.pairs == 0) return;
  const PairedTimes& times = found->second;
  std::printf(
      "%s %.2f ms, %s %.2f ms (medians of %zu pairs in alternation): ratio %.2f (goal: %s)\n", what,
      times.program_seconds * 1e3, baseline_what, times.baseline_seconds * 1e3, times.pairs,
      times.ratio, goal);
}

}  // namespace foucault::bench

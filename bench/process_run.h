// Timing a whole program: started as a shell would start it (fork, then
// exec), with its output to /dev/null, and waited for with wait4, whose
// rusage is the program's own; and timing it against its baseline in
// alternation.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace foucault::bench {

// The processors the benchmark may run on (taskset narrows them), which
// every figure is printed with.
inline unsigned allowed_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  return static_cast<unsigned>(CPU_COUNT(&set));
}

// Runs the program once: nullptr when it ended with the expected status,
// else what went wrong; its peak resident set in kB into `peak_kb`. The
// child is forked and then replaced by the program (not spawned through
// vfork, whose child shares the benchmark's memory and reports at least the
// benchmark's resident set as its own); a benchmark keeps its own memory
// small, since a forked child starts with the pages of its parent.
inline const char* run_once(const std::vector<std::string>& arguments, int expected_status,
                            long* peak_kb = nullptr) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return "cannot start the program";
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 1);
    ::execve(argv[0], argv.data(), environ);
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return "the program was lost";
  if (peak_kb != nullptr) *peak_kb = usage.ru_maxrss;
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
  double program_peak_kb = 0;  // the median of the program's peaks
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
  auto seconds_of = [](const std::vector<std::string>& arguments, int status, double& seconds,
                       long* peak_kb) {
    const Clock::time_point start = Clock::now();
    const char* error = run_once(arguments, status, peak_kb);
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return error;
  };
  std::vector<double> program_times, baseline_times, ratios, peaks;
  for (auto _ : state) {
    double baseline_time = 0, program_time = 0;
    long peak_kb = 0;
    const char* error = seconds_of(baseline, baseline_status, baseline_time, nullptr);
    if (!error) error = seconds_of(program(), program_status, program_time, &peak_kb);
    if (error) {
      state.SkipWithError(error);
      return;
    }
    state.SetIterationTime(program_time);
    program_times.push_back(program_time);
    baseline_times.push_back(baseline_time);
    ratios.push_back(program_time / baseline_time);
    peaks.push_back(static_cast<double>(peak_kb));
  }
  PairedTimes found{ratios.size(), median(program_times), median(baseline_times), median(ratios),
                    median(peaks)};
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

// Prints one comparison after the benchmarks have run, with its goal and
// the cores it ran on: "typical run 1.92 ms, bare process 1.21 ms (medians
// of 40 pairs in alternation): ratio 1.58 (goal: at most 2), 4 cores".
// Nothing when the benchmark did not run (filtered out, or failed).
inline void print_paired(const std::string& key, const char* what, const char* baseline_what,
                         const char* goal) {
  const auto found = paired_results().find(key);
  if (found == paired_results().end() || found->second.pairs == 0) return;
  const PairedTimes& times = found->second;
  std::printf(
      "%s %.2f ms, %s %.2f ms (medians of %zu pairs in alternation): ratio %.2f (goal: %s), %u "
      "cores\n",
      what, times.program_seconds * 1e3, baseline_what, times.baseline_seconds * 1e3, times.pairs,
      times.ratio, goal, allowed_cores());
}

// The median peak resident set of the program's runs of a comparison, in kB
// (0 when it did not run).
inline double paired_peak_kb(const std::string& key) {
  const auto found = paired_results().find(key);
  return found == paired_results().end() ? 0 : found->second.program_peak_kb;
}

}  // namespace foucault::bench

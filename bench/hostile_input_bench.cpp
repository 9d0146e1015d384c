// Endless and huge inputs, measured against their baselines run in
// alternation, with the median of the pairwise ratios and the goal printed
// (the journal of a million lines is the journal benchmark's):
// - bursts of pastes in the headless runner against as many keys typed: the
//   time per paste the same from 32 000 to 200 000 pastes (linear);
// - a key script of 1 000 000 keys: a few bytes a key.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/process_run.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Measure {
  double seconds = 0;
  long peak_rss_kb = 0;
  bool ok = false;
};

// Times a child from its start to its end, with its peak RSS from wait4.
template <typename Start>
Measure measured(Start&& start) {
  const auto begin = std::chrono::steady_clock::now();
  const pid_t pid = start();
  Measure m;
  if (pid <= 0) return m;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  m.peak_rss_kb = usage.ru_maxrss;
  m.ok = WIFEXITED(status);
  return m;
}

Measure spawned(const std::vector<std::string>& arguments) {
  return measured([&] {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Forked, then replaced by the program: a child spawned through vfork
    // would report the benchmark's resident set as its own.
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) {
        ::dup2(null, 1);
        ::dup2(null, 2);
      }
      ::execve(argv[0], argv.data(), environ);
      ::_exit(127);
    }
    return pid;
  });
}

using foucault::bench::median;

// What each benchmark measured, iteration by iteration.
struct Record {
  std::vector<double> ratios;  // program time over baseline time
  std::vector<double> program_seconds;
  std::vector<double> program_rss_kb;
  std::vector<double> baseline_rss_kb;
};
std::map<std::string, Record>& records() {
  static std::map<std::string, Record> all;
  return all;
}

const fs::path& scratch() {
  static const fs::path folder = [] {
    fs::path path =
        fs::temp_directory_path() / ("foucault-hostile-bench-" + std::to_string(::getpid()));
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

std::string key_file(const std::string& name, const std::string& head, const std::string& item,
                     long count) {
  const fs::path path = scratch() / name;
  std::ofstream out(path);
  out << head;
  for (long i = 0; i < count; ++i) out << item;
  return path.string();
}

// Pastes into the diameter's line entry against as many keys typed there.
void BM_PasteBurst(benchmark::State& state) {
  const long n = state.range(0);
  const std::string pastes = key_file("pastes-" + std::to_string(n), "x", "{Paste:1}", n);
  const std::string typed = key_file("typed-" + std::to_string(n), "x", "1", n);
  Record& record = records()["pastes/" + std::to_string(n)];
  for (auto _ : state) {
    const Measure pasted = spawned({FOUCAULT_HEADLESS_BIN, "--keys-file", pastes});
    const Measure keys = spawned({FOUCAULT_HEADLESS_BIN, "--keys-file", typed});
    if (!pasted.ok || !keys.ok) {
      state.SkipWithError("the runner failed");
      break;
    }
    state.SetIterationTime(pasted.seconds);
    record.ratios.push_back(pasted.seconds / keys.seconds);
    record.program_seconds.push_back(pasted.seconds / static_cast<double>(n));
  }
}
BENCHMARK(BM_PasteBurst)
    ->Arg(8'000)
    ->Arg(32'000)
    ->Arg(200'000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A script of a million keys against one of a single key.
void BM_KeyScriptMemory(benchmark::State& state) {
  const std::string big = key_file("keys-1000000", "x", "1", 1'000'000);
  const std::string small = key_file("keys-1", "x", "", 0);
  Record& record = records()["keys"];
  for (auto _ : state) {
    const Measure many = spawned({FOUCAULT_HEADLESS_BIN, "--keys-file", big});
    const Measure one = spawned({FOUCAULT_HEADLESS_BIN, "--keys-file", small});
    if (!many.ok || !one.ok) {
      state.SkipWithError("the runner failed");
      break;
    }
    state.SetIterationTime(many.seconds);
    record.program_rss_kb.push_back(static_cast<double>(many.peak_rss_kb));
    record.baseline_rss_kb.push_back(static_cast<double>(one.peak_rss_kb));
  }
}
BENCHMARK(BM_KeyScriptMemory)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void report_pastes() {
  const auto few = records().find("pastes/8000");
  const auto some = records().find("pastes/32000");
  const auto many = records().find("pastes/200000");
  if (few == records().end() || some == records().end() || many == records().end() ||
      many->second.ratios.empty()) {
    return;
  }
  std::printf(
      "paste bursts against as many keys typed: %.2f times for 8000, %.2f for 32000, "
      "%.2f for 200000\n",
      median(few->second.ratios), median(some->second.ratios), median(many->second.ratios));
  std::printf(
      "paste bursts, time a paste at 200000 over at 32000: %.2f (goal: at most 1.5, "
      "linear)\n",
      median(many->second.program_seconds) / median(some->second.program_seconds));
}

void report_key_memory() {
  const auto found = records().find("keys");
  if (found == records().end() || found->second.program_rss_kb.empty()) return;
  const double extra_kb =
      median(found->second.program_rss_kb) - median(found->second.baseline_rss_kb);
  std::printf(
      "key script of 1000000 keys: %.1f bytes a key above a script of one (goal: at most "
      "16)\n",
      extra_kb * 1024 / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  report_pastes();
  report_key_memory();
  std::error_code ignored;
  fs::remove_all(scratch(), ignored);
  benchmark::Shutdown();
  return 0;
}

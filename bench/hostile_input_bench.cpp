// Endless and huge inputs, measured against their baselines run in
// alternation, with the median of the pairwise ratios and the goal printed:
// - the journal reader on a journal of one set a day (the worst case for
//   grouping sets into sessions) against reading the same file line by line
//   alone: at most 10 times its time, a peak RSS of at most 4 times the
//   file's size, and a time per line that stays the same from 250 000 to
//   1 000 000 lines;
// - bursts of pastes in the headless runner against as many keys typed: the
//   time per paste the same from 32 000 to 200 000 pastes (linear);
// - a key script of 1 000 000 keys: a few bytes a key.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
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
#include "notebook/journal.h"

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

// `work` in a forked child, its own process as a program would be.
Measure in_child(const std::function<void()>& work) {
  return measured([&] {
    const pid_t pid = ::fork();
    if (pid == 0) {
      work();
      ::_exit(0);
    }
    return pid;
  });
}

Measure spawned(const std::vector<std::string>& arguments) {
  return measured([&] {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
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

// A journal of `lines` sets, one a day from the year 1000 on, as the program
// writes them.
std::string journal_of(long lines) {
  const fs::path path = scratch() / ("journal-" + std::to_string(lines) + ".jsonl");
  if (fs::exists(path)) return path.string();
  std::ofstream out(path);
  using namespace std::chrono;
  sys_days day = sys_days{year{1000} / January / 1};
  for (long i = 0; i < lines; ++i, day += days{1}) {
    const year_month_day date{day};
    char line[256];
    std::snprintf(line, sizeof line,
                  "{\"version\": 1, \"time\": \"%04d-%02u-%02uT20:00:00Z\", \"diameter_mm\": 200, "
                  "\"focal_length_mm\": 1200, \"conic\": -1, \"zones_mm\": [44, 66, 84, 100], "
                  "\"readings_mm\": [0, 0.53, 1.05, 1.68]}\n",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
    out << line;
  }
  return path.string();
}

void BM_JournalReader(benchmark::State& state) {
  const std::string path = journal_of(state.range(0));
  Record& record = records()["journal/" + std::to_string(state.range(0))];
  for (auto _ : state) {
    // The sets read are left to the child's exit, as the line reader's
    // last line is: both are timed for their reading alone.
    const Measure reader = in_child([&] {
      auto* reading =
          new foucault::notebook::JournalReading(foucault::notebook::read_journal(path));
      benchmark::DoNotOptimize(reading->notebook.sessions.size());
    });
    const Measure lines = in_child([&] {
      std::ifstream in(path);
      std::size_t bytes = 0;
      for (std::string line; std::getline(in, line);) bytes += line.size();
      benchmark::DoNotOptimize(bytes);
    });
    if (!reader.ok || !lines.ok) {
      state.SkipWithError("a child failed");
      break;
    }
    state.SetIterationTime(reader.seconds);
    record.ratios.push_back(reader.seconds / lines.seconds);
    record.program_seconds.push_back(reader.seconds / static_cast<double>(state.range(0)));
    record.program_rss_kb.push_back(static_cast<double>(reader.peak_rss_kb));
    record.baseline_rss_kb.push_back(static_cast<double>(lines.peak_rss_kb));
  }
  state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
}
BENCHMARK(BM_JournalReader)
    ->Arg(250'000)
    ->Arg(1'000'000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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

void report_journal() {
  const auto quarter = records().find("journal/250000");
  const auto whole = records().find("journal/1000000");
  if (whole == records().end() || whole->second.ratios.empty()) return;
  const double file_kb = static_cast<double>(fs::file_size(journal_of(1'000'000))) / 1024;
  std::printf(
      "journal reader, 1000000 lines of one set a day: %.2f times reading its lines alone "
      "(goal: at most 10)\n",
      median(whole->second.ratios));
  std::printf(
      "journal reader, peak RSS %.0f MB for a file of %.0f MB: %.2f times its size "
      "(goal: at most 4)\n",
      median(whole->second.program_rss_kb) / 1024, file_kb / 1024,
      median(whole->second.program_rss_kb) / file_kb);
  if (quarter != records().end() && !quarter->second.program_seconds.empty()) {
    std::printf(
        "journal reader, time a line at 1000000 lines over at 250000: %.2f "
        "(goal: at most 1.5, linear)\n",
        median(whole->second.program_seconds) / median(quarter->second.program_seconds));
  }
}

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
  report_journal();
  report_pastes();
  report_key_memory();
  std::error_code ignored;
  fs::remove_all(scratch(), ignored);
  benchmark::Shutdown();
  return 0;
}

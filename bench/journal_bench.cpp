// The journal of a million lines, one set a day (the worst case for grouping
// sets into sessions), each program a process of its own (fork, then exec)
// run in alternation with its baseline and judged by the median of the
// pairwise ratios:
// - the reader as the report reads (every set kept) against reading the
//   file's lines alone: at most 10 times, with a peak resident set (the
//   reader's own, from wait4) of at most twice the file's size;
// - foucault-report --list (the journal's mirrors) against reading the lines
//   alone: at most 10 times;
// - the text report of the journal against the reader alone: at most 2
//   times, its history summarised.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/process_run.h"

namespace {

namespace fs = std::filesystem;
using foucault::bench::print_paired;
using foucault::bench::run_against_baseline;

constexpr long kLines = 1'000'000;
constexpr int kPairs = 9;

const fs::path& scratch() {
  static const fs::path folder = [] {
    fs::path path =
        fs::temp_directory_path() / ("foucault-journal-bench-" + std::to_string(::getpid()));
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

// A journal of kLines sets, one a day from the year 1000 on, as the program
// writes them.
const std::string& journal() {
  static const std::string file = [] {
    const fs::path path = scratch() / "journal.jsonl";
    std::ofstream out(path);
    using namespace std::chrono;
    sys_days day = sys_days{year{1000} / January / 1};
    for (long i = 0; i < kLines; ++i, day += days{1}) {
      const year_month_day date{day};
      char line[256];
      std::snprintf(
          line, sizeof line,
          "{\"version\": 1, \"time\": \"%04d-%02u-%02uT20:00:00Z\", \"diameter_mm\": 200, "
          "\"focal_length_mm\": 1200, \"conic\": -1, \"zones_mm\": [44, 66, 84, 100], "
          "\"readings_mm\": [0, 0.53, 1.05, 1.68]}\n",
          static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
          static_cast<unsigned>(date.day()));
      out << line;
    }
    return path.string();
  }();
  return file;
}

const std::vector<std::string>& reader() {
  static const std::vector<std::string> command = {READ_JOURNAL_BIN, journal()};
  return command;
}

const std::vector<std::string>& lines() {
  static const std::vector<std::string> command = {READ_LINES_BIN, journal()};
  return command;
}

void BM_JournalReader(benchmark::State& state) {
  run_against_baseline(state, "reader", reader(), 0, lines());
}
BENCHMARK(BM_JournalReader)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kPairs);

void BM_JournalList(benchmark::State& state) {
  run_against_baseline(state, "list", {FOUCAULT_REPORT_BIN, "--journal", journal(), "--list"}, 0,
                       lines());
}
BENCHMARK(BM_JournalList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kPairs);

void BM_JournalReport(benchmark::State& state) {
  run_against_baseline(state, "report",
                       {FOUCAULT_REPORT_BIN, "--journal", journal(), "--lang", "en"}, 0, reader());
}
BENCHMARK(BM_JournalReport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kPairs);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  journal();
  benchmark::RunSpecifiedBenchmarks();
  print_paired("reader", "journal reader, 1000000 lines", "reading its lines alone", "at most 10");
  if (const double peak_kb = foucault::bench::paired_peak_kb("reader"); peak_kb > 0) {
    const double file_kb = static_cast<double>(fs::file_size(journal())) / 1024;
    std::printf(
        "journal reader, peak resident set %.0f MiB for a file of %.0f MiB: %.2f times its size "
        "(goal: at most 2), %u cores\n",
        peak_kb / 1024, file_kb / 1024, peak_kb / file_kb, foucault::bench::allowed_cores());
  }
  print_paired("list", "foucault-report --list of the journal", "reading its lines alone",
               "at most 10");
  print_paired("report", "text report of the journal", "the reader alone", "at most 2");
  std::error_code ignored;
  fs::remove_all(scratch(), ignored);
  benchmark::Shutdown();
  return 0;
}

// The journal of reading sets inside one process: the text of a line, when
// the program flow hands a set to the journal, and the journal file with its
// failures, each told once.
#include "shell/journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "notebook/journal_location.h"
#include "shell/program_flow.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/script_backend.h"

namespace foucault {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

// 2026-12-23T18:40:05Z and a little more.
system_clock::time_point example_time() {
  using namespace std::chrono;
  // The 999 ms sit just below the next second, so a writer that rounded to the nearest second
  // would show 18:40:06Z. The texts expected below drop the fraction and keep 18:40:05Z.
  return sys_days{year{2026} / December / 23} + hours{18} + minutes{40} + seconds{5} +
         milliseconds{999};
}

// The set behind kExampleLine. The flow tests type the same mirror, zones and readings at the
// keyboard, so the set built here and the set typed there must give the same line.
struct ExampleSet {
  ExampleSet() {
    mirror.diameter_mm = 200;
    mirror.focal_length_mm = 1200;
    mirror.conic = -1;
    mirror.zone_count = 4;
    const float radii[] = {44, 66, 84, 100};
    const float readings[] = {0, 0.53f, 1.05f, 1.68f};
    // Table rows count from 1 and the arrays from 0: zone 1 takes 44 and 0, zone 4 takes 100 and
    // 1.68.
    for (int i = 1; i <= 4; ++i) {
      zones.at(i, kRadExt) = radii[i - 1];
      zones.at(i, kDro1) = readings[i - 1];
    }
    // A row beyond Z, left over from an earlier mirror, is not written.
    zones.at(5, kRadExt) = 120;
    zones.at(5, kDro1) = 9;
  }
  MirrorSetup mirror;
  ZoneTable zones;
};

// Spelled out whole, final newline included, so a change in the order of the keys, the spacing or
// the text of a number fails the tests that compare with it.
constexpr const char* kExampleLine =
    "{\"version\": 1, \"time\": \"2026-12-23T18:40:05Z\", \"diameter_mm\": 200, "
    "\"focal_length_mm\": 1200, \"conic\": -1, \"zones_mm\": [44, 66, 84, 100], "
    "\"readings_mm\": [0, 0.53, 1.05, 1.68]}\n";

TEST(JournalLine, TheSetAsStored) {
  ExampleSet set;
  EXPECT_EQ(journal_line(set.mirror, set.zones, example_time()), kExampleLine);
}

TEST(JournalLine, NumbersTakeTheFewestDigitsThatReadBack) {
  struct Case {
    float value;
    const char* text;
  };
  // The negative zero keeps its sign. 123456789 has no exact float, since floats of that size lie
  // 8 apart, so the nearest one, 123456792, is shown. 1.4e-45f is the smallest float above zero,
  // and one digit is enough to find it again. Infinity becomes null because JSON has no number for
  // it.
  for (const Case& c : std::vector<Case>{{0.53f, "0.53"},
                                         {0.1f, "0.1"},
                                         {-0.0f, "-0"},
                                         {-1, "-1"},
                                         {1e-5f, "1e-05"},
                                         {123456789.0f, "123456792"},
                                         {3.4028235e38f, "3.4028235e+38"},
                                         {1.4e-45f, "1e-45"},
                                         {1.0f / 0.0f, "null"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(shortest_number_text(c.value), c.text);
  }
  // Every finite float reads back exactly, over a seeded sample of all bit patterns.
  std::mt19937 generator(7);
  // The generator gives 32 random bits, taken directly as a float, so tiny, huge and negative
  // values all come up. The fixed seed repeats the same values on each run.
  for (int n = 0; n < 200000; ++n) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(generator()));
    // One pattern in 256 is an infinity or a NaN, which has no number text to read back.
    if (!std::isfinite(value)) continue;
    const std::string text = shortest_number_text(value);
    // The bits are compared, not the values: 0 and -0 are equal as floats, and a lost sign would
    // go unseen. ASSERT stops at the first failure instead of reporting up to 200000 of them.
    ASSERT_EQ(std::bit_cast<std::uint32_t>(std::strtof(text.c_str(), nullptr)),
              std::bit_cast<std::uint32_t>(value))
        << text;
    // The longest form has a sign, nine digits, a point and a four-character exponent such as
    // e-38: 1 + 9 + 1 + 4 = 15.
    ASSERT_LE(text.size(), 15u) << text;
  }
}

TEST(JournalLine, TimeInUtcToTheSecond) {
  EXPECT_EQ(utc_time_text(example_time()), "2026-12-23T18:40:05Z");
  EXPECT_EQ(utc_time_text(system_clock::time_point{}), "1970-01-01T00:00:00Z");
}

// Keeps every set the flow hands over.
struct RecordingJournal : SetJournal {
  // The line is made at once, so later changes to the mirror or the table by the flow cannot alter
  // what was recorded. The fixed time makes lines comparable with kExampleLine.
  void record_set(const MirrorSetup& mirror, const ZoneTable& zones) override {
    lines.push_back(journal_line(mirror, zones, example_time()));
  }
  std::vector<std::string> lines;
};

// Plays the keys through the whole program and returns the lines journalled. The program ends by
// throwing ProgramExit; if it returned instead, status would stay -1 and the check would fail.
std::vector<std::string> run_with_journal(const std::string& keys, int expected_status) {
  RecordingJournal journal;
  testing::ScriptedRun run(keys);
  int status = -1;
  try {
    run_program(run.console, run.state, &journal);
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  EXPECT_EQ(status, expected_status);
  return journal.lines;
}

// The example line with other zones and readings. The mirror and the time are fixed, so it fits
// only sets typed for the 200 mm mirror.
std::string line_with(const std::string& zones, const std::string& readings) {
  return "{\"version\": 1, \"time\": \"2026-12-23T18:40:05Z\", \"diameter_mm\": 200, "
         "\"focal_length_mm\": 1200, \"conic\": -1, \"zones_mm\": [" +
         zones + "], \"readings_mm\": [" + readings + "]}\n";
}

TEST(JournalOfTheFlow, OneLineForEachSetTyped) {
  // The first set, the table, the graph and a new scale, choice 3 with a
  // new set, then choice 4 with three zones, and the end.
  const std::vector<std::string> lines = run_with_journal(
      "x200\n1200\n\n-1\n\n\n\n\n0\n0.53\n1.05\n1.68\n\n"
      "1x2x3\n3-0.01\n0.5\n1\n1.7\n\n"
      "4200\n1200\n3\n-1\n\n\n\n0\n1\n1.7\n\n5",
      0);
  // Three sets were typed, so three lines: showing the table and the graph and changing the scale
  // add none. ASSERT, because the lines are indexed next.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], kExampleLine);
  // Choice 3 keeps the mirror and its zones. The readings are written as typed: the first one,
  // -0.01, is not subtracted from the others.
  EXPECT_EQ(lines[1], line_with("44, 66, 84, 100", "-0.01, 0.5, 1, 1.7"));
  EXPECT_EQ(lines[2], line_with("52, 78, 100", "0, 1, 1.7"));
}

TEST(JournalOfTheFlow, TheSetIsKeptBeforeTheScaleIsAsked) {
  // The keys run out at the scale question: the set is already written.
  EXPECT_EQ(run_with_journal("x200\n1200\n\n-1\n\n\n\n\n0\n0.53\n1.05\n", 3).size(), 0u);
  EXPECT_EQ(run_with_journal("x200\n1200\n\n-1\n\n\n\n\n0\n0.53\n1.05\n1.68\n", 3),
            std::vector<std::string>{kExampleLine});
}

class JournalFileTest : public foucault::testing::ScratchDirectoryTest {
 protected:
  JournalFileTest() : ScratchDirectoryTest("foucault-journal") {}

  // A file that does not exist reads as an empty text, so a comparison with the expected lines
  // fails without a separate check.
  std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Messages go to errors_ instead of the terminal, and example_time stands in for the clock, so a
  // written set reads exactly as kExampleLine.
  JournalFile journal(const fs::path& file, MissingFolder missing_folder = MissingFolder::fail) {
    return JournalFile(file.string(), missing_folder, "foucault", errors_, example_time);
  }

  std::ostringstream errors_;
  ExampleSet set_;
};

TEST_F(JournalFileTest, AppendsWholeLines) {
  const fs::path file = dir_ / "journal.jsonl";
  std::ofstream(file) << "earlier line\n";
  JournalFile j = journal(file);
  j.record_set(set_.mirror, set_.zones);
  j.record_set(set_.mirror, set_.zones);
  EXPECT_EQ(read(file), std::string("earlier line\n") + kExampleLine + kExampleLine);
  EXPECT_EQ(errors_.str(), "");
}

TEST_F(JournalFileTest, ALineCutShortStaysApartFromTheNext) {
  // What a crash or a full disk leaves: the next line starts on its own.
  const fs::path file = dir_ / "journal.jsonl";
  std::ofstream(file) << "{\"version\": 1, \"ti";
  journal(file).record_set(set_.mirror, set_.zones);
  EXPECT_EQ(read(file), std::string("{\"version\": 1, \"ti\n") + kExampleLine);
}

TEST_F(JournalFileTest, MakesItsOwnFoldersWhenAsked) {
  const fs::path file = dir_ / "data" / "foucault" / "journal.jsonl";
  journal(file, MissingFolder::create).record_set(set_.mirror, set_.zones);
  EXPECT_EQ(read(file), kExampleLine);
  // The folder made on the way is open to its owner alone, mode 0700.
  EXPECT_EQ(fs::status(dir_ / "data").permissions() & fs::perms::all, fs::perms::owner_all);
  // Reading by group and others is left out of the mask, so modes 0600 and 0644 both pass, while a
  // write bit for them or an execute bit for anyone fails.
  EXPECT_EQ(fs::status(file).permissions() &
                (fs::perms::owner_all | fs::perms::group_write | fs::perms::others_write |
                 fs::perms::group_exec | fs::perms::others_exec),
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(JournalFileTest, AFileThatCannotBeWrittenIsToldOnce) {
  std::ofstream(dir_ / "plain") << "x";
  fs::create_directories(dir_ / "folder");
  struct Case {
    fs::path file;
    const char* reason;
  };
  // The failures come at different steps: /dev/full can be opened but refuses the bytes, while the
  // folder and the two bad paths cannot be opened as files.
  for (const Case& c : std::vector<Case>{{dir_ / "folder", "Is a directory"},
                                         {"/dev/full", "No space left on device"},
                                         {dir_ / "plain" / "journal.jsonl", "Not a directory"},
                                         {dir_ / "missing" / "journal.jsonl", "No such file"}}) {
    SCOPED_TRACE(c.file);
    // The stream is shared by the cases; emptied here, it holds just this case's message when the
    // prefix and the line count are checked.
    errors_.str("");
    JournalFile j = journal(c.file);
    for (int n = 0; n < 3; ++n) j.record_set(set_.mirror, set_.zones);
    const std::string told = errors_.str();
    EXPECT_EQ(told.find("foucault: journal " + c.file.string() + ": " + c.reason), 0u) << told;
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1);
  }
}

TEST_F(JournalFileTest, ALaterSetIsTriedAgain) {
  const fs::path file = dir_ / "journal.jsonl";
  // A folder under the journal's own name makes the first write fail; removing it below lets the
  // same object succeed.
  fs::create_directories(file);
  JournalFile j = journal(file);
  j.record_set(set_.mirror, set_.zones);
  fs::remove(file);
  j.record_set(set_.mirror, set_.zones);
  // One line, not two: the set that failed is not kept back and written later.
  EXPECT_EQ(read(file), kExampleLine);
  const std::string told = errors_.str();
  EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1);
}

TEST(JournalLocation, TheDesktopDataFolder) {
  struct Case {
    const char* data_home;
    const char* home;
    const char* path;
  };
  // The data folder counts only when it is an absolute path; unset, empty or relative, it gives
  // way to .local/share under the home folder. A slash at its end is not doubled.
  for (const Case& c : std::vector<Case>{
           {"/d", "/h", "/d/foucault/journal.jsonl"},
           {"/d/", "/h", "/d/foucault/journal.jsonl"},
           {nullptr, "/h", "/h/.local/share/foucault/journal.jsonl"},
           {"", "/h", "/h/.local/share/foucault/journal.jsonl"},
           {"relative", "/h", "/h/.local/share/foucault/journal.jsonl"},
           {"/", "/h", "/foucault/journal.jsonl"},
       }) {
    SCOPED_TRACE(c.data_home ? c.data_home : "unset");
    EXPECT_EQ(notebook::journal_path_in(c.data_home, c.home), c.path);
  }
  // With neither folder usable there is no path at all, rather than one relative to the working
  // directory.
  EXPECT_EQ(notebook::journal_path_in(nullptr, nullptr), std::nullopt);
  EXPECT_EQ(notebook::journal_path_in("", ""), std::nullopt);
}

}  // namespace
}  // namespace foucault

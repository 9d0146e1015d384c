// From the tester to the report: sets typed into the headless runner with a
// journal, reported by foucault-report from the journal, from the notebook
// it exports, and from a notebook written by hand with the same readings.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "report/cli.h"
#include "tests/support/scratch_directory.h"

namespace foucault::report {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// foucault-report with these arguments, its two streams caught.
Outcome report(std::vector<std::string> args) {
  args.insert(args.begin(), "foucault-report");
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  char* out_text = nullptr;
  char* err_text = nullptr;
  std::size_t out_size = 0, err_size = 0;
  std::FILE* out = open_memstream(&out_text, &out_size);
  std::FILE* err = open_memstream(&err_text, &err_size);
  Outcome result;
  result.status = run(static_cast<int>(argv.size()), argv.data(), {out, err});
  std::fclose(out);
  std::fclose(err);
  result.out.assign(out_text, out_size);
  result.err.assign(err_text, err_size);
  std::free(out_text);
  std::free(err_text);
  return result;
}

class JournalReportTest : public foucault::testing::ScratchDirectoryTest {
 protected:
  JournalReportTest() : ScratchDirectoryTest("foucault-journal-report") {}
};

// The readings of the three sets, zone by zone.
const std::vector<std::vector<double>> kSets = {
    {0, 0.53, 1.05, 1.68}, {0.01, 0.55, 1.02, 1.7}, {-0.02, 0.5, 1.08, 1.66}};

json figures_of(json report) {
  // What depends on where the sets were read from, not on the readings.
  report["mirror"].erase("name");
  report.erase("session");
  for (json& entry : report["history"]) {
    entry.erase("session");
    entry.erase("date");
  }
  return report;
}

TEST_F(JournalReportTest, ThreeSetsTypedAreReportedAveraged) {
  // The typical dialogue, menu choice 3 twice with new readings, then 5.
  const std::string keys = std::string("x200\n1200\n\n-1\n\n\n\n\n0\n0.53\n1.05\n1.68\n\n") +
                           "30.01\n0.55\n1.02\n1.7\n\n" + "3-0.02\n0.5\n1.08\n1.66\n\n" + "5";
  const std::string journal = path("J.jsonl");
  const std::string command =
      std::string(FOUCAULT_HEADLESS_BIN) + " --journal " + journal + " --keys '" + keys + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(journal);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  EXPECT_EQ(lines, 3);

  const Outcome from_journal = report({"--journal", journal, "--json"});
  ASSERT_EQ(from_journal.status, 0) << from_journal.err;
  EXPECT_EQ(from_journal.err, "");
  const json a = json::parse(from_journal.out);
  EXPECT_EQ(a["session"]["sets"], 3);
  ASSERT_EQ(a["zones"].size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const double mean = (kSets[0][i] + kSets[1][i] + kSets[2][i]) / 3;
    EXPECT_NEAR(a["zones"][i]["reading_mm"].get<double>(), mean, 1e-12);
    EXPECT_EQ(a["zones"][i]["n"], 3);
  }

  // The same readings in a notebook written by hand give the same figures.
  std::ofstream(path("hand.toml")) << "[mirror]\nname = \"by hand\"\ndiameter = 200\n"
                                      "focal_length = 1200\nconic = -1\n"
                                      "zones = [44, 66, 84, 100]\n"
                                      "[[set]]\ndate = 2026-12-20T21:30:00\n"
                                      "readings = [0, 0.53, 1.05, 1.68]\n"
                                      "[[set]]\ndate = 2026-12-20T21:40:00\n"
                                      "readings = [0.01, 0.55, 1.02, 1.7]\n"
                                      "[[set]]\ndate = 2026-12-20T21:50:00\n"
                                      "readings = [-0.02, 0.5, 1.08, 1.66]\n";
  const Outcome from_hand = report({path("hand.toml"), "--json"});
  ASSERT_EQ(from_hand.status, 0) << from_hand.err;
  EXPECT_EQ(figures_of(a), figures_of(json::parse(from_hand.out)));

  // The notebook exported from the journal gives the very same report.
  const Outcome exported = report({"--journal", journal, "--export", path("mirror.toml")});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const Outcome from_export = report({path("mirror.toml"), "--json"});
  ASSERT_EQ(from_export.status, 0) << from_export.err;
  EXPECT_EQ(json::parse(from_export.out), a);
}

TEST_F(JournalReportTest, TheJournalOnTheCommandLine) {
  const std::string line =
      "{\"version\": 1, \"time\": \"2026-12-23T18:40:05Z\", \"diameter_mm\": 200, "
      "\"focal_length_mm\": 1200, \"conic\": -1, \"zones_mm\": [44, 66, 84, 100], "
      "\"readings_mm\": [0, 0.53, 1.05, 1.68]}\n";
  fs::create_directories(dir_ / "data" / "foucault");
  std::ofstream(dir_ / "data" / "foucault" / "journal.jsonl") << line << "{\"version\": 1, \"ti";
  ::setenv("XDG_DATA_HOME", path("data").c_str(), 1);

  // No notebook and no --journal, or --journal without FILE: the program's
  // own journal, its torn last line told on stderr with its number.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--csv"}, std::vector<std::string>{"--journal", "--csv"}}) {
    const Outcome r = report(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("0.53"), std::string::npos);
    EXPECT_EQ(r.err, path("data") +
                         "/foucault/journal.jsonl:2: not a whole JSON object (cut short?); the "
                         "line is left out\n");
  }

  // The program's journal not there yet, at the first run: bad input, with
  // what to do; a journal named and missing is only named. A notebook with
  // --journal, or the journal exported over itself, are refused.
  ::setenv("XDG_DATA_HOME", path("elsewhere").c_str(), 1);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"--journal"},
        std::vector<std::string>{"--list"}}) {
    const Outcome missing = report(args);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(
        missing.err.rfind(path("elsewhere") + "/foucault/journal.jsonl: no journal yet.\n", 0), 0u)
        << missing.err;
    EXPECT_NE(missing.err.find("Type a set in foucault first, or give a notebook: "
                               "foucault-report NOTEBOOK.toml\n"),
              std::string::npos)
        << missing.err;
    // Run from its build, the program names the example of its sources.
    EXPECT_NE(
        missing.err.find("(an example: " FOUCAULT_SOURCE_DIR "/examples/200f6_paraboloid.toml)."),
        std::string::npos)
        << missing.err;
  }
  const Outcome french = report({"--lang", "fr"});
  EXPECT_NE(french.err.find("pas encore de journal.\n"), std::string::npos) << french.err;
  EXPECT_NE(french.err.find("(un exemple\u00a0: " FOUCAULT_SOURCE_DIR "/examples/"),
            std::string::npos)
      << french.err;
  const Outcome named = report({"--journal", path("nope.jsonl")});
  EXPECT_EQ(named.status, 1);
  EXPECT_EQ(named.err.rfind(path("nope.jsonl") + ": cannot be read", 0), 0u) << named.err;
  const std::string journal = path("data/foucault/journal.jsonl");
  EXPECT_EQ(report({"--journal", journal, "--export", journal}).status, 1);
  EXPECT_EQ(report({path("kept.toml"), "--journal", journal}).status, 2);
  ::unsetenv("XDG_DATA_HOME");
}

TEST_F(JournalReportTest, ListsTheMirrorsAndReportsTheOneChosen) {
  // One mirror read with 4 zones twice, then with 3 zones, then once more
  // with 4: the latest line's mirror is the default, each number stays.
  auto line = [](const char* time, const char* zones, const char* readings) {
    return std::string("{\"version\": 1, \"time\": \"") + time +
           "\", \"diameter_mm\": 200, \"focal_length_mm\": 1200, \"conic\": -1, "
           "\"zones_mm\": [" +
           zones + "], \"readings_mm\": [" + readings + "]}\n";
  };
  const std::string journal = path("J.jsonl");
  std::ofstream(journal) << line("2026-12-20T21:30:00Z", "44, 66, 84, 100", "0, 0.53, 1.05, 1.68")
                         << line("2026-12-21T21:30:00Z", "44, 66, 84, 100", "0, 0.52, 1.06, 1.66")
                         << line("2026-12-22T21:30:00Z", "50, 80, 100", "0, 0.8, 1.5")
                         << line("2026-12-23T21:30:00Z", "44, 66, 84, 100", "0, 0.5, 1.0, 1.6")
                         << line("2026-12-24T21:30:00Z", "50, 80, 100", "0, 0.7, 1.4");
  const char* zone = std::getenv("TZ");
  const std::string kept_zone = zone != nullptr ? zone : "";
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  const Outcome listed = report({"--journal", journal, "--list"});
  if (zone != nullptr) {
    ::setenv("TZ", kept_zone.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out,
            "Mirrors of the journal " + journal +
                " (--mirror N reports one):\n"
                "   N     D mm     F mm       b zones   sets  latest set\n"
                "   1      200     1200      -1     4      3  2026-12-23 21:30\n"
                "   2      200     1200      -1     3      2  2026-12-24 21:30  (the default: the "
                "latest line's)\n");

  for (auto [mirror, zones] :
       std::vector<std::pair<std::string, std::size_t>>{{"", 3}, {"1", 4}, {"2", 3}}) {
    SCOPED_TRACE(mirror);
    std::vector<std::string> args = {"--journal", journal, "--json", "--session", "all"};
    if (!mirror.empty()) args.insert(args.end(), {"--mirror", mirror});
    const Outcome r = report(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const json figures = json::parse(r.out);
    EXPECT_EQ(figures["zones"].size(), zones);
    EXPECT_EQ(figures["session"]["sets"], zones == 4 ? 3 : 2);
  }
  // A number the journal does not have, or a mirror of a notebook, is a bad
  // command line.
  const Outcome beyond = report({"--journal", journal, "--mirror", "3"});
  EXPECT_EQ(beyond.status, 2);
  EXPECT_NE(beyond.err.find("--mirror: the journal has 2 mirrors, not 3 (see --list)"),
            std::string::npos)
      << beyond.err;
  std::ofstream(path("kept.toml")) << "notes";
  EXPECT_EQ(report({path("kept.toml"), "--mirror", "1"}).status, 2);
  EXPECT_EQ(report({path("kept.toml"), "--list"}).status, 2);
  EXPECT_EQ(report({"--journal", journal, "--mirror", "0"}).status, 2);
}

}  // namespace
}  // namespace foucault::report

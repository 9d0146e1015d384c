// From the tester to the report: sets typed into the headless runner with a
// journal, reported by foucault-report from the journal, from the notebook
// it exports, and from a notebook written by hand with the same readings.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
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

  // A missing journal is bad input, named; a notebook with --journal, or an
  // export over a file, are refused.
  ::setenv("XDG_DATA_HOME", path("elsewhere").c_str(), 1);
  const Outcome missing = report({});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find(path("elsewhere") + "/foucault/journal.jsonl: cannot be read"),
            std::string::npos)
      << missing.err;
  EXPECT_EQ(report({"--journal", path("nope.jsonl")}).status, 1);
  std::ofstream(path("kept.toml")) << "notes";
  EXPECT_EQ(
      report({"--journal", path("data/foucault/journal.jsonl"), "--export", path("kept.toml")})
          .status,
      1);
  EXPECT_EQ(report({path("kept.toml"), "--journal", path("data/foucault/journal.jsonl")}).status,
            2);
  ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace foucault::report

// The window's title after each reduction: the journal session's figures,
// the same as foucault-report's, with nothing changed on the emulated screen;
// and Ctrl+R's report, started with an argument vector.
#include "shell/session_title.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/journal.h"
#include "shell/journal_report.h"
#include "shell/program_flow.h"
#include "support/script_backend.h"
#include "tests/support/scratch_directory.h"

namespace foucault {
namespace {

constexpr const char* kFirstSet = "x200\n1200\n\n-1\n\n\n\n\n0\n0.53\n1.05\n1.68\n\n";
constexpr const char* kSecondSet = "30.01\n0.55\n1.02\n1.7\n\n";

class SessionTitleTest : public testing::ScratchDirectoryTest {
 protected:
  SessionTitleTest() : ScratchDirectoryTest("foucault-session-title") {}

  // Runs the program on the keys until they run out; its title and screen.
  struct Outcome {
    std::string title;
    std::vector<std::string> screen;
  };
  Outcome run(const std::string& keys, SetJournal* journal) {
    testing::ScriptedRun session(keys);
    try {
      run_program(session.console, session.state, journal, SessionFigures::in_title);
    } catch (const ProgramExit&) {
    }
    return {session.backend.title(), session.console.screen().text_lines()};
  }
};

TEST_F(SessionTitleTest, TheTitleShowsTheSessionsFiguresAsTheReportGivesThem) {
  const std::string journal_path = path("journal.jsonl");
  std::ostringstream errors;
  // Both sets on one day, one session.
  JournalFile journal(journal_path, MissingFolder::fail, "foucault", errors, [] {
    return std::chrono::system_clock::time_point(std::chrono::hours(24 * 20000 + 12));
  });
  // The title follows the locale: an English one here, whatever the caller's.
  ::setenv("LC_ALL", "C", 1);
  const Outcome one = run(kFirstSet, &journal);
  EXPECT_NE(one.title.find(" 1 set"), std::string::npos) << one.title;
  const Outcome two = run(std::string(kFirstSet) + kSecondSet, &journal);
  EXPECT_EQ(errors.str(), "");

  ASSERT_EQ(testing::exit_status_of(std::string(FOUCAULT_REPORT_BIN) + " --journal " +
                                    journal_path + " --json --monte-carlo 0 >" + path("r.json")),
            0);
  const nlohmann::json report = nlohmann::json::parse(read("r.json"));
  char expected[160];
  std::snprintf(expected, sizeof expected,
                "Foucault \u2014 wavefront RMS %.3f \u03bb, Strehl %.2f, %d sets",
                report["wavefront"]["rms_waves"].get<double>(),
                report["wavefront"]["strehl"].get<double>(), report["session"]["sets"].get<int>());
  EXPECT_EQ(two.title, expected);
  EXPECT_EQ(report["session"]["sets"], 3);  // the first run's set and the second's two

  // The emulated screen is the same, to the character, without a journal.
  EXPECT_EQ(run(std::string(kFirstSet) + kSecondSet, nullptr).screen, two.screen);
  EXPECT_EQ(run(kFirstSet, nullptr).title, "");
}

// Under a French locale the title is French, as the report is.
TEST_F(SessionTitleTest, AFrenchLocaleGivesAFrenchTitle) {
  EXPECT_EQ(title_language_from_locale(nullptr, nullptr, "fr_FR.UTF-8"), TitleLanguage::fr);
  EXPECT_EQ(title_language_from_locale("C", nullptr, "fr_FR.UTF-8"), TitleLanguage::en);
  EXPECT_EQ(title_language_from_locale("", "fr_CA", nullptr), TitleLanguage::fr);
  EXPECT_EQ(title_language_from_locale(nullptr, nullptr, "fri"), TitleLanguage::en);
  notebook::Notebook book;
  book.mirror.diameter_mm = 200;
  book.mirror.radius_of_curvature_mm = 2400;
  book.mirror.conic = -1;
  book.mirror.zones_mm = {44, 66, 84, 100};
  book.sessions = {{"2026-12-20",
                    "2026-12-20",
                    {{"2026-12-20", {}, "", {0, 0.53, 1.05, 1.68}},
                     {"2026-12-20", {}, "", {0, 0.52, 1.06, 1.67}}}}};
  const std::string french = session_title(book, TitleLanguage::fr);
  EXPECT_EQ(french.rfind("Foucault \u2014 RMS de l'onde ", 0), 0u) << french;
  EXPECT_NE(french.find(" \u03bb, Strehl "), std::string::npos) << french;
  EXPECT_EQ(french.substr(french.size() - 11), ", 2 s\u00e9ries") << french;
}

TEST_F(SessionTitleTest, AJournalThatCannotBeReadLeavesTheBareTitle) {
  EXPECT_EQ(journal_session_title(path("none.jsonl")), "Foucault");
  EXPECT_EQ(journal_session_title(write("torn.jsonl", "{\"version\": 1, \"ti")), "Foucault");
  EXPECT_EQ(session_title(notebook::Notebook{}), "Foucault");
}

TEST_F(SessionTitleTest, CtrlRStartsTheReportWithoutAShell) {
  // A stand-in for foucault-report that writes each argument it is given on
  // a line of its own.
  const std::string fake =
      write("fake-report",
            "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >\"" + path("arguments") + "\"\n");
  ::chmod(fake.c_str(), 0755);
  const std::string journal = path("a 'journal' $(touch x);.jsonl");
  const std::string page = path("cache/foucault/report.html");
  ASSERT_EQ(start_journal_report(journal_report_arguments(fake, journal, page), page), "");
  for (int i = 0; i < 200 && read("arguments").find("--open") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(read("arguments"), "--journal\n" + journal + "\n--html\n" + page + "\n--open\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "cache" / "foucault"));
  EXPECT_NE(start_journal_report({path("no-such-program")}, page), "");

  for (auto [cache, home, expected] :
       std::vector<std::tuple<const char*, const char*, std::string>>{
           {"/c", "/h", "/c/foucault/report.html"},
           {nullptr, "/h", "/h/.cache/foucault/report.html"},
           {"relative", "/h", "/h/.cache/foucault/report.html"},
           {nullptr, nullptr, ""}}) {
    EXPECT_EQ(journal_report_page(cache, home), expected);
  }
}

}  // namespace
}  // namespace foucault

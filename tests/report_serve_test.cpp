// The workbench's parts apart from HTTP: the guard's checks of headers, the
// typed set made into TOML and read back by the notebook's reader, and the
// notice of a changed file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <thread>

#include "notebook/journal.h"
#include "notebook/notebook.h"
#include "report/serve/file_watch.h"
#include "report/serve/guard.h"
#include "report/serve/typed_set.h"
#include "tests/support/scratch_directory.h"

namespace foucault::report {
namespace {

TEST(WorkbenchGuard, SecretsAreLongAndEachNew) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string secret = random_secret();
    // Each hexadecimal digit carries four bits, so 128 bits need at least 32 characters.
    EXPECT_GE(secret.size() * 4, 128u);
    EXPECT_EQ(secret.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_TRUE(seen.insert(secret).second);
  }
  EXPECT_TRUE(same_secret("abc", "abc"));
  for (const char* other : {"abd", "ab", "abcd", ""}) EXPECT_FALSE(same_secret(other, "abc"));
  // Two empty strings are equal yet must not match: cookie_value gives an empty string when the
  // cookie is absent, and that must not pass for a secret.
  EXPECT_FALSE(same_secret("", ""));
}

TEST(WorkbenchGuard, HostsAndOriginsAreTheLoopbacksOwn) {
  struct Case {
    const char* text;
    bool host;
    bool origin;
  };
  // Each text goes through both checks, because a Host header has no scheme and an Origin header
  // has one: the form right for one is refused by the other. The whole text has to match, port
  // included, so a trailing slash, a longer name that merely begins with the loopback address, or
  // port 8081 in place of 8080 is refused.
  for (const Case& c : {Case{"127.0.0.1:8080", true, false},
                        {"localhost:8080", true, false},
                        {"http://127.0.0.1:8080", false, true},
                        {"http://localhost:8080", false, true},
                        {"127.0.0.1:8081", false, false},
                        {"127.0.0.1", false, false},
                        {"evil.example:8080", false, false},
                        {"127.0.0.1:8080.evil.example", false, false},
                        {"http://127.0.0.1:8080/", false, false},
                        {"https://127.0.0.1:8080", false, false},
                        {"null", false, false},
                        {"", false, false}}) {
    EXPECT_EQ(host_allowed(c.text, 8080), c.host) << c.text;
    EXPECT_EQ(origin_allowed(c.text, 8080), c.origin) << c.text;
  }
}

TEST(WorkbenchGuard, TheCookieIsFoundAmongOthers) {
  EXPECT_EQ(cookie_value("a=1; workbench=s3; b=2", "workbench"), "s3");
  EXPECT_EQ(cookie_value("workbench=s3", "workbench"), "s3");
  // The name must match whole: one cookie here ends in the name sought, and the other's name is
  // only its tail.
  EXPECT_EQ(cookie_value("xworkbench=s3; bench=1", "workbench"), "");
  EXPECT_EQ(cookie_value("", "workbench"), "");
  // HttpOnly hides the cookie from page scripts, SameSite=Strict keeps the browser from sending it
  // with requests that other sites start, and Path=/ makes it go with every path of the server.
  const std::string cookie = secret_cookie("s3");
  for (const char* attribute : {"workbench=s3", "HttpOnly", "SameSite=Strict", "Path=/"}) {
    EXPECT_NE(cookie.find(attribute), std::string::npos) << attribute;
  }
}

// Three zones, so a typed set needs exactly three readings. The one dated set already here makes
// one session, which the counts below rely on.
const std::string kNotebook = R"([mirror]
diameter = 200
radius_of_curvature = 2400
conic = -1
zones = [50, 80, 100]

[[set]]
date = 2026-12-01
readings = [0.1, 0.3, 0.6]
)";

TypedSet typed(std::vector<std::string> zones) {
  TypedSet set;
  set.zones = std::move(zones);
  return set;
}

TEST(WorkbenchTypedSet, ATakenSetReadsBackAsTyped) {
  // A decimal comma, surrounding blanks with no leading zero, and a plus sign. TOML accepts
  // neither 0,12 nor .3 as a number, so the fields have to be rewritten, not copied into the
  // table.
  TypedSet set = typed({"0,12", " .3 ", "+0.61"});
  // The quotes must be escaped in the TOML string, or the table would not read back.
  set.session = "after \"W\" strokes";
  set.angle = "90";
  set.rezeroed = true;
  // With the date field left empty, the last argument supplies the set's date.
  const CheckedSet checked = check_typed_set("n.toml", kNotebook, set, "2026-12-20T21:00:00Z");
  ASSERT_FALSE(checked.table.empty()) << checked.message;
  // The check returns only the new table, so the test appends it to the notebook and reads the
  // whole through the ordinary reader.
  const notebook::Notebook book =
      notebook::read_notebook_text("n.toml", kNotebook + "\n" + checked.table);
  ASSERT_EQ(book.sessions.size(), 2u);
  const analysis::ReadingSet& added = book.sessions.back().sets.back();
  EXPECT_EQ(book.sessions.back().name, "after \"W\" strokes");
  EXPECT_EQ(added.readings_mm, (std::vector<double>{0.12, 0.3, 0.61}));
  EXPECT_TRUE(added.rezeroed);
  EXPECT_EQ(added.angle_deg, 90);
  EXPECT_NE(checked.table.find("date = 2026-12-20T21:00:00Z"), std::string::npos);
  // A browser's date and time field gives the minute only.
  set.date = "2026-12-20T21:30";
  // The typed date is used even though the last argument is empty. Seconds are added as ":00", and
  // the newline in the text sought shows that no offset follows them.
  EXPECT_NE(
      check_typed_set("n.toml", kNotebook, set, "").table.find("date = 2026-12-20T21:30:00\n"),
      std::string::npos);
}

TEST(WorkbenchTypedSet, ARefusalNamesTheField) {
  struct Case {
    std::vector<std::string> zones;
    std::string date;
    std::string angle;
    std::string field;
    std::string words;
  };
  // Zones are numbered from 1 in both field names and messages. "1e9" is a well-formed number that
  // the notebook's reader refuses, so its complaint about readings[3] has to be traced back to
  // zone3. Likewise month 13 is met with "expected a date", while 30 February gets as far as the
  // day's range, 28 because 2026 is no leap year.
  for (const Case& c : std::vector<Case>{
           {{"0.1", "abc", "0.6"}, "", "", "zone2", "expected a number"},
           {{"0.1", "0.3", ""}, "", "", "zone3", "a reading is needed"},
           // TOML that a field could smuggle in is not a number.
           {{"0.1", "0.3]\n[mirror", "0.6"}, "", "", "zone2", "expected a number"},
           {{"0.1", "0.3", "1e9"}, "", "", "zone3", "readings[3]"},
           {{"0.1", "0.3", "0.6"}, "2026-13-01", "", "date", "expected a date"},
           {{"0.1", "0.3", "0.6"}, "2026-12-20\n[mirror]", "", "date", "expected a date"},
           // The TOML's own fault, at the line and column of the date.
           {{"0.1", "0.3", "0.6"}, "2026-02-30", "", "date", "day between 1 and 28"},
           {{"0.1", "0.3", "0.6"}, "", "ninety", "angle", "degrees"},
           // A zone too few: the reader's own message, on the readings.
           {{"0.1", "0.3"}, "", "", "zone1", "readings"}}) {
    TypedSet set = typed(c.zones);
    set.date = c.date;
    set.angle = c.angle;
    // The fallback date is valid, so a case with an empty date can fail only on the field it is
    // about.
    const CheckedSet checked = check_typed_set("n.toml", kNotebook, set, "2026-12-20");
    // An empty table is the sign of a refusal; field and message then say where and why.
    EXPECT_TRUE(checked.table.empty()) << c.field;
    EXPECT_EQ(checked.field, c.field) << checked.message;
    EXPECT_NE(checked.message.find(c.words), std::string::npos) << checked.message;
  }
}

class WorkbenchJournalLine : public testing::ScratchDirectoryTest {
 protected:
  WorkbenchJournalLine() : ScratchDirectoryTest("journal_line") {}
};

TEST_F(WorkbenchJournalLine, IsTheWindowsLineOfTheSameMirror) {
  const std::string text = R"({"version": 1, "time": "2026-12-23T18:40:05Z", "diameter_mm": 200, )"
                           R"("focal_length_mm": 1200, "conic": -1, "zones_mm": [50, 80, 100], )"
                           R"("readings_mm": [0.1, 0.3, 0.6]})"
                           "\n";
  const std::string journal = write("journal.jsonl", text);
  // The mirror comes from the journal itself, so the new line must repeat the diameter, focal
  // length, conic and zones that the reader took from the first.
  const analysis::Mirror mirror = notebook::read_journal(journal).notebook.mirror;
  const CheckedSet checked = check_typed_journal_line(
      journal, text, mirror, typed({"0,12", "0.31", "0.6"}), "2026-12-23T18:50:05Z");
  // The whole line is compared, which fixes the order of keys, the spacing and the form of
  // numbers, "0,12" becoming 0.12. The closing newline lets the next line be appended directly.
  EXPECT_EQ(checked.table, R"({"version": 1, "time": "2026-12-23T18:50:05Z", "diameter_mm": 200, )"
                           R"("focal_length_mm": 1200, "conic": -1, "zones_mm": [50, 80, 100], )"
                           R"("readings_mm": [0.12, 0.31, 0.6]})"
                           "\n")
      << checked.message;
  write("journal.jsonl", text + checked.table);
  const notebook::JournalReading read = notebook::read_journal(journal);
  EXPECT_TRUE(read.warnings.empty());
  // Had any of the mirror's values changed on the way through, the second line could have counted
  // as another mirror instead of a second set.
  ASSERT_EQ(read.mirrors.size(), 1u);
  EXPECT_EQ(read.mirrors[0].sets, 2u);

  // What the journal has no place for, and a reading its reader refuses.
  TypedSet dated = typed({"0.1", "0.3", "0.6"});
  dated.session = "night";
  EXPECT_EQ(check_typed_journal_line(journal, text, mirror, dated, "2026-12-23T18:50:05Z").field,
            "session");
  const CheckedSet huge = check_typed_journal_line(
      journal, text, mirror, typed({"0.1", "1e9", "0.6"}), "2026-12-23T18:50:05Z");
  EXPECT_EQ(huge.field, "zone2");
  EXPECT_NE(huge.message.find(journal + ":2: readings_mm[2]"), std::string::npos) << huge.message;
}

class FileWatchTest : public testing::ScratchDirectoryTest {
 protected:
  FileWatchTest() : ScratchDirectoryTest("file_watch") {}
};

TEST_F(FileWatchTest, SeesAnAppendAReplacementAndTheStop) {
  const std::string file = write("journal.jsonl", "one\n");
  write("other.txt", "");
  // The watch is made before any change and kept for all of them. In change_after the change may
  // happen before the other thread has begun to wait, so a change since construction must still be
  // reported by a later wait.
  FileWatch watch(file);
  const auto change_after = [&](const std::function<void()>& change) {
    std::future<bool> seen =
        std::async(std::launch::async, [&] { return watch.wait_for_change(); });
    change();
    // The result is fetched only once it is ready, since get() would otherwise block past the five
    // seconds.
    return seen.wait_for(std::chrono::seconds(5)) == std::future_status::ready && seen.get();
  };
  EXPECT_TRUE(change_after([&] { std::ofstream(file, std::ios::app) << "two\n"; }));
  // Renaming puts a different file under the same name, so the watch has to follow the path and
  // not the file it first found there.
  EXPECT_TRUE(change_after([&] {
    write("journal.jsonl.new", "three\n");
    std::filesystem::rename(path("journal.jsonl.new"), file);
  }));
  // Another file of the folder is not a change; the stop ends the wait.
  std::future<bool> seen = std::async(std::launch::async, [&] { return watch.wait_for_change(); });
  write("other.txt", "x");
  // The timeout is the expected result. It also shows that nothing left over from the append or
  // the rename wakes a later wait.
  EXPECT_EQ(seen.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  watch.stop();
  ASSERT_EQ(seen.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  // False tells a stop apart from a change, and the stop lasts: the next wait returns false at
  // once instead of blocking.
  EXPECT_FALSE(seen.get());
  EXPECT_FALSE(watch.wait_for_change());
}

}  // namespace
}  // namespace foucault::report

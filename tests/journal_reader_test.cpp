// The journal read back as a notebook: the mirror of the latest line, its
// sets grouped by local calendar day, every line that cannot be taken left
// out with a warning at its number; and a notebook written out as TOML that
// reads back the same.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "notebook/journal.h"
#include "notebook/notebook_writer.h"
#include "tests/support/scratch_directory.h"

namespace foucault::notebook {
namespace {

namespace fs = std::filesystem;

// Five hours behind UTC all year, so that an evening in UTC is still the
// day before in local time. A POSIX zone: no time zone files needed.
class LocalZone {
 public:
  // Sets TZ for the whole process, then calls tzset so that the C library's local time conversions
  // take up the new zone. Other threads would see the change too, so an instance must not overlap
  // code that relies on the old zone.
  explicit LocalZone(const char* zone) {
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may dangle or show the new value once the variable is changed.
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  // Puts back what the constructor found. A variable that was not set is removed rather than set
  // to an empty text, and tzset runs again so that later tests in the same process get their own
  // zone back.
  ~LocalZone() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  // Empty when TZ was not set at all, which is kept apart from TZ set to an empty string.
  std::optional<std::string> old_;
};

// The zone is a member, so it is in force before a test body starts and is undone when the fixture
// is destroyed, even after a failed assertion.
class JournalReaderTest : public foucault::testing::ScratchDirectoryTest {
 protected:
  JournalReaderTest() : ScratchDirectoryTest("foucault-journal-reader") {}

  // Returns the path so that the call can be nested in read_journal. A second call with the same
  // name replaces the file, which the loops over cases rely on. Binary mode keeps the line ends
  // exactly as given.
  std::string write(const std::string& text, const std::string& name = "journal.jsonl") {
    const fs::path path = dir_ / name;
    // The stream is a temporary, closed at the end of this statement, so the text is on file
    // before the path is handed to a reader.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // A FIFO with no writer: opening it to read would wait for ever.
  std::string fifo() {
    const std::string path = (dir_ / "fifo").string();
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function returning a string. A second call in one test would fail here, since the name is
    // already taken.
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
  }

  // A file of that size with nothing written: no block of the disc is used.
  std::string sparse(const std::string& name, std::uintmax_t size) {
    const std::string path = write("", name);
    // Growing the file leaves a hole that reads as zeros, so a size just over a limit can be
    // tested without writing the data.
    fs::resize_file(path, size);
    return path;
  }

  // POSIX zone texts count hours west of Greenwich as positive, so EST5 is UTC minus five hours.
  // With no summer name after it, the offset is the same in winter and summer.
  LocalZone zone_{"EST5"};
};

// Builds one journal line ending in a newline. The readings and the mirror fields are pasted in
// unchecked, so a case can pass a quoted text, an overlong list or a missing field. The default
// mirror has four zones and so needs four readings. The blanks matter: one test below moves them
// to reach the other way of reading.
std::string line(const std::string& time, const std::string& readings,
                 const std::string& mirror =
                     "\"diameter_mm\": 200, \"focal_length_mm\": 1200, "
                     "\"conic\": -1, \"zones_mm\": [44, 66, 84, 100]") {
  return "{\"version\": 1, \"time\": \"" + time + "\", " + mirror + ", \"readings_mm\": [" +
         readings + "]}\n";
}

TEST_F(JournalReaderTest, TheSetsOfTheLatestMirrorBySessionOfTheLocalDay) {
  // The line with this mirror stands between lines of the first one, so the test shows that its
  // set is left out of the notebook without a warning. The blank line after it gives no warning
  // either.
  const std::string other =
      "\"diameter_mm\": 150, \"focal_length_mm\": 1200, \"conic\": -1, "
      "\"zones_mm\": [40, 60, 75]";
  const std::string path =
      write(line("2026-12-20T21:30:00Z", "0, 0.52, 1.06, 1.66") +
            line("2026-12-21T02:10:00Z", "0, 0.55, 1.02, 1.7") +  // 21:10 on the 20th, local
            line("2026-12-21T10:00:00Z", "0, 0.3, 0.6", other) + "\n" +
            line("2026-12-23T18:40:05Z", "0, 0.53, 1.05, 1.68"));
  const JournalReading reading = read_journal(path);
  EXPECT_TRUE(reading.warnings.empty());

  const analysis::Mirror& m = reading.notebook.mirror;
  // The name is derived from the line: 1200 / 200 gives f/6.
  EXPECT_EQ(m.name, "200 mm f/6");
  EXPECT_EQ(m.diameter_mm, 200);
  // The journal holds the focal length and the notebook the radius of curvature, twice as long: 2
  // * 1200 = 2400.
  EXPECT_EQ(m.radius_of_curvature_mm, 2400);
  EXPECT_EQ(m.conic, -1);
  EXPECT_EQ(m.zones_mm, (std::vector<double>{44, 66, 84, 100}));
  // The journal line has no field for the tester, the effective radius, the wavelength or the
  // obstruction, so these four are the values the reader fills in.
  EXPECT_EQ(m.tester, analysis::Tester::moving);
  EXPECT_EQ(m.effective_radius, analysis::EffectiveRadius::mean);
  EXPECT_EQ(m.wavelength_nm, 560);
  EXPECT_EQ(m.obstruction_mm, 0);

  const std::vector<analysis::Session>& sessions = reading.notebook.sessions;
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0].name, "2026-12-20");
  // A session takes the date of its first set, in local time: 21:30 UTC less five hours is 16:30.
  EXPECT_EQ(sessions[0].date, "2026-12-20T16:30:00");
  ASSERT_EQ(sessions[0].sets.size(), 2u);
  // 02:10 UTC on the 21st is 21:10 on the 20th here. Grouping by the UTC day would have put this
  // set in a session of its own.
  EXPECT_EQ(sessions[0].sets[1].date, "2026-12-20T21:10:00");
  EXPECT_EQ(sessions[0].sets[1].readings_mm, (std::vector<double>{0, 0.55, 1.02, 1.7}));
  EXPECT_EQ(sessions[1].name, "2026-12-23");
  ASSERT_EQ(sessions[1].sets.size(), 1u);
  EXPECT_EQ(sessions[1].sets[0].date, "2026-12-23T13:40:05");

  // When the other mirror comes last, it is the one read, alone.
  const JournalReading other_last =
      read_journal(write(line("2026-12-20T21:30:00Z", "0, 0.52, 1.06, 1.66") +
                             line("2026-12-21T10:00:00Z", "0, 0.3, 0.6", other),
                         "other.jsonl"));
  // The ratio follows this mirror's own diameter: 1200 / 150 = 8.
  EXPECT_EQ(other_last.notebook.mirror.name, "150 mm f/8");
  ASSERT_EQ(other_last.notebook.sessions.size(), 1u);
  EXPECT_EQ(other_last.notebook.sessions[0].sets.size(), 1u);
}

// A night of testing across local midnight stays one session, named by
// the date of its first set; a set 8 hours or more later starts another.
TEST_F(JournalReaderTest, SetsAcrossMidnightStayOneNight) {
  // The gaps decide the grouping: 30 minutes from 23:50 to 00:20 keeps one session across the date
  // change, while 8 hours 40 minutes from 00:20 to 09:00 starts the next.
  const JournalReading reading =
      read_journal(write(line("2026-12-21T04:50:00Z", "0, 0.52, 1.06, 1.66") +   // 23:50 local
                         line("2026-12-21T05:20:00Z", "0, 0.55, 1.02, 1.7") +    // 00:20
                         line("2026-12-21T14:00:00Z", "0, 0.53, 1.05, 1.68")));  // 09:00
  const std::vector<analysis::Session>& sessions = reading.notebook.sessions;
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0].name, "2026-12-20");
  EXPECT_EQ(sessions[0].sets.size(), 2u);
  EXPECT_EQ(sessions[1].name, "2026-12-21");
  EXPECT_EQ(sessions[1].sets.size(), 1u);
}

// Lines out of time order (journals joined) make the same nights as the
// same lines in order, and a second night of one date is "DATE (2)".
TEST_F(JournalReaderTest, LinesOutOfOrderMakeTheSameNights) {
  // In time order the gaps are 30 minutes, 9 hours 40 minutes and 13 hours, which gives three
  // nights. The last two both start on the 21st, so the later one needs the suffix.
  const std::string first = line("2026-12-21T04:50:00Z", "0, 0.52, 1.06, 1.66");    // 23:50 local
  const std::string second = line("2026-12-21T05:20:00Z", "0, 0.55, 1.02, 1.7");    // 00:20
  const std::string morning = line("2026-12-21T15:00:00Z", "0, 0.53, 1.05, 1.68");  // 10:00
  const std::string evening = line("2026-12-22T04:00:00Z", "0, 0.51, 1.04, 1.67");  // 23:00
  // Reduces a reading to session names with the dates of their sets, so that two journals can be
  // compared with one ==. The readings themselves are not part of the comparison.
  const auto nights = [](const JournalReading& reading) {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (const analysis::Session& session : reading.notebook.sessions) {
      out.push_back({session.name, {}});
      for (const analysis::ReadingSet& set : session.sets) out.back().second.push_back(set.date);
    }
    return out;
  };
  const auto in_order = nights(read_journal(write(first + second + morning + evening)));
  ASSERT_EQ(in_order.size(), 3u);
  EXPECT_EQ(in_order[0].first, "2026-12-20");
  EXPECT_EQ(in_order[0].second.size(), 2u);
  EXPECT_EQ(in_order[1].first, "2026-12-21");
  EXPECT_EQ(in_order[2].first, "2026-12-21 (2)");
  // The evening line comes before the 00:20 line here, so grouping in file order would break the
  // first night apart. The result must equal the sorted one in names, in order and in the sets of
  // each night.
  EXPECT_EQ(nights(read_journal(write(morning + first + evening + second, "joined.jsonl"))),
            in_order);
}

TEST_F(JournalReaderTest, ALineThatCannotBeTakenIsLeftOutWithItsNumber) {
  const std::string good = line("2026-12-23T18:40:05Z", "0, 0.53, 1.05, 1.68");
  // Stops short of the zones, so that a case can add a faulty zone list of its own.
  const std::string mirror = "\"diameter_mm\": 200, \"focal_length_mm\": 1200, \"conic\": -1";
  std::string many_zones;
  std::string many_readings;
  // 101 zones is one over the limit. The radii run from 0.5 to 50.5 mm, increasing and well inside
  // the 100 mm edge, and there are as many readings, so the count is the one thing to refuse.
  for (int i = 1; i <= 101; ++i) {
    many_zones += (i > 1 ? ", " : "") + std::to_string(i * 0.5);
    many_readings += i > 1 ? ", 0" : "0";
  }
  struct Case {
    std::string text;
    std::string field_and_what;
  };
  // Each text should carry a single fault, or the reader could report a different one first. The
  // case of zones out of order, for example, has three zones and three readings, so that the count
  // matches.
  const std::vector<Case> cases = {
      {"{\"version\": 1, \"time\": \"2026-12-23T1", "not a whole JSON object"},
      {"[1, 2]", "not a whole JSON object"},
      {"{\"version\": 2, \"time\": \"2026-12-23T18:40:05Z\"}", "version: unknown version 2"},
      {"{\"time\": \"2026-12-23T18:40:05Z\"}", "version: missing"},
      {line("2026-13-01T00:00:00Z", "0, 0.53, 1.05, 1.68"), "time: expected a time in UTC"},
      {line("2026-12-23 18:40:05", "0, 0.53, 1.05, 1.68"), "time: expected a time in UTC"},
      {line("2026-12-23T18:40:05Z", "0, 0.53, 1.05, 1.68",
            "\"diameter_mm\": \"200\", \"focal_length_mm\": 1200, \"conic\": -1, \"zones_mm\": "
            "[44, 66, 84, 100]"),
       "diameter_mm: expected a number"},
      {line("2026-12-23T18:40:05Z", "0, 0.53, 1.05, 1.68",
            "\"diameter_mm\": 200, \"conic\": -1, \"zones_mm\": [44, 66, 84, 100]"),
       "focal_length_mm: missing"},
      // A number beyond the range of a double does not parse.
      {line("2026-12-23T18:40:05Z", "0, 0.53, 1.05, 1e999"), "not a whole JSON object"},
      {line("2026-12-23T18:40:05Z", "0, \"x\", 1.05, 1.68"), "readings_mm[2]: expected a number"},
      {line("2026-12-23T18:40:05Z", "0, 0.53, 1.05"), "readings_mm: expected 4 readings"},
      {line("2026-12-23T18:40:05Z", "0, 0.53, 1.05", mirror + ", \"zones_mm\": [44, 30, 84]"),
       "zones_mm[2]: the zone radii must increase"},
      {line("2026-12-23T18:40:05Z", "0, 0.53", mirror + ", \"zones_mm\": [44, 101]"),
       "zones_mm[2]: beyond the mirror's edge"},
      {line("2026-12-23T18:40:05Z", "0, 0.53",
            "\"diameter_mm\": 200, \"focal_length_mm\": 1200, \"conic\": 1000, "
            "\"zones_mm\": [44, 100]"),
       "conic: this conic has no surface"},
      {line("2026-12-23T18:40:05Z", many_readings, mirror + ", \"zones_mm\": [" + many_zones + "]"),
       "zones_mm: at most 100 zones, found 101"},
      // Huge values, which would overflow the figures, refused with their bound.
      {line("2026-12-23T18:40:05Z", "0, 1e308, -1e308, 1e308"),
       "readings_mm[2]: at most 10000 mm either way"},
      {line("2026-12-23T18:40:05Z", "0, 0.53",
            "\"diameter_mm\": 1e308, \"focal_length_mm\": 1200, \"conic\": -1, "
            "\"zones_mm\": [44, 100]"),
       "diameter_mm: at most 10000 mm"},
      {line("2026-12-23T18:40:05Z", "0, 0.53",
            "\"diameter_mm\": 200, \"focal_length_mm\": 1e308, \"conic\": -1, "
            "\"zones_mm\": [44, 100]"),
       "focal_length_mm: at most 100000 mm"},
      {line("2026-12-23T18:40:05Z", "0, 0.53",
            "\"diameter_mm\": 200, \"focal_length_mm\": 1200, \"conic\": -1e308, "
            "\"zones_mm\": [44, 100]"),
       "conic: at most 1000 either way"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Cases written by hand lack the newline. Without it the good line that follows would run on
    // into the bad one and be lost with it.
    const std::string text = c.text.ends_with("\n") ? c.text : c.text + "\n";
    const std::string path = write(good + text + good);
    const JournalReading reading = read_journal(path);
    ASSERT_EQ(reading.warnings.size(), 1u);
    EXPECT_EQ(reading.warnings[0].line, 2);
    // A position of 0 means the message starts with the file, the line number and the field. Text
    // after that part is left free.
    EXPECT_EQ(reading.warnings[0].message.find(path + ":2: " + c.field_and_what), 0u)
        << reading.warnings[0].message;
    ASSERT_EQ(reading.notebook.sessions.size(), 1u);
    // Both good lines carry the same time and readings, and both count: a repeated line is kept as
    // a second set, not merged.
    EXPECT_EQ(reading.notebook.sessions[0].sets.size(), 2u);
  }

  // A torn last line, as a crash leaves it, costs only itself.
  const JournalReading torn = read_journal(write(good + good + "{\"version\": 1, \"ti"));
  ASSERT_EQ(torn.warnings.size(), 1u);
  EXPECT_EQ(torn.warnings[0].line, 3);
  EXPECT_EQ(torn.notebook.sessions[0].sets.size(), 2u);
}

// A line as the program writes it is read without the JSON parser: the
// values must be the very doubles the parser gives for the same line
// written otherwise (its blanks moved).
TEST_F(JournalReaderTest, ALineAsWrittenReadsAsAnyJsonOfIt) {
  // The values cover negative zero, exponents in both cases, more digits than a double can hold
  // and the smallest positive double, 5e-324, where a shortcut in converting digits would show.
  // They stay under the 10000 mm limit, so no line is refused.
  const std::vector<std::string> readings = {
      "0, 0.53, 1.05, 1.68",
      "-0, 1e-05, 2.5E+1, 0.1000000000000000055511151231257827",
      "1234.56789012345678, 0.30000000000000004, -1.7, 9999.999999999999",
      "0.000001, 1234.1234567, -0.0, 5e-324",
  };
  for (const std::string& r : readings) {
    SCOPED_TRACE(r);
    const std::string written = line("2026-12-23T18:40:05Z", r);
    std::string spaced = written;
    // The 16 characters replaced are the quoted key, the colon, the blank and the bracket. Only
    // the blank moves, so both files hold the same JSON values.
    spaced.replace(spaced.find("\"readings_mm\": ["), 16, "\"readings_mm\" :[");
    const JournalReading fast = read_journal(write(written, "fast.jsonl"));
    const JournalReading parsed = read_journal(write(spaced, "parsed.jsonl"));
    ASSERT_TRUE(fast.warnings.empty());
    ASSERT_TRUE(parsed.warnings.empty());
    const std::vector<double>& a = fast.notebook.sessions.at(0).sets.at(0).readings_mm;
    const std::vector<double>& b = parsed.notebook.sessions.at(0).sets.at(0).readings_mm;
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      // The bits are compared because == takes -0 and 0 as equal and would hide a lost sign.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(a[i]), std::bit_cast<std::uint64_t>(b[i]))
          << i << ": " << a[i] << " against " << b[i];
    }
  }
}

// Lines out of time order (a clock set back, journals joined) still join
// the session of their own day.
TEST_F(JournalReaderTest, ALineOutOfTimeOrderJoinsItsOwnDay) {
  const JournalReading reading =
      read_journal(write(line("2026-12-20T20:00:00Z", "0, 0.5, 1, 1.6") +
                         line("2026-12-22T20:00:00Z", "0, 0.6, 1, 1.6") +
                         line("2026-12-20T21:00:00Z", "0, 0.7, 1, 1.6")));
  const std::vector<analysis::Session>& sessions = reading.notebook.sessions;
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0].name, "2026-12-20");
  ASSERT_EQ(sessions[0].sets.size(), 2u);
  // 0.7 is in the third line of the file, so this shows that it joined the first session, past the
  // line of the 22nd.
  EXPECT_EQ(sessions[0].sets[1].readings_mm[1], 0.7);
  EXPECT_EQ(sessions[1].name, "2026-12-22");
}

TEST_F(JournalReaderTest, TimesOfAnyFourDigitYear) {
  struct Case {
    const char* utc;
    const char* local;  // five hours behind; empty when the line is left out
  };
  // The dates lie where time arithmetic tends to break: 1600 is a leap year, so five hours before
  // 1 March falls on 29 February, and 2262-04-12 is just beyond what 64-bit nanoseconds counted
  // from 1970 can hold.
  const Case cases[] = {
      {"0026-12-23T20:20:15Z", "0026-12-23T15:20:15"},
      {"1600-03-01T02:00:00Z", "1600-02-29T21:00:00"},
      {"2262-04-12T00:00:00Z", "2262-04-11T19:00:00"},
      {"9999-12-31T23:59:59Z", "9999-12-31T18:59:59"},
      {"0000-01-01T02:00:00Z", ""},  // the year before 0 in local time
  };
  const std::string good = line("2026-12-23T18:40:05Z", "0, 0.53, 1.05, 1.68");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utc);
    const JournalReading reading = read_journal(write(line(c.utc, "0, 0.5, 1, 1.7") + good));
    if (*c.local == '\0') {
      ASSERT_EQ(reading.warnings.size(), 1u);
      EXPECT_NE(reading.warnings[0].message.find(":1: time: "), std::string::npos);
      continue;
    }
    EXPECT_TRUE(reading.warnings.empty());
    ASSERT_EQ(reading.notebook.sessions.size(), 2u);
    // Oldest first: before or after the session of 2026.
    const analysis::Session& session =
        reading.notebook.sessions[std::string(c.local) < "2026" ? 0 : 1];
    EXPECT_EQ(session.sets.at(0).date, c.local);
    EXPECT_EQ(session.name, std::string(c.local).substr(0, 10));
  }
}

TEST_F(JournalReaderTest, ALongJournalReadsAsItsLinesOneAfterTheOther) {
  // Far more lines than the reader takes apart at a time: blank and bad
  // lines among them, and a second mirror in runs that start and end
  // anywhere, must come out as a line by line reading gives them.
  const std::string other =
      "\"diameter_mm\": 150, \"focal_length_mm\": 900, \"conic\": -1, \"zones_mm\": [30, 60, 75]";
  std::string text;
  std::vector<int> bad_lines;
  std::size_t first_mirror_sets = 0;
  std::size_t second_mirror_sets = 0;
  std::vector<std::string> first_mirror_days;
  // Day n after 1 January 2000, so n = 1 gives 2000-01-02. Going through sys_days leaves month
  // lengths and leap years to the calendar types.
  const auto day_of = [](int n) {
    using namespace std::chrono;
    const year_month_day date{sys_days{year{2000} / January / 1} + days{n}};
    char written[16];
    std::snprintf(written, sizeof written, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return std::string(written);
  };
  for (int n = 1; n <= 12000; ++n) {
    const std::string day = day_of(n);
    if (n % 777 == 0) {
      text += "   \n";
    } else if (n % 1000 == 0) {
      // The closing brace is left off, so the line is not a whole JSON object. Its number is kept
      // for comparison with the warnings.
      text += "{\"version\": 1, \"time\": \"" + day + "T23:00:00Z\"\n";
      bad_lines.push_back(n);
    } else if ((n / 300) % 3 == 1) {
      text += line(day + "T23:00:00Z", "0, 0.4, 0.9", other);
      ++second_mirror_sets;
    } else {
      text += line(day + "T23:00:00Z", "0, 0.53, 1.05, 1.68");
      ++first_mirror_sets;
      first_mirror_days.push_back(day);
    }
  }
  const JournalReading reading = read_journal(write(text), 1);
  // The warnings must come in file order with line numbers counted from the start of the file,
  // blank lines included, wherever the reader divides the text.
  ASSERT_EQ(reading.warnings.size(), bad_lines.size());
  for (std::size_t i = 0; i < bad_lines.size(); ++i) {
    EXPECT_EQ(reading.warnings[i].line, bad_lines[i]);
    EXPECT_NE(reading.warnings[i].message.find(":" + std::to_string(bad_lines[i]) + ": "),
              std::string::npos);
  }
  ASSERT_EQ(reading.mirrors.size(), 2u);
  EXPECT_EQ(reading.mirrors[0].sets, first_mirror_sets);
  EXPECT_EQ(reading.mirrors[1].sets, second_mirror_sets);
  // One set a night, the local day (five hours behind) that of its line.
  ASSERT_EQ(reading.notebook.sessions.size(), first_mirror_days.size());
  for (std::size_t i = 0; i < first_mirror_days.size(); ++i) {
    ASSERT_EQ(reading.notebook.sessions[i].name, first_mirror_days[i]);
    // 23:00 UTC is 18:00 local on the same date. Sets are at least 24 hours apart, so no two share
    // a session.
    ASSERT_EQ(reading.notebook.sessions[i].sets.at(0).date, first_mirror_days[i] + "T18:00:00");
  }
  // The list of mirrors counts the same without keeping a set.
  const JournalReading counted = read_journal(write(text), 0, JournalSets::counted);
  EXPECT_TRUE(counted.notebook.sessions.empty());
  ASSERT_EQ(counted.mirrors.size(), 2u);
  EXPECT_EQ(counted.mirrors[0].sets, first_mirror_sets);
  EXPECT_EQ(counted.mirrors[1].last_time, reading.mirrors[1].last_time);
  EXPECT_EQ(counted.warnings.size(), bad_lines.size());
}

TEST_F(JournalReaderTest, NothingToTakeIsAnErrorNamingTheFile) {
  struct Case {
    std::string path;
    std::string message;
  };
  fs::create_directories(dir_ / "folder");
  // The folder must exist before this list is built, and the FIFO and the files are made while it
  // is built. The huge file is one byte over 1 GB. The last two cases differ: one file has no
  // content, the other has lines of which none can be taken.
  for (const Case& c : std::vector<Case>{
           {(dir_ / "missing.jsonl").string(), "cannot be read: No such file or directory"},
           {(dir_ / "folder").string(), "is a folder"},
           {"/dev/zero", "/dev/zero: is a device, not a regular file"},
           {fifo(), "is a pipe, not a regular file"},
           {sparse("huge.jsonl", (std::uintmax_t{1} << 30) + 1),
            "larger than 1 GB, the most a journal may be"},
           {write("", "empty.jsonl"), "the journal is empty"},
           {write("{\"version\": 1\n\nnot json\n", "bad.jsonl"), "no line of the journal"}}) {
    SCOPED_TRACE(c.path);
    try {
      read_journal(c.path);
      // Reached only when read_journal returns normally. An exception of a type other than
      // InputError is not caught here, and the test framework reports it as a failure.
      ADD_FAILURE() << "no error";
    } catch (const InputError& error) {
      EXPECT_EQ(error.file(), c.path);
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST_F(JournalReaderTest, TheNotebookWrittenReadsBackTheSame) {
  // The first two lines fall on one local night and the third on another, so sessions[1] below
  // exists and holds one set.
  Notebook book = read_journal(write(line("2026-12-20T21:30:00Z", "0, 0.52, 1.06, 1.66") +
                                     line("2026-12-21T02:10:00Z", "-0.01, 0.55, 1.02, 1.7") +
                                     line("2026-12-23T18:40:05Z", "1e-05, 0.53, 1.05, 1.68")))
                      .notebook;
  // What a person adds by hand comes back too.
  book.mirror.name = "200 \"Pyrex\" \\ f/6";
  book.sessions[1].name = "after 20 min W";
  book.sessions[1].sets[0].notes = "re-zeroed\ttwice\nthen read";
  book.sessions[1].sets[0].angle_deg = 90;
  book.sessions[1].sets[0].rezeroed = false;

  const std::string path = (dir_ / "mirror.toml").string();
  const std::string text = notebook_toml(book);
  std::ofstream(path) << text;
  // The date is written as a bare TOML local date-time, without quotes or a zone.
  EXPECT_NE(text.find("date = 2026-12-20T16:30:00\n"), std::string::npos) << text;
  EXPECT_NE(text.find("readings = [1e-05, 0.53, 1.05, 1.68]\n"), std::string::npos) << text;

  const Notebook back = read_notebook(path);
  // Numbers are compared exactly, with no tolerance, so the writer must give enough digits for a
  // double to come back unchanged.
  EXPECT_EQ(back.mirror.name, book.mirror.name);
  EXPECT_EQ(back.units, book.units);
  EXPECT_EQ(back.mirror.diameter_mm, book.mirror.diameter_mm);
  EXPECT_EQ(back.mirror.radius_of_curvature_mm, book.mirror.radius_of_curvature_mm);
  EXPECT_EQ(back.mirror.conic, book.mirror.conic);
  EXPECT_EQ(back.mirror.tester, book.mirror.tester);
  EXPECT_EQ(back.mirror.obstruction_mm, book.mirror.obstruction_mm);
  EXPECT_EQ(back.mirror.zones_mm, book.mirror.zones_mm);
  EXPECT_EQ(back.mirror.effective_radius, book.mirror.effective_radius);
  EXPECT_EQ(back.mirror.wavelength_nm, book.mirror.wavelength_nm);
  // The sizes are asserted before the loops, because an index past the end of a shorter vector
  // would be undefined behaviour.
  ASSERT_EQ(back.sessions.size(), book.sessions.size());
  for (std::size_t s = 0; s < book.sessions.size(); ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(back.sessions[s].name, book.sessions[s].name);
    EXPECT_EQ(back.sessions[s].date, book.sessions[s].date);
    ASSERT_EQ(back.sessions[s].sets.size(), book.sessions[s].sets.size());
    for (std::size_t i = 0; i < book.sessions[s].sets.size(); ++i) {
      const analysis::ReadingSet& a = back.sessions[s].sets[i];
      const analysis::ReadingSet& b = book.sessions[s].sets[i];
      EXPECT_EQ(a.date, b.date);
      EXPECT_EQ(a.readings_mm, b.readings_mm);
      EXPECT_EQ(a.notes, b.notes);
      EXPECT_EQ(a.angle_deg, b.angle_deg);
      EXPECT_EQ(a.rezeroed, b.rezeroed);
    }
  }
}

}  // namespace
}  // namespace foucault::notebook

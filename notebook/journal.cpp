// Reading the journal line by line with nlohmann-json: every line checked on
// its own, so that one cut short by a crash costs only itself.
#include "notebook/journal.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "notebook/input_file.h"
#include "notebook/journal_format.h"
#include "notebook/number_text.h"
#include "notebook/sessions.h"
#include "notebook/visible_text.h"
#include "parallel/pool.h"

namespace foucault::notebook {

namespace {

namespace format = journal_format;

// A bound in a message: "10000", where the shortest form would say "1e+04".
std::string whole_text(double bound) { return std::to_string(static_cast<long long>(bound)); }

using nlohmann::json;

// One line's set, as written.
struct JournalSet {
  double diameter_mm = 0;
  double focal_length_mm = 0;
  double conic = 0;
  std::vector<double> zones_mm;
  std::vector<double> readings_mm;
  std::string local_time;     // "2026-12-23T19:40:05", in the user's time zone
  long long utc_seconds = 0;  // the same instant, in seconds since 1970
  bool local_later = false;   // local_time still to be written, from utc_seconds

  bool same_mirror(const JournalSet& other) const {
    return diameter_mm == other.diameter_mm && focal_length_mm == other.focal_length_mm &&
           conic == other.conic && zones_mm == other.zones_mm;
  }
};

// Why a line is left out: the field and what is wrong with it.
struct LineFault {
  std::string field;
  std::string what;
};

// A journal's time: the instant, and the same in local time written the way
// a TOML local date-time is.
struct LocalTime {
  std::string text;
  long long utc_seconds = 0;
};

// "2026-12-23T18:40:05Z" as seconds since 1970; nothing when the text is not
// such a time.
std::optional<long long> utc_seconds_of(std::string_view utc) {
  if (utc.size() != 20 || utc[4] != '-' || utc[7] != '-' || utc[10] != 'T' || utc[13] != ':' ||
      utc[16] != ':' || utc[19] != 'Z') {
    return std::nullopt;
  }
  auto digits = [&](std::size_t at, std::size_t count) -> std::optional<int> {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
      if (utc[i] < '0' || utc[i] > '9') return std::nullopt;
      value = value * 10 + (utc[i] - '0');
    }
    return value;
  };
  const auto year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
  const auto hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  using namespace std::chrono;
  const year_month_day date{std::chrono::year{*year}, std::chrono::month{unsigned(*month)},
                            std::chrono::day{unsigned(*day)}};
  if (!date.ok() || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  const sys_seconds instant = sys_days{date} + hours{*hour} + minutes{*minute} + seconds{*second};
  return static_cast<long long>(instant.time_since_epoch().count());
}

// An instant in local time, written the way a TOML local date-time is;
// nothing when its local year has not four digits.
std::optional<LocalTime> local_time_at(long long seconds) {
  // The seconds go straight into a time_t: through the system clock's
  // nanoseconds, a year before 1678 or after 2261 would overflow.
  const auto t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return std::nullopt;
  // Four-digit years, as a TOML local date-time has them (strftime's %Y
  // writes the year 26 as "26").
  const long local_year = local.tm_year + 1900L;
  if (local_year < 0 || local_year > 9999) return std::nullopt;
  // Written digit by digit: a formatted print of each line's time would
  // cost more than the rest of reading it.
  std::string text = "0000-00-00T00:00:00";
  const auto put = [&](std::size_t at, long value, std::size_t count) {
    for (std::size_t k = count; k-- > 0; value /= 10)
      text[at + k] = static_cast<char>('0' + value % 10);
  };
  put(0, local_year, 4);
  put(5, local.tm_mon + 1, 2);
  put(8, local.tm_mday, 2);
  put(11, local.tm_hour, 2);
  put(14, local.tm_min, 2);
  put(17, local.tm_sec, 2);
  return LocalTime{std::move(text), static_cast<long long>(t)};
}

// "2026-12-23T18:40:05Z" as a local time; nothing when the text is not such a time.
std::optional<LocalTime> local_time_of(std::string_view utc) {
  const std::optional<long long> seconds = utc_seconds_of(utc);
  if (!seconds) return std::nullopt;
  return local_time_at(*seconds);
}

// The instants whose local time is sure to have a four-digit year in any
// time zone (the years 1 to 9998 in UTC): their local time can be written
// later, off the workers, whose calls to the C library's time zone would
// wait on one another.
bool local_year_sure(long long seconds) {
  constexpr long long kYear1 = -62135596800;     // 0001-01-01T00:00:00Z
  constexpr long long kYear9999 = 253370764800;  // 9999-01-01T00:00:00Z
  return seconds >= kYear1 && seconds < kYear9999;
}

class LineReader {
 public:
  explicit LineReader(const json& object) : object_(object) {}

  double number(const char* key) const {
    const json& value = field(key);
    if (!value.is_number()) throw LineFault{key, "expected a number"};
    const double x = value.get<double>();
    if (!std::isfinite(x)) throw LineFault{key, "must be a finite number"};
    return x;
  }

  std::vector<double> numbers(const char* key) const {
    const json& value = field(key);
    if (!value.is_array()) throw LineFault{key, "expected a list of numbers"};
    std::vector<double> list;
    for (std::size_t i = 0; i < value.size(); ++i) {
      const std::string item = std::string(key) + "[" + std::to_string(i + 1) + "]";
      if (!value[i].is_number()) throw LineFault{item, "expected a number"};
      const double x = value[i].get<double>();
      if (!std::isfinite(x)) throw LineFault{item, "must be a finite number"};
      list.push_back(x);
    }
    return list;
  }

  const json& field(const char* key) const {
    const auto found = object_.find(key);
    if (found == object_.end()) throw LineFault{key, "missing"};
    return *found;
  }

 private:
  const json& object_;
};

// A JSON number at the front of `text`, taken off it: the same double the
// JSON parser gives (an integer through its integer, so "-0" is 0), or
// nothing when the text does not start with a number that fits a double.
// A decimal without exponent of at most 15 digits and 22 decimals is its
// digits as a whole number, exact in a double, divided by an exact power of
// ten: one correctly rounded division, the double any correct conversion
// gives (Clinger's fast path). Any other number goes through from_chars.
std::optional<double> take_number(std::string_view& text) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const std::size_t size = text.size();
  std::size_t i = 0;
  std::uint64_t digits = 0;
  int count = 0;
  const auto digit = [&](std::size_t at) {
    return at < size && text[at] >= '0' && text[at] <= '9';
  };
  const auto take_digits = [&] {
    for (; digit(i); ++i, ++count) digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
  };
  const bool negative = i < size && text[i] == '-';
  if (negative) ++i;
  if (!digit(i)) return std::nullopt;
  if (text[i] == '0') {
    ++i;
    ++count;
  } else {
    take_digits();
  }
  bool integer = true;
  int decimals = 0;
  if (i < size && text[i] == '.') {
    integer = false;
    if (!digit(++i)) return std::nullopt;
    const int before = count;
    take_digits();
    decimals = count - before;
  }
  bool simple = count <= 15 && decimals <= 22;
  if (i < size && (text[i] == 'e' || text[i] == 'E')) {
    integer = false;
    simple = false;
    ++i;
    if (i < size && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digit(i)) return std::nullopt;
    while (digit(i)) ++i;
  }
  double value = 0;
  if (simple) {
    value = static_cast<double>(digits) / kPowers[decimals];
    if (negative) value = -value;
  } else {
    const auto [end, error] = std::from_chars(text.data(), text.data() + i, value);
    if (error != std::errc{} || end != text.data() + i || !std::isfinite(value)) {
      return std::nullopt;
    }
  }
  if (integer && value == 0) value = 0;  // the parser's integer 0 has no sign
  text.remove_prefix(i);
  return value;
}

// The literal at the front of `text`, taken off it; its length known when
// compiled, so that the comparison is a few instructions.
template <std::size_t N>
bool take(std::string_view& text, const char (&expected)[N]) {
  constexpr std::size_t length = N - 1;
  if (text.size() < length || std::memcmp(text.data(), expected, length) != 0) return false;
  text.remove_prefix(length);
  return true;
}

// A list of numbers, "[44, 66, 84, 100]", taken off the front of `text`.
bool take_numbers(std::string_view& text, std::vector<double>& list) {
  if (!take(text, "[")) return false;
  if (take(text, "]")) return true;
  for (;;) {
    const std::optional<double> x = take_number(text);
    if (!x) return false;
    list.push_back(*x);
    if (take(text, "]")) return true;
    if (!take(text, ", ")) return false;
  }
}

// A line exactly as the program writes it, read into `set` without building
// a JSON tree: the common case, and ten times quicker. False when the line
// differs in any way (spacing, order, a field more, a value that is not
// finite): the JSON parser then reads it, and says what is wrong. The lists
// of `set` are refilled, so that their room serves line after line.
bool read_written_line(std::string_view text, JournalSet& set) {
  set.zones_mm.clear();
  set.readings_mm.clear();
  if (!take(text, "{\"version\": 1, \"time\": \"") || text.size() < 20) return false;
  const std::optional<long long> seconds = utc_seconds_of(text.substr(0, 20));
  text.remove_prefix(20);
  if (!seconds || !take(text, "\", \"diameter_mm\": ")) return false;
  set.utc_seconds = *seconds;
  set.local_later = local_year_sure(*seconds);
  if (!set.local_later) {
    std::optional<LocalTime> local = local_time_at(*seconds);
    if (!local) return false;
    set.local_time = std::move(local->text);
  }
  std::optional<double> diameter = take_number(text);
  if (!diameter || !take(text, ", \"focal_length_mm\": ")) return false;
  std::optional<double> focal_length = take_number(text);
  if (!focal_length || !take(text, ", \"conic\": ")) return false;
  std::optional<double> conic = take_number(text);
  if (!conic || !take(text, ", \"zones_mm\": ") || !take_numbers(text, set.zones_mm) ||
      !take(text, ", \"readings_mm\": ") || !take_numbers(text, set.readings_mm) || text != "}") {
    return false;
  }
  set.diameter_mm = *diameter;
  set.focal_length_mm = *focal_length;
  set.conic = *conic;
  return true;
}

// Any other line, through the JSON parser, which names what is wrong.
JournalSet read_json_line(std::string_view line) {
  const json object = json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (!object.is_object()) throw LineFault{"", "not a whole JSON object (cut short?)"};
  const LineReader reader(object);

  const json& version = reader.field(format::kVersionKey);
  if (!version.is_number_integer() || version.get<std::int64_t>() != format::kVersion) {
    throw LineFault{format::kVersionKey, "unknown version " + version.dump() +
                                             " (this reader knows " +
                                             std::to_string(format::kVersion) + ")"};
  }
  const json& time = reader.field(format::kTimeKey);
  std::optional<LocalTime> local;
  if (time.is_string()) local = local_time_of(time.get<std::string>());
  if (!local) {
    throw LineFault{format::kTimeKey, "expected a time in UTC such as 2026-12-23T18:40:05Z"};
  }

  JournalSet set;
  set.local_time = local->text;
  set.utc_seconds = local->utc_seconds;
  set.local_later = false;
  set.diameter_mm = reader.number(format::kDiameterKey);
  set.focal_length_mm = reader.number(format::kFocalLengthKey);
  set.conic = reader.number(format::kConicKey);
  set.zones_mm = reader.numbers(format::kZonesKey);
  set.readings_mm = reader.numbers(format::kReadingsKey);
  return set;
}

// The mirror of a line, checked: one the analysis can take.
void check_mirror(const JournalSet& set) {
  if (set.diameter_mm <= 0) throw LineFault{format::kDiameterKey, "must be positive"};
  if (set.focal_length_mm <= 0) throw LineFault{format::kFocalLengthKey, "must be positive"};
  if (set.diameter_mm > kMaxLengthMm) {
    throw LineFault{format::kDiameterKey, "at most " + whole_text(kMaxLengthMm) + " mm"};
  }
  if (std::abs(set.conic) > kMaxConic) {
    throw LineFault{format::kConicKey, "at most " + whole_text(kMaxConic) + " either way"};
  }
  if (set.focal_length_mm > kMaxRadiusOfCurvatureMm / 2) {
    throw LineFault{format::kFocalLengthKey,
                    "at most " + whole_text(kMaxRadiusOfCurvatureMm / 2) + " mm"};
  }
  if (set.zones_mm.empty()) throw LineFault{format::kZonesKey, "needs at least one zone radius"};
  if (set.zones_mm.size() > kMaxZones) {
    throw LineFault{format::kZonesKey, "at most " + std::to_string(kMaxZones) + " zones, found " +
                                           std::to_string(set.zones_mm.size())};
  }
  for (std::size_t i = 0; i < set.zones_mm.size(); ++i) {
    const std::string item = std::string(format::kZonesKey) + "[" + std::to_string(i + 1) + "]";
    if (set.zones_mm[i] <= 0) throw LineFault{item, "a zone radius must be positive"};
    if (i > 0 && set.zones_mm[i] <= set.zones_mm[i - 1]) {
      throw LineFault{item, "the zone radii must increase outwards"};
    }
    if (set.zones_mm[i] > set.diameter_mm / 2) {
      throw LineFault{item, "beyond the mirror's edge (diameter / 2)"};
    }
    if (set.zones_mm[i] - (i > 0 ? set.zones_mm[i - 1] : 0) < 0.1) {
      throw LineFault{item, "a zone narrower than 0.1 mm"};
    }
  }
  analysis::Mirror mirror;
  mirror.radius_of_curvature_mm = 2 * set.focal_length_mm;
  mirror.conic = set.conic;
  mirror.zones_mm = set.zones_mm;
  mirror.diameter_mm = set.diameter_mm;
  if (!analysis::surface_exists(mirror)) {
    throw LineFault{format::kConicKey, "this conic has no surface out to the last zone"};
  }
}

// A line's set into `set`, checked: every value one the analysis can take. The mirror
// of the line before, already checked, is not checked again.
void read_line(std::string_view line, const JournalSet* checked_mirror, JournalSet& set) {
  if (!read_written_line(line, set)) set = read_json_line(line);
  if (checked_mirror == nullptr || !set.same_mirror(*checked_mirror)) check_mirror(set);
  if (set.readings_mm.size() != set.zones_mm.size()) {
    throw LineFault{format::kReadingsKey, "expected " + std::to_string(set.zones_mm.size()) +
                                              " readings, one per zone, found " +
                                              std::to_string(set.readings_mm.size())};
  }
  for (std::size_t i = 0; i < set.readings_mm.size(); ++i) {
    if (std::abs(set.readings_mm[i]) > kMaxLengthMm) {
      throw LineFault{std::string(format::kReadingsKey) + "[" + std::to_string(i + 1) + "]",
                      "at most " + whole_text(kMaxLengthMm) + " mm either way"};
    }
  }
}

// The mirror's name until the user gives one: its diameter and focal ratio.
std::string mirror_name(const JournalSet& set) {
  const double ratio = std::round(set.focal_length_mm / set.diameter_mm * 10) / 10;
  return shortest_text(set.diameter_mm) + " mm f/" + shortest_text(ratio);
}

// The sets of one mirror, grouped into nights as the lines come. Lines come
// in time order, so a set joins the night of the set before it or starts the
// next one, in constant time. A line out of order (a clock set back,
// journals joined) turns the mirror's sets into a list grouped once at the
// end, as a notebook's are.
class MirrorSets {
 public:
  explicit MirrorSets(JournalSet first) : mirror(std::move(first)) {}

  // A set counted and its time kept, the set itself not.
  void count(std::string_view time) {
    ++count_;
    if (std::string_view(last_time_) < time) last_time_ = time;
  }

  void add(analysis::ReadingSet set, long long instant) {
    count(set.date);
    if (!out_of_order_.empty() || (!nights_.empty() && instant < last_instant_)) {
      if (out_of_order_.empty()) list_nights();
      out_of_order_.push_back({std::move(set), std::nullopt, instant});
      return;
    }
    if (nights_.empty() || instant - last_instant_ >= kSessionGapSeconds) {
      // Named by the date of its first set; a second night of that date is "DATE (2)".
      const std::string day = set.date.substr(0, 10);
      same_day_ = day == last_day_ ? same_day_ + 1 : 1;
      last_day_ = day;
      nights_.push_back(
          {same_day_ == 1 ? day : day + " (" + std::to_string(same_day_) + ")", set.date, {}});
    }
    last_instant_ = instant;
    nights_.back().sets.push_back(std::move(set));
  }

  // The sessions, oldest first.
  std::vector<analysis::Session> sessions() && {
    if (out_of_order_.empty()) return std::move(nights_);
    return group_sessions(std::move(out_of_order_));
  }

  std::size_t count() const { return count_; }
  const std::string& last_time() const { return last_time_; }

  JournalSet mirror;  // its first line, for the mirror's values

 private:
  // The nights so far back into one list of sets with their instants.
  void list_nights() {
    for (analysis::Session& night : nights_) {
      for (analysis::ReadingSet& set : night.sets) {
        const std::optional<long long> instant = instant_seconds(set.date);
        out_of_order_.push_back({std::move(set), std::nullopt, instant});
      }
    }
    nights_.clear();
  }

  std::vector<analysis::Session> nights_;
  std::vector<DatedSet> out_of_order_;
  long long last_instant_ = 0;
  std::string last_day_;
  int same_day_ = 0;
  std::size_t count_ = 0;
  std::string last_time_;  // its latest set's, local time
};

// The mirrors met, each with its sets. A journal holds few mirrors, and a
// line is nearly always of the mirror of the line before.
class MirrorBook {
 public:
  MirrorSets& of(const JournalSet& set) {
    if (last_ < mirrors_.size() && mirrors_[last_].mirror.same_mirror(set)) return mirrors_[last_];
    const Key key{set.diameter_mm, set.focal_length_mm, set.conic, set.zones_mm};
    auto [where, added] = index_.try_emplace(key, mirrors_.size());
    if (added) mirrors_.emplace_back(set);
    last_ = where->second;
    return mirrors_[last_];
  }
  MirrorSets& latest() { return mirrors_[last_]; }
  bool empty() const { return mirrors_.empty(); }
  // Every mirror, in the order of its first set: the numbering from 1 that
  // a reader chooses by.
  std::vector<MirrorSets>& all() { return mirrors_; }

 private:
  using Key = std::tuple<double, double, double, std::vector<double>>;
  std::vector<MirrorSets> mirrors_;
  std::map<Key, std::size_t> index_;
  std::size_t last_ = 0;
};

// Lines read at a time, and taken apart by one worker at a time: a block is
// some megabytes, whatever the journal's length.
constexpr std::size_t kBlockLines = 1 << 10;
constexpr std::size_t kStretchLines = 1 << 8;

// One line taken apart: blank, left out and why, or its set. A worker's
// lines keep their room from block to block, so that taking a written line
// apart allocates nothing.
struct ReadLine {
  enum class Kind { blank, fault, set };
  Kind kind = Kind::blank;
  LineFault fault;
  JournalSet set;
};

// `checked`: a mirror already checked, which a line of the same mirror needs
// not be checked against again.
void take_line(const std::string& line, const JournalSet* checked, ReadLine& taken) {
  taken.kind = ReadLine::Kind::blank;
  if (line.find_first_not_of(" \t\r") == std::string::npos) return;
  try {
    read_line(line, checked, taken.set);
    taken.kind = ReadLine::Kind::set;
  } catch (const LineFault& fault) {
    taken.kind = ReadLine::Kind::fault;
    taken.fault = fault;
  }
}

}  // namespace

JournalReading read_journal(const std::string& path, std::size_t mirror_number, JournalSets kept) {
  InputFile in(path, kMaxJournalBytes, "a journal");

  JournalReading reading;
  MirrorBook mirrors;
  int number = 0;
  // The lines are read a block at a time and taken apart on the pool, a
  // stretch of the block on each worker, then added to their mirrors in
  // their order, while the next block is read and taken apart: the
  // sessions, the warnings and their order are those of one line after the
  // other. A worker checks a mirror once for its run of lines of that
  // mirror, as the loop does: the check depends on the mirror alone.
  struct Block {
    std::vector<std::string> lines = std::vector<std::string>(kBlockLines);
    std::vector<ReadLine> taken = std::vector<ReadLine>(kBlockLines);
    std::size_t count = 0;
  };
  Block blocks[2];
  const auto read_block = [&in](Block& block) {
    block.count = 0;
    while (block.count < kBlockLines && in.next_line(block.lines[block.count])) ++block.count;
    const std::size_t stretches = (block.count + kStretchLines - 1) / kStretchLines;
    parallel::parallel_for(stretches, [&block](std::size_t stretch) {
      const JournalSet* checked = nullptr;
      const std::size_t end = std::min(block.count, (stretch + 1) * kStretchLines);
      for (std::size_t i = stretch * kStretchLines; i < end; ++i) {
        take_line(block.lines[i], checked, block.taken[i]);
        if (block.taken[i].kind == ReadLine::Kind::set) checked = &block.taken[i].set;
      }
    });
  };
  const auto add_block = [&](Block& block) {
    for (std::size_t i = 0; i < block.count; ++i) {
      ++number;
      ReadLine& line = block.taken[i];
      if (line.kind == ReadLine::Kind::blank) continue;
      if (line.kind == ReadLine::Kind::fault) {
        std::string message = path + ":" + std::to_string(number) + ": ";
        if (!line.fault.field.empty()) message += line.fault.field + ": ";
        reading.warnings.push_back(
            {number, visible_text(message + line.fault.what + "; the line is left out")});
        continue;
      }
      JournalSet& set = line.set;
      if (set.local_later) {
        // Sure to be written: the year leaves no room for a failure.
        std::optional<LocalTime> local = local_time_at(set.utc_seconds);
        if (local) set.local_time = std::move(local->text);
      }
      MirrorSets& sets = mirrors.of(set);
      if (kept == JournalSets::counted) {
        sets.count(set.local_time);
      } else {
        analysis::ReadingSet reading_set;
        reading_set.date = std::move(set.local_time);
        reading_set.readings_mm = set.readings_mm;
        sets.add(std::move(reading_set), set.utc_seconds);
      }
    }
  };
  read_block(blocks[0]);
  for (std::size_t k = 0; blocks[k % 2].count > 0; ++k) {
    Block& current = blocks[k % 2];
    Block& next = blocks[(k + 1) % 2];
    if (current.count < kBlockLines) {
      add_block(current);
      break;
    }
    parallel::run_together([&] { add_block(current); }, [&] { read_block(next); });
  }
  if (mirrors.empty()) {
    throw InputError(path, number > 0 ? number : 0, 0, "",
                     number > 0 ? "no line of the journal can be taken"
                                : "the journal is empty: no set of readings yet");
  }

  std::vector<MirrorSets>& all = mirrors.all();
  for (const MirrorSets& sets : all) {
    reading.mirrors.push_back({sets.mirror.diameter_mm, sets.mirror.focal_length_mm,
                               sets.mirror.conic, sets.mirror.zones_mm, sets.count(),
                               sets.last_time()});
  }
  if (mirror_number > all.size()) {
    throw NoSuchMirror("the journal has " + std::to_string(all.size()) + " mirror" +
                       (all.size() == 1 ? "" : "s") + ", not " + std::to_string(mirror_number));
  }
  MirrorSets& latest = mirror_number > 0 ? all[mirror_number - 1] : mirrors.latest();
  reading.mirror =
      mirror_number > 0 ? mirror_number : static_cast<std::size_t>(&latest - all.data()) + 1;
  Notebook& notebook = reading.notebook;
  analysis::Mirror& mirror = notebook.mirror;
  mirror.name = mirror_name(latest.mirror);
  mirror.diameter_mm = latest.mirror.diameter_mm;
  mirror.radius_of_curvature_mm = 2 * latest.mirror.focal_length_mm;
  mirror.conic = latest.mirror.conic;
  mirror.tester = analysis::Tester::moving;
  mirror.obstruction_mm = 0;
  mirror.zones_mm = latest.mirror.zones_mm;
  mirror.effective_radius = analysis::EffectiveRadius::mean;
  mirror.wavelength_nm = 560;

  // Nights of testing, as a notebook's unnamed sets: in time order when the
  // lines came in it, then chained in one pass.
  notebook.sessions = std::move(latest).sessions();
  return reading;
}

}  // namespace foucault::notebook

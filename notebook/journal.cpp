// Reading the journal line by line with nlohmann-json: every line checked on
// its own, so that one cut short by a crash costs only itself.
#include "notebook/journal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "notebook/number_text.h"
#include "notebook/sessions.h"

namespace foucault::notebook {

namespace {

using nlohmann::json;

// One line's set, as written.
struct JournalSet {
  double diameter_mm = 0;
  double focal_length_mm = 0;
  double conic = 0;
  std::vector<double> zones_mm;
  std::vector<double> readings_mm;
  std::string local_time;  // "2026-12-23T19:40:05", in the user's time zone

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

// "2026-12-23T18:40:05Z" to the same instant in local time, written the way a
// TOML local date-time is; nothing when the text is not such a time.
std::optional<std::string> local_time_of(const std::string& utc) {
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
  // The seconds go straight into a time_t: through the system clock's
  // nanoseconds, a year before 1678 or after 2261 would overflow.
  const auto t = static_cast<std::time_t>(instant.time_since_epoch().count());
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return std::nullopt;
  // Four-digit years, as a TOML local date-time has them (strftime's %Y
  // writes the year 26 as "26").
  const long local_year = local.tm_year + 1900L;
  if (local_year < 0 || local_year > 9999) return std::nullopt;
  char text[32];
  std::snprintf(text, sizeof text, "%04ld-%02d-%02dT%02d:%02d:%02d", local_year, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return std::string(text);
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

JournalSet read_line(std::string_view line) {
  const json object = json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (!object.is_object()) throw LineFault{"", "not a whole JSON object (cut short?)"};
  const LineReader reader(object);

  const json& version = reader.field("version");
  if (!version.is_number_integer() || version.get<std::int64_t>() != 1) {
    throw LineFault{"version", "unknown version " + version.dump() + " (this reader knows 1)"};
  }
  const json& time = reader.field("time");
  std::optional<std::string> local;
  if (time.is_string()) local = local_time_of(time.get<std::string>());
  if (!local) throw LineFault{"time", "expected a time in UTC such as 2026-12-23T18:40:05Z"};

  JournalSet set;
  set.local_time = *local;
  set.diameter_mm = reader.number("diameter_mm");
  set.focal_length_mm = reader.number("focal_length_mm");
  set.conic = reader.number("conic");
  set.zones_mm = reader.numbers("zones_mm");
  set.readings_mm = reader.numbers("readings_mm");

  if (set.diameter_mm <= 0) throw LineFault{"diameter_mm", "must be positive"};
  if (set.focal_length_mm <= 0) throw LineFault{"focal_length_mm", "must be positive"};
  if (set.zones_mm.empty()) throw LineFault{"zones_mm", "needs at least one zone radius"};
  if (set.zones_mm.size() > kMaxZones) {
    throw LineFault{"zones_mm", "at most " + std::to_string(kMaxZones) + " zones, found " +
                                    std::to_string(set.zones_mm.size())};
  }
  for (std::size_t i = 0; i < set.zones_mm.size(); ++i) {
    const std::string item = "zones_mm[" + std::to_string(i + 1) + "]";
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
  if (set.readings_mm.size() != set.zones_mm.size()) {
    throw LineFault{"readings_mm", "expected " + std::to_string(set.zones_mm.size()) +
                                       " readings, one per zone, found " +
                                       std::to_string(set.readings_mm.size())};
  }
  analysis::Mirror mirror;
  mirror.radius_of_curvature_mm = 2 * set.focal_length_mm;
  mirror.conic = set.conic;
  mirror.zones_mm = set.zones_mm;
  mirror.diameter_mm = set.diameter_mm;
  if (!analysis::surface_exists(mirror)) {
    throw LineFault{"conic", "this conic has no surface out to the last zone"};
  }
  return set;
}

// The mirror's name until the user gives one: its diameter and focal ratio.
std::string mirror_name(const JournalSet& set) {
  const double ratio = std::round(set.focal_length_mm / set.diameter_mm * 10) / 10;
  return shortest_text(set.diameter_mm) + " mm f/" + shortest_text(ratio);
}

}  // namespace

JournalReading read_journal(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    throw InputError(path, 0, 0, "", "is a folder, not a file");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InputError(path, 0, 0, "", std::string("cannot be read: ") + std::strerror(errno));

  JournalReading reading;
  std::vector<JournalSet> sets;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    try {
      sets.push_back(read_line(line));
    } catch (const LineFault& fault) {
      std::string message = path + ":" + std::to_string(number) + ": ";
      if (!fault.field.empty()) message += fault.field + ": ";
      reading.warnings.push_back({number, message + fault.what + "; the line is left out"});
    }
  }
  if (in.bad()) throw InputError(path, 0, 0, "", "cannot be read to its end");
  if (sets.empty()) {
    throw InputError(path, number > 0 ? number : 0, 0, "",
                     number > 0 ? "no line of the journal can be taken"
                                : "the journal is empty: no set of readings yet");
  }

  const JournalSet& latest = sets.back();
  Notebook& notebook = reading.notebook;
  analysis::Mirror& mirror = notebook.mirror;
  mirror.name = mirror_name(latest);
  mirror.diameter_mm = latest.diameter_mm;
  mirror.radius_of_curvature_mm = 2 * latest.focal_length_mm;
  mirror.conic = latest.conic;
  mirror.tester = analysis::Tester::moving;
  mirror.obstruction_mm = 0;
  mirror.zones_mm = latest.zones_mm;
  mirror.effective_radius = analysis::EffectiveRadius::mean;
  mirror.wavelength_nm = 560;

  // Nights of testing, as a notebook's unnamed sets.
  std::vector<DatedSet> dated;
  for (const JournalSet& set : sets) {
    if (!set.same_mirror(latest)) continue;
    analysis::ReadingSet reading_set;
    reading_set.date = set.local_time;
    reading_set.readings_mm = set.readings_mm;
    dated.push_back({std::move(reading_set), std::nullopt});
  }
  notebook.sessions = group_sessions(std::move(dated));
  return reading;
}

}  // namespace foucault::notebook

// Reads a hand-written TOML notebook into the mirror and its sessions, and
// refuses, with the place of the fault, anything the analysis cannot take.
#include "notebook/notebook.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>

// The parser's debug checks include one that a malformed table name reaches
// just before the parser reports it as an error, and an optimised clang build
// turns the same checks into assumptions. Both are left out: what the reader
// relies on is the parser's own error report.
#pragma push_macro("NDEBUG")
#undef NDEBUG
// Defined ahead of the include, because the header supplies its own TOML_ASSERT only when none
// exists. static_assert(true) drops expr unevaluated and still takes the semicolon written after
// each use.
#define TOML_ASSERT(expr) static_assert(true)
#include <toml++/toml.h>
#pragma pop_macro("NDEBUG")

namespace foucault::notebook {

namespace {

// Factor from inches to millimetres: a diameter of 8 in a notebook kept in inches becomes 203.2.
// Only lengths go through it; conic, angle and wavelength do not.
constexpr double kMmPerInch = 25.4;
constexpr std::size_t kMaxZones = 100;

// A line of 0 means the fault has no place in the text, as when the file cannot be opened, and the
// position is left out: "a.toml: cannot be read: ..." against "a.toml:3:5: mirror.conic: missing".
// An empty field is dropped in the same way.
std::string describe(const std::string& file, int line, int column, const std::string& field,
                     const std::string& what) {
  std::string text = file;
  if (line > 0) text += ":" + std::to_string(line) + ":" + std::to_string(column);
  text += ": ";
  if (!field.empty()) text += field + ": ";
  return text + what;
}

// The reader of one file: it knows the file's name for the errors it throws.
class Reader {
 public:
  explicit Reader(std::string path) : path_(std::move(path)) {}

  // The mirror is read before the sets because read_sets takes the units and the number of zones
  // from the notebook that read_mirror has filled. The first fault found throws, so a caller gets
  // either a complete notebook or an InputError.
  Notebook read() {
    toml::table root = parse(load());
    Notebook notebook;
    check_keys(root, "", {"mirror", "set"});
    const toml::table* mirror = root["mirror"].as_table();
    // as_table() gives null both for an absent key and for one of another type. Asking contains()
    // separates them: `mirror = 3` is reported at its value, a missing table at 1:1.
    if (root.contains("mirror") && mirror == nullptr) {
      fail(*root.get("mirror"), "mirror", "expected a [mirror] table");
    }
    if (mirror == nullptr) fail_at(1, 1, "mirror", "missing: the notebook needs a [mirror] table");
    read_mirror(*mirror, notebook);
    read_sets(root, notebook);
    return notebook;
  }

 private:
  // Being noreturn, this and fail() let the callers go on without an else: after a null check that
  // fails, the pointer below it is known to be set.
  [[noreturn]] void fail_at(int line, int column, const std::string& field,
                            const std::string& what) const {
    throw InputError(path_, line, column, field, what);
  }
  [[noreturn]] void fail(const toml::node& node, const std::string& field,
                         const std::string& what) const {
    const toml::source_position& at = node.source().begin;
    fail_at(static_cast<int>(at.line), static_cast<int>(at.column), field, what);
  }

  std::string load() const {
    std::error_code error;
    // Tested first because on Linux a folder can be opened as a stream and gives an error only
    // when read. The error_code overload does not throw; for a missing path it returns false, and
    // the open below reports the reason.
    if (std::filesystem::is_directory(path_, error)) fail_at(0, 0, "", "is a folder, not a file");
    std::ifstream in(path_, std::ios::binary);
    if (!in) fail_at(0, 0, "", std::string("cannot be read: ") + std::strerror(errno));
    std::ostringstream text;
    // An empty file puts the failure flag on `text`, not on `in`, so it is not an error here: it
    // parses to an empty table and read() then reports the missing [mirror].
    text << in.rdbuf();
    if (in.bad()) fail_at(0, 0, "", "cannot be read");
    return std::move(text).str();
  }

  toml::table parse(const std::string& text) const {
    try {
      return toml::parse(text, path_);
    } catch (const toml::parse_error& error) {
      const toml::source_position& at = error.source().begin;
      // describe() leaves out a position whose line is below 1, so both numbers are raised to at
      // least 1 and a syntax error keeps a place in its message.
      fail_at(static_cast<int>(std::max<toml::source_index>(at.line, 1)),
              static_cast<int>(std::max<toml::source_index>(at.column, 1)), "",
              std::string(error.description()));
    }
  }

  // Every key of a table must be one the reader knows: a misspelt optional
  // field would otherwise be left out without a word.
  void check_keys(const toml::table& table, const std::string& prefix,
                  std::initializer_list<std::string_view> known) const {
    // Stops at the first unknown key, in the table's own order, which need not be that of the
    // file. The prefix makes the name complete: a misspelt "angel" in the second set is reported
    // as "set[2].angel", followed by the list of known fields.
    for (auto&& [key, node] : table) {
      if (std::find(known.begin(), known.end(), key.str()) != known.end()) continue;
      std::string list;
      for (std::string_view name : known)
        list.append(list.empty() ? "" : ", ").append(std::string(name));
      const toml::source_position& at = key.source().begin;
      // The key's own position is preferred, with the value's as the fallback. Both tests look at
      // the key's line, so that line and column come from the same source.
      int line = static_cast<int>(at.line > 0 ? at.line : node.source().begin.line);
      int column = static_cast<int>(at.line > 0 ? at.column : node.source().begin.column);
      fail_at(line, column, prefix + std::string(key.str()), "unknown field (known: " + list + ")");
    }
  }

  // A number (integer or float) that is finite.
  double number(const toml::node& node, const std::string& field) const {
    // Integers count as numbers, so `diameter = 200` and `diameter = 200.0` read alike; a quoted
    // "200" is refused.
    std::optional<double> value = node.is_number() ? node.value<double>() : std::nullopt;
    if (!value) fail(node, field, "expected a number, found " + type_name(node));
    // TOML has the floats `inf` and `nan`. They must stop here: a NaN compares false with
    // everything, so it would pass range checks written as refusals, such as `diameter <= 0`.
    if (!std::isfinite(*value)) fail(node, field, "must be a finite number");
    return *value;
  }

  double required_number(const toml::table& table, std::string_view key,
                         const std::string& field) const {
    const toml::node* node = table.get(key);
    // A missing field has no node of its own, so the error points at the table that should hold
    // it.
    if (node == nullptr) fail(table, field, "missing");
    return number(*node, field);
  }

  std::optional<double> optional_number(const toml::table& table, std::string_view key,
                                        const std::string& field) const {
    // Only absence gives an empty result, for the caller to replace with its default. A field that
    // is present with the wrong type still throws.
    const toml::node* node = table.get(key);
    if (node == nullptr) return std::nullopt;
    return number(*node, field);
  }

  std::optional<std::string> optional_string(const toml::table& table, std::string_view key,
                                             const std::string& field) const {
    const toml::node* node = table.get(key);
    if (node == nullptr) return std::nullopt;
    if (!node->is_string())
      fail(*node, field, "expected a text in quotes, found " + type_name(*node));
    return node->as_string()->get();
  }

  // One of the words a field may take.
  template <typename Enum>
  Enum word(const toml::table& table, std::string_view key, const std::string& field,
            std::initializer_list<std::pair<std::string_view, Enum>> words, Enum fallback) const {
    // The fallback stands for an absent field alone. The comparison is exact, so "MM" is refused
    // as a unit where "mm" is taken.
    std::optional<std::string> text = optional_string(table, key, field);
    if (!text) return fallback;
    std::string list;
    for (const auto& [name, value] : words) {
      if (*text == name) return value;
      // The list grows with each word that did not match, so it is complete by the time the loop
      // ends without a return, and reads "mm", "in" with the quotes.
      list += (list.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    }
    // The key is known to exist here, since optional_string returned a text for it.
    fail(*table.get(key), field, "unknown word \"" + *text + "\" (expected " + list + ")");
  }

  std::vector<double> numbers(const toml::table& table, std::string_view key,
                              const std::string& field) const {
    const toml::node* node = table.get(key);
    if (node == nullptr) fail(table, field, "missing");
    const toml::array* array = node->as_array();
    if (array == nullptr)
      fail(*node, field, "expected a list of numbers, found " + type_name(*node));
    std::vector<double> values;
    values.reserve(array->size());
    for (std::size_t i = 0; i < array->size(); ++i) {
      // Places in messages count from 1: the third value of zones is "mirror.zones[3]". An empty
      // list comes back empty; its length is for the caller to judge.
      values.push_back(number(*array->get(i), field + "[" + std::to_string(i + 1) + "]"));
    }
    return values;
  }

  static std::string type_name(const toml::node& node) {
    switch (node.type()) {
      case toml::node_type::table:
        return "a table";
      case toml::node_type::array:
        return "a list";
      case toml::node_type::string:
        return "a text";
      case toml::node_type::integer:
        return "an integer";
      case toml::node_type::floating_point:
        return "a number";
      case toml::node_type::boolean:
        return "true or false";
      case toml::node_type::date:
        return "a date";
      case toml::node_type::time:
        return "a time";
      case toml::node_type::date_time:
        return "a date and time";
      default:
        return "nothing";
    }
  }

  // Values are checked in the units the file uses and converted afterwards, so the comparisons
  // work on the numbers the user wrote. The mirror must arrive with empty lists, because zones and
  // effective radii are appended.
  void read_mirror(const toml::table& table, Notebook& notebook) const {
    check_keys(
        table, "mirror.",
        {"name", "units", "diameter", "radius_of_curvature", "focal_length", "conic", "tester",
         "obstruction", "zones", "effective_radius", "effective_radii", "wavelength_nm"});
    analysis::Mirror& mirror = notebook.mirror;
    notebook.units =
        word(table, "units", "mirror.units", {{"mm", Units::mm}, {"in", Units::in}}, Units::mm);
    const double scale = notebook.units == Units::in ? kMmPerInch : 1.0;

    // Without a name the mirror takes that of the file, less folder and extension:
    // "mirrors/dob8.toml" gives "dob8".
    mirror.name = optional_string(table, "name", "mirror.name")
                      .value_or(std::filesystem::path(path_).stem().string());

    const double diameter = required_number(table, "diameter", "mirror.diameter");
    if (diameter <= 0) fail(*table.get("diameter"), "mirror.diameter", "must be positive");

    const toml::node* radius_node = table.get("radius_of_curvature");
    const toml::node* focal_node = table.get("focal_length");
    double radius = 0;
    // Two values could contradict each other, so giving both is an error even when they agree.
    if (radius_node != nullptr && focal_node != nullptr) {
      fail(*focal_node, "mirror.focal_length",
           "give radius_of_curvature or focal_length, not both");
    } else if (radius_node != nullptr) {
      radius = number(*radius_node, "mirror.radius_of_curvature");
      if (radius <= 0) fail(*radius_node, "mirror.radius_of_curvature", "must be positive");
    } else if (focal_node != nullptr) {
      // The radius of curvature is twice the focal length: 1200 gives 2400. Doubling keeps the
      // sign, so the check below judges the focal length as well.
      radius = 2 * number(*focal_node, "mirror.focal_length");
      if (radius <= 0) fail(*focal_node, "mirror.focal_length", "must be positive");
    } else {
      fail(table, "mirror.radius_of_curvature", "missing (or give focal_length)");
    }

    mirror.conic = required_number(table, "conic", "mirror.conic");
    mirror.tester = word(table, "tester", "mirror.tester",
                         {{"moving", analysis::Tester::moving}, {"fixed", analysis::Tester::fixed}},
                         analysis::Tester::moving);

    const std::vector<double> zones = numbers(table, "zones", "mirror.zones");
    // numbers() has already thrown if zones were absent or not a list, so both dereferences hold.
    // The nodes are kept beside the values for the positions they carry.
    const toml::array& zone_nodes = *table.get("zones")->as_array();
    if (zones.empty()) fail(zone_nodes, "mirror.zones", "needs at least one zone radius");
    // Every draw of the confidence reduces every zone: a list of thousands
    // would keep the report busy for minutes, and no zonal screen has them.
    if (zones.size() > kMaxZones) {
      fail(
          zone_nodes, "mirror.zones",
          "at most " + std::to_string(kMaxZones) + " zones, found " + std::to_string(zones.size()));
    }
    // The radii must rise strictly, so that each zone has some width: 20, 40, 40 fails at
    // zones[3]. The last may lie exactly on the edge, so a diameter of 200 accepts 100 and refuses
    // 100.5. zones.back() is therefore the largest radius, which the obstruction check relies on.
    for (std::size_t i = 0; i < zones.size(); ++i) {
      const std::string field = "mirror.zones[" + std::to_string(i + 1) + "]";
      const toml::node& node = *zone_nodes.get(i);
      if (zones[i] <= 0) fail(node, field, "a zone radius must be positive");
      if (i > 0 && zones[i] <= zones[i - 1]) {
        fail(node, field, "the zone radii must increase outwards");
      }
      if (zones[i] > diameter / 2) fail(node, field, "beyond the mirror's edge (diameter / 2)");
    }

    const std::optional<double> obstruction =
        optional_number(table, "obstruction", "mirror.obstruction");
    // The obstruction is a diameter, hence the halving before it is compared with a zone radius.
    // With a last zone of 90, an obstruction of 178 passes (89) and one of 180 is refused (90).
    // Leaving it out is the same as 0.
    if (obstruction) {
      const toml::node& node = *table.get("obstruction");
      if (*obstruction < 0) fail(node, "mirror.obstruction", "must not be negative");
      // The aperture is the annulus from the obstruction's edge to the last
      // zone; it must keep some width.
      if (*obstruction / 2 >= zones.back()) {
        fail(node, "mirror.obstruction", "as large as the last zone: no aperture is left");
      }
    }

    const toml::node* listed = table.get("effective_radii");
    if (listed != nullptr) {
      if (table.contains("effective_radius")) {
        fail(*listed, "mirror.effective_radii",
             "give effective_radius or effective_radii, not both");
      }
      const std::vector<double> radii = numbers(table, "effective_radii", "mirror.effective_radii");
      // The lengths must agree before the loop, which uses one index for both lists.
      if (radii.size() != zones.size()) {
        fail(*listed, "mirror.effective_radii",
             "expected " + std::to_string(zones.size()) + " radii, one per zone, found " +
                 std::to_string(radii.size()));
      }
      for (std::size_t i = 0; i < radii.size(); ++i) {
        // The first zone starts at the centre, and each later one at the outer radius of the zone
        // before. With zones 40, 60 the second effective radius must lie from 40 to 60, both ends
        // included.
        const double inner = i == 0 ? 0 : zones[i - 1];
        if (radii[i] < inner || radii[i] > zones[i]) {
          fail(*listed->as_array()->get(i), "mirror.effective_radii[" + std::to_string(i + 1) + "]",
               "outside its zone");
        }
        mirror.effective_radii_mm.push_back(radii[i] * scale);
      }
      mirror.effective_radius = analysis::EffectiveRadius::listed;
    } else {
      // The word "listed" is not accepted here: that choice follows only from giving
      // effective_radii.
      mirror.effective_radius = word(table, "effective_radius", "mirror.effective_radius",
                                     {{"mean", analysis::EffectiveRadius::mean},
                                      {"rms", analysis::EffectiveRadius::rms},
                                      {"carlin", analysis::EffectiveRadius::carlin}},
                                     analysis::EffectiveRadius::mean);
    }

    mirror.wavelength_nm =
        optional_number(table, "wavelength_nm", "mirror.wavelength_nm").value_or(560);
    // The default is positive, so failing this test means the field was written and its node
    // exists.
    if (mirror.wavelength_nm <= 0) {
      fail(*table.get("wavelength_nm"), "mirror.wavelength_nm", "must be positive");
    }

    // From here the mirror holds millimetres. In inches, a diameter of 8 and a focal length of 48
    // become 203.2 and, through a radius of 96, 2438.4.
    mirror.diameter_mm = diameter * scale;
    mirror.radius_of_curvature_mm = radius * scale;
    mirror.obstruction_mm = obstruction.value_or(0) * scale;
    for (double zone : zones) mirror.zones_mm.push_back(zone * scale);

    // Comes last because it needs the radius, conic and zones already stored in the mirror. By the
    // condition in the message, a conic of 3 and a last zone of 100 need a radius of at least 200,
    // while a conic of -1 or below cannot fail.
    if (!analysis::surface_exists(mirror)) {
      const toml::node& node = *table.get("conic");
      fail(node, "mirror.conic",
           "this conic has no surface out to the last zone (R^2 < (1 + conic) r^2)");
    }
  }

  static std::string two(unsigned value) {
    char text[8];
    // The remainder limits the text to two digits, which fits the buffer, and the format pads it:
    // 7 gives "07".
    std::snprintf(text, sizeof text, "%02u", value % 100);
    return text;
  }

  static std::string date_text(const toml::date& date) {
    char text[16];
    // Fixed widths make four-digit years sort as text in calendar order, which read_sets relies on
    // when it compares dates.
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", static_cast<unsigned>(date.year),
                  static_cast<unsigned>(date.month) % 100, static_cast<unsigned>(date.day) % 100);
    return text;
  }

  // Turns the three accepted TOML forms into text: "2026-12-20", "2026-12-20T21:30:00", and the
  // latter followed by "Z" or an offset such as "+02:00". A time without a date is refused.
  std::string date_of(const toml::table& table, const std::string& field) const {
    const toml::node* node = table.get("date");
    if (node == nullptr) fail(table, field, "missing");
    if (const toml::value<toml::date>* date = node->as_date()) return date_text(date->get());
    const toml::value<toml::date_time>* stamp = node->as_date_time();
    if (stamp == nullptr) {
      fail(*node, field,
           "expected a TOML date such as 2026-12-20 or 2026-12-20T21:30:00, found " +
               type_name(*node));
    }
    const toml::date_time& value = stamp->get();
    // Fractions of a second are dropped.
    std::string text = date_text(value.date) + "T" + two(value.time.hour) + ":" +
                       two(value.time.minute) + ":" + two(value.time.second);
    if (value.offset) {
      int minutes = value.offset->minutes;
      if (minutes == 0) {
        text += "Z";
      } else {
        // The sign is written first and then removed, because a negative number cast to unsigned
        // would wrap. An offset of -330 minutes becomes "-", then 330 / 60 = 5 and 330 % 60 = 30,
        // so "-05:30".
        text += minutes < 0 ? "-" : "+";
        minutes = std::abs(minutes);
        text += two(static_cast<unsigned>(minutes / 60)) + ":" +
                two(static_cast<unsigned>(minutes % 60));
      }
    }
    return text;
  }

  void read_sets(const toml::table& root, Notebook& notebook) const {
    const toml::node* node = root.get("set");
    if (node == nullptr) {
      fail_at(1, 1, "set", "no reading set: add a [[set]] with the readings of every zone");
    }
    const toml::array* sets = node->as_array();
    // With every element known to be a table, the loop below can dereference as_table() without a
    // check.
    if (sets == nullptr || !sets->is_array_of_tables()) {
      fail(*node, "set", "expected [[set]] tables, one per set of readings");
    }
    if (sets->empty()) fail(*node, "set", "no reading set: add a [[set]] with the readings");

    const double scale = notebook.units == Units::in ? kMmPerInch : 1.0;
    const std::size_t zone_count = notebook.mirror.zones_mm.size();
    // Sessions keyed by name, in the order they first appear.
    std::vector<analysis::Session> sessions;
    // Holds positions rather than pointers, since the vector may move its sessions as it grows.
    std::map<std::string, std::size_t> index;
    for (std::size_t s = 0; s < sets->size(); ++s) {
      const toml::table& table = *sets->get(s)->as_table();
      const std::string prefix = "set[" + std::to_string(s + 1) + "].";
      check_keys(table, prefix, {"date", "session", "angle", "notes", "readings"});
      analysis::ReadingSet set;
      set.date = date_of(table, prefix + "date");
      // Stays empty when not given, which keeps an unknown angle apart from an angle of 0.
      set.angle_deg = optional_number(table, "angle", prefix + "angle");
      set.notes = optional_string(table, "notes", prefix + "notes").value_or("");
      std::vector<double> readings = numbers(table, "readings", prefix + "readings");
      if (readings.size() != zone_count) {
        fail(*table.get("readings"), prefix + "readings",
             "expected " + std::to_string(zone_count) + " readings, one per zone, found " +
                 std::to_string(readings.size()));
      }
      for (double reading : readings) set.readings_mm.push_back(reading * scale);

      std::optional<std::string> named = optional_string(table, "session", prefix + "session");
      if (named && named->empty()) fail(*table.get("session"), prefix + "session", "empty name");
      // An unnamed set falls under the day of its date: "2026-12-20T21:30:00" gives "2026-12-20".
      // Sets written with the same day share a session, as does a set whose given name is that
      // very text.
      const std::string name = named.value_or(set.date.substr(0, 10));
      // sessions.size() is the position a new session is about to take. For a known name the map
      // ignores it and returns the position stored earlier.
      auto [where, added] = index.try_emplace(name, sessions.size());
      if (added) sessions.push_back({name, set.date, {}});
      // Taken after the push_back, which may move the sessions and leave an older reference
      // dangling.
      analysis::Session& session = sessions[where->second];
      // The session carries the smallest date of its sets, compared as text. A bare day comes
      // before the same day with a time, being its prefix.
      session.date = std::min(session.date, set.date);
      // Moved last, because the lines above still read set.date.
      session.sets.push_back(std::move(set));
    }
    // Being stable, the sort leaves sessions with equal dates in the order the file first mentions
    // them.
    std::stable_sort(
        sessions.begin(), sessions.end(),
        [](const analysis::Session& a, const analysis::Session& b) { return a.date < b.date; });
    notebook.sessions = std::move(sessions);
  }

  std::string path_;
};

}  // namespace

// The base class is built first, so describe() reads file and field before the members below move
// from them.
InputError::InputError(std::string file, int line, int column, std::string field,
                       const std::string& what)
    : std::runtime_error(describe(file, line, column, field, what)),
      file_(std::move(file)),
      line_(line),
      column_(column),
      field_(std::move(field)) {}

Notebook read_notebook(const std::string& path) { return Reader(path).read(); }

}  // namespace foucault::notebook

// The typed set made into TOML only from plain numbers and quoted texts, so
// that nothing typed can become another key or table, then read back whole.
#include "report/serve/typed_set.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "notebook/journal.h"
#include "notebook/journal_format.h"
#include "notebook/notebook.h"
#include "report/photos_command.h"
#include "report/serve/guard.h"

namespace foucault::report {

namespace {

// A plain decimal number, its comma taken for a point; nothing when it is
// not one.
std::optional<std::string> plain_number(std::string text) {
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  static const std::regex number(R"([+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?)");
  if (!std::regex_match(text, number)) return std::nullopt;
  // TOML wants digits on both sides of a point.
  std::string out;
  if (text.front() == '+' || text.front() == '-') {
    out += text.front();
    text.erase(0, 1);
  }
  if (text.front() == '.') text.insert(0, "0");
  const std::size_t point = text.find('.');
  if (point != std::string::npos &&
      (point + 1 == text.size() || !std::isdigit(static_cast<unsigned char>(text[point + 1])))) {
    text.insert(point + 1, "0");
  }
  return out + text;
}

// The form's field a reader's message names, from its "set[K].FIELD" part.
std::string field_named(const std::string& message) {
  static const std::regex readings(R"(set\[\d+\]\.readings\[(\d+)\])");
  std::smatch match;
  if (std::regex_search(message, match, readings)) return "zone" + match[1].str();
  for (const char* field : {"date", "session", "angle", "rezeroed"}) {
    if (message.find(std::string("].") + field) != std::string::npos) return field;
  }
  if (message.find("].readings") != std::string::npos) return "zone1";
  return "";
}

// The readings as a TOML or JSON list, or the refusal of the first that is
// not a number.
CheckedSet reading_list(const TypedSet& typed) {
  std::string readings;
  for (std::size_t i = 0; i < typed.zones.size(); ++i) {
    const std::optional<std::string> number = plain_number(typed.zones[i]);
    if (!number) {
      const std::string zone = "zone" + std::to_string(i + 1);
      return {"", zone,
              typed.zones[i].empty() ? "zone " + std::to_string(i + 1) + ": a reading is needed"
                                     : "zone " + std::to_string(i + 1) +
                                           ": expected a number, not \"" + typed.zones[i] + "\""};
    }
    readings += (i ? ", " : "") + *number;
  }
  return {"[" + readings + "]", "", ""};
}

}  // namespace

CheckedSet check_typed_set(const std::string& name, const std::string& text, const TypedSet& typed,
                           const std::string& now) {
  const CheckedSet list = reading_list(typed);
  if (list.table.empty()) return list;
  std::string date = typed.date;
  while (!date.empty() && date.back() == ' ') date.pop_back();
  while (!date.empty() && date.front() == ' ') date.erase(0, 1);
  if (date.empty()) date = now;
  // A time to the minute, as a browser's date and time field gives it.
  static const std::regex to_the_minute(R"(\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2})");
  if (std::regex_match(date, to_the_minute)) date += ":00";
  if (!is_toml_date(date)) {
    return {
        "", "date",
        "date: expected a date such as 2026-12-20 or 2026-12-20T21:30:00, not \"" + date + "\""};
  }
  std::string table = "[[set]]\ndate = " + date + "\n";
  if (!typed.session.empty()) {
    if (typed.session.find_first_of("\r\n") != std::string::npos) {
      return {"", "session", "session: a name on one line"};
    }
    table += "session = " + toml_text(typed.session) + "\n";
  }
  if (!typed.angle.empty()) {
    const std::optional<std::string> angle = plain_number(typed.angle);
    if (!angle)
      return {"", "angle", "angle: expected a number of degrees, not \"" + typed.angle + "\""};
    table += "angle = " + *angle + "\n";
  }
  if (typed.rezeroed) table += "rezeroed = true\n";
  table += "readings = " + list.table + "\n";

  std::string whole = text;
  if (!whole.empty() && whole.back() != '\n') whole += '\n';
  whole += "\n" + table;
  try {
    notebook::read_notebook_text(name, whole);
  } catch (const notebook::InputError& error) {
    std::string field = field_named(error.what());
    // A fault of the TOML itself names only its line and column: the key
    // on that line of the table, and for the readings the one at the column.
    const int first = 1 + static_cast<int>(std::count(whole.begin(), whole.end(), '\n') -
                                           std::count(table.begin(), table.end(), '\n'));
    std::istringstream lines(table);
    std::string line;
    for (int number = first; field.empty() && std::getline(lines, line); ++number) {
      if (number != error.line()) continue;
      const std::string key = line.substr(0, line.find(" = "));
      if (key == "readings") {
        const std::size_t column = std::min<std::size_t>(
            static_cast<std::size_t>(std::max(error.column(), 1)) - 1, line.size());
        field = "zone" + std::to_string(1 + std::count(line.begin(), line.begin() + column, ','));
      } else if (key == "date" || key == "session" || key == "angle" || key == "rezeroed") {
        field = key;
      }
    }
    return {"", field, error.what()};
  }
  return {table, "", ""};
}

CheckedSet check_typed_journal_line(const std::string& name, const std::string& text,
                                    const analysis::Mirror& mirror, const TypedSet& typed,
                                    const std::string& now) {
  const CheckedSet list = reading_list(typed);
  if (list.table.empty()) return list;
  for (const auto& [field, given] : {std::pair{"date", !typed.date.empty()},
                                     {"session", !typed.session.empty()},
                                     {"angle", !typed.angle.empty()},
                                     {"rezeroed", typed.rezeroed}}) {
    if (given) {
      return {"", field,
              std::string(field) +
                  ": the journal keeps the moment each set is typed and groups them by night; "
                  "leave it empty"};
    }
  }
  // The window's line: its fields in its order, the mirror's numbers as
  // the journal gave them, so that the set is of the same mirror.
  namespace format = notebook::journal_format;
  std::string line = "{";
  const auto field = [&line](const char* key, const std::string& value) {
    if (line.size() > 1) line += ", ";
    line += '"';
    line += key;
    line += "\": ";
    line += value;
  };
  field(format::kVersionKey, std::to_string(format::kVersion));
  field(format::kTimeKey, nlohmann::json(now).dump());
  // Numbers in their shortest form, lists with ", ", as the window writes.
  const auto number = [](double value) { return fmt::format("{}", value); };
  std::string zones = "[";
  for (double radius : mirror.zones_mm) zones += (zones.size() > 1 ? ", " : "") + number(radius);
  field(format::kDiameterKey, number(mirror.diameter_mm));
  field(format::kFocalLengthKey, number(mirror.radius_of_curvature_mm / 2));
  field(format::kConicKey, number(mirror.conic));
  field(format::kZonesKey, zones + "]");
  field(format::kReadingsKey, list.table);
  line += "}\n";

  // Read back by the journal's reader, from a copy with the line added.
  std::string whole = text;
  if (!whole.empty() && whole.back() != '\n') whole += '\n';
  const int line_number = 1 + static_cast<int>(std::count(whole.begin(), whole.end(), '\n'));
  whole += line;
  const std::filesystem::path copy =
      std::filesystem::temp_directory_path() / ("foucault-workbench-" + random_secret());
  std::string refusal;
  try {
    {
      std::ofstream out(copy, std::ios::binary);
      out << whole;
      if (!out.flush()) throw std::runtime_error("the journal cannot be copied to check the set");
    }
    const notebook::JournalReading reading = notebook::read_journal(copy.string());
    for (const notebook::JournalWarning& warning : reading.warnings) {
      if (warning.line == line_number) refusal = warning.message;
    }
  } catch (const std::exception& error) {
    refusal = error.what();
  }
  std::error_code ignored;
  std::filesystem::remove(copy, ignored);
  if (refusal.empty()) return {line, "", ""};
  // The copy's name is the journal's in what the user reads.
  const std::string copy_name = copy.string();
  for (std::size_t at = refusal.find(copy_name); at != std::string::npos;
       at = refusal.find(copy_name)) {
    refusal.replace(at, copy_name.size(), name);
  }
  static const std::regex reading(R"(readings_mm\[(\d+)\])");
  std::smatch match;
  const std::string zone =
      std::regex_search(refusal, match, reading) ? "zone" + match[1].str() : "zone1";
  return {"", zone, refusal};
}

}  // namespace foucault::report

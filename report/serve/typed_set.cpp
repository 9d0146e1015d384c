// The typed set made into TOML only from plain numbers and quoted texts, so
// that nothing typed can become another key or table, then read back whole.
#include "report/serve/typed_set.h"

#include <regex>

#include "notebook/notebook.h"
#include "report/photos_command.h"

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

}  // namespace

CheckedSet check_typed_set(const std::string& name, const std::string& text, const TypedSet& typed,
                           const std::string& now) {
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
  std::string date = typed.date;
  while (!date.empty() && date.back() == ' ') date.pop_back();
  while (!date.empty() && date.front() == ' ') date.erase(0, 1);
  if (date.empty()) date = now;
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
  table += "readings = [" + readings + "]\n";

  std::string whole = text;
  if (!whole.empty() && whole.back() != '\n') whole += '\n';
  whole += "\n" + table;
  try {
    notebook::read_notebook_text(name, whole);
  } catch (const notebook::InputError& error) {
    return {"", field_named(error.what()), error.what()};
  }
  return {table, "", ""};
}

}  // namespace foucault::report

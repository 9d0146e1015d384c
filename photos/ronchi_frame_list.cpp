// The Ronchi photographs' list: a header naming the offset's unit and
// whether each row gives its grating's direction, then one row each.
#include "photos/ronchi_frame_list.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "notebook/notebook.h"

namespace foucault::photos {

namespace {

// Accepts text only if the whole of it is one finite number. On false, value may still have been
// overwritten (1.5mm leaves 1.5 in it), so callers must use it only after true.
bool number(const std::string& text, double& value) {
  const auto [stop, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  return !text.empty() && error == std::errc() && stop == text.data() + text.size() &&
         std::isfinite(value);
}

}  // namespace

std::vector<RonchiFrameEntry> parse_ronchi_frame_list(std::string_view text,
                                                      const std::string& list_path) {
  const auto fault = [&](int line, const std::string& what) {
    return PhotoError(list_path + ":" + std::to_string(line) + ": " + what);
  };
  const std::size_t slash = list_path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : list_path.substr(0, slash + 1);
  const std::string expected =
      "expected the header \"file,offset_mm\" or \"file,offset_in\", optionally with "
      "\",axis_deg\"";
  std::vector<RonchiFrameEntry> frames;
  std::vector<std::string> fields;
  double scale = 0;
  // Set by the header to 2 or 3, and then required of every row, so an axis cannot be given for
  // some photographs and left out for others.
  std::size_t columns = 0;
  int line_number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline ends with the text; start then passes the size and the loop
    // stops.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    if (line_number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    if (line.find('\0') != std::string_view::npos) throw fault(line_number, "not a text line");
    if (!split_list_fields(line, fields)) throw fault(line_number, "a quote is not closed");
    // While scale is zero, the first line that is not blank must be the header. Its names are
    // compared exactly, so File or a third column of another name is refused.
    if (scale == 0) {
      const bool axis = fields.size() == 3 && fields[2] == "axis_deg";
      if ((fields.size() != 2 && !axis) || fields[0] != "file") throw fault(line_number, expected);
      if (fields[1] == "offset_mm") {
        scale = 1;
      } else if (fields[1] == "offset_in") {
        scale = notebook::kMmPerInch;
      } else {
        throw fault(line_number, expected);
      }
      columns = fields.size();
      continue;
    }
    // An unquoted comma inside a file name also ends here in a two-column list: a,b.png,0.5 has
    // three fields.
    if (fields.size() != columns) {
      throw fault(line_number, "expected " + std::to_string(columns) + " fields, found " +
                                   std::to_string(fields.size()));
    }
    if (fields[0].empty()) throw fault(line_number, "the file name is empty");
    RonchiFrameEntry entry;
    entry.path = fields[0].front() == '/' ? fields[0] : folder + fields[0];
    // The reading goes straight into the entry in the list's own unit and is converted below only
    // once it is known to be valid. A failure throws, so a half-filled entry never reaches the
    // list.
    if (!number(fields[1], entry.offset_mm)) {
      throw fault(line_number, "the offset \"" + fields[1] + "\" is not a number");
    }
    entry.offset_mm *= scale;
    // Without the third column axis_deg stays empty, which lets the caller tell a direction not
    // given from one of 0 degrees.
    if (columns == 3) {
      double axis = 0;
      // Both ends are allowed: -360 and 360 pass, 360.5 does not. The angle is stored as written,
      // not reduced to one turn.
      if (!number(fields[2], axis) || std::abs(axis) > 360) {
        throw fault(line_number,
                    "axis_deg \"" + fields[2] + "\" is not a number of degrees (-360 to 360)");
      }
      entry.axis_deg = axis;
    }
    entry.line = line_number;
    frames.push_back(std::move(entry));
  }
  if (scale == 0) throw fault(1, "empty: " + expected);
  return frames;
}

std::vector<RonchiFrameEntry> read_ronchi_frame_list(const std::string& path) {
  // Binary mode hands the bytes over unchanged on every system; the carriage returns of a CRLF
  // file are dealt with when the fields are split.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PhotoError(path + ": cannot be read: " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw PhotoError(path + ": cannot be read");
  return parse_ronchi_frame_list(text.str(), path);
}

}  // namespace foucault::photos

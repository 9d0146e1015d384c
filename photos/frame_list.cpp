// The frame list's CSV: a header naming the knife's unit, then one
// photograph and its knife reading per line.
#include "photos/frame_list.h"

#include <charconv>
#include <cmath>

#include "notebook/decimal_comma.h"
#include "notebook/input_file.h"
#include "notebook/notebook.h"
#include "notebook/visible_text.h"

namespace foucault::photos {

namespace {

// Strips blanks and tabs at both ends, but a carriage return only at the back, where a CRLF file
// leaves one once the line is cut at its newline. The result is a view into the caller's text and
// lives no longer than it.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// Splits one line into its fields; false when a quote is left open.
bool split_fields(std::string_view line, std::vector<std::string>& fields) {
  fields.clear();
  std::string field;
  bool quoted = false;
  bool was_quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // A doubled quote inside quotes stands for one quote and both characters are consumed: the
      // line "a, ""b"".png",1.5 with its first field quoted gives the fields a, "b".png and 1.5.
      // The comma inside the quotes does not split.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"' && trimmed(field).empty()) {
      quoted = true;
      was_quoted = true;
      field.clear();
    } else if (was_quoted && (c == ' ' || c == '\t' || c == '\r')) {
      // Blanks after a closing quote belong to no name.
    } else if (c == ',') {
      // A quoted field keeps its inner blanks as written, while a bare one is trimmed.
      fields.push_back(was_quoted ? field : std::string(trimmed(field)));
      field.clear();
      was_quoted = false;
    } else {
      field += c;
    }
  }
  if (quoted) return false;
  // The last field has no comma after it, so it is stored here. A line ending in a comma therefore
  // yields an empty last field, which counts towards the caller's check of the number of fields.
  fields.push_back(was_quoted ? field : std::string(trimmed(field)));
  return true;
}

// Each line made visible on its own, the line breaks kept.
std::string visible_lines(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    // On the last line end is npos, and the huge count that results is cut by substr to what
    // remains.
    out += notebook::visible_text(std::string_view(text).substr(start, end - start));
    if (end == std::string::npos) return out;
    out += '\n';
    start = end + 1;
  }
}

// Keeps the trailing slash so that a name can be appended directly: runs/list.csv gives runs/, and
// list.csv gives an empty string, leaving names relative to the working folder.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::vector<FrameEntry> parse_frame_list(std::string_view text, const std::string& list_path) {
  const auto fault = [&](int line, const std::string& what) {
    return PhotoError(list_path + ":" + std::to_string(line) + ": " + what);
  };
  const std::string folder = folder_of(list_path);
  std::vector<FrameEntry> frames;
  std::vector<std::string> fields;
  // Zero also means that the header is still to come, so both units must set it to something else.
  double scale = 0;  // mm per unit of the knife column, once the header is read
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Counted before any line is skipped, so that messages give the line number an editor shows.
    ++number;
    // A UTF-8 byte order mark would otherwise become part of the first field, which would then not
    // equal "file".
    if (number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    if (trimmed(line).empty()) continue;
    if (line.find('\0') != std::string_view::npos) throw fault(number, "not a text line");
    if (!split_fields(line, fields)) throw fault(number, "a quote is not closed");
    if (scale == 0) {
      if (fields.size() == 2 && fields[0] == "file" && fields[1] == "knife_mm") {
        scale = 1;
      } else if (fields.size() == 2 && fields[0] == "file" && fields[1] == "knife_in") {
        scale = notebook::kMmPerInch;
      } else {
        throw fault(number, "expected the header \"file,knife_mm\" or \"file,knife_in\"");
      }
      continue;
    }
    if (fields.size() != 2) {
      // "-0,42": the reading's decimal comma split it into two fields.
      const bool comma =
          fields.size() == 3 && notebook::has_decimal_comma(fields[1] + "," + fields[2]);
      throw fault(number, "expected a file name and a knife reading, found " +
                              std::to_string(fields.size()) + " fields" +
                              (comma ? std::string("; ") + notebook::kDecimalCommaHint : ""));
    }
    if (fields[0].empty()) throw fault(number, "the file name is empty");
    const std::string& reading = fields[1];
    double value = 0;
    const auto [stop, error] = std::from_chars(reading.data(), reading.data() + reading.size(),
                                               value, std::chars_format::general);
    // from_chars ignores the locale and stops at the first character it cannot use, so 1.5mm is
    // caught by the comparison of stop with the end. It also accepts inf and nan, which isfinite
    // turns away.
    if (reading.empty() || error != std::errc() || stop != reading.data() + reading.size() ||
        !std::isfinite(value)) {
      throw fault(number, "the knife reading \"" + reading + "\" is not a number");
    }
    FrameEntry entry;
    entry.path = fields[0].front() == '/' ? fields[0] : folder + fields[0];
    entry.knife_mm = value * scale;
    entry.line = number;
    frames.push_back(std::move(entry));
  }
  // Reached with no header when the text is empty or holds only blank lines. A header with no rows
  // below it is no fault and returns an empty list.
  if (scale == 0)
    throw fault(1, "empty: expected the header \"file,knife_mm\" or \"file,knife_in\"");
  return frames;
}

// Escaping here, and not where messages are built, covers the file names and fields quoted in them
// whichever parser throws.
PhotoError::PhotoError(const std::string& what) : std::runtime_error(visible_lines(what)) {}

std::vector<FrameEntry> read_frame_list(const std::string& path) {
  std::string text;
  try {
    // The size limit applies while reading, and an InputError is rethrown as a PhotoError so that
    // callers have one type to catch.
    text = notebook::InputFile(path, kMaxFrameListBytes, "a frame list").rest();
  } catch (const notebook::InputError& error) {
    throw PhotoError(error.what());
  }
  return parse_frame_list(text, path);
}

bool split_list_fields(std::string_view line, std::vector<std::string>& fields) {
  return split_fields(line, fields);
}

}  // namespace foucault::photos

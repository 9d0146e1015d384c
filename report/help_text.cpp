// Wrapping the command-line library's help at the terminal's width.
#include "report/help_text.h"

#include <sstream>
#include <vector>

namespace foucault::report {

namespace {

// The column where a line's description starts: after an option's name and
// a run of at least two blanks ("  --seed S    The seed..."), or else after
// the line's own indent.
std::size_t hanging_indent(const std::string& line) {
  const std::size_t indent = line.find_first_not_of(' ');
  if (indent == std::string::npos) return 0;
  const std::size_t gap = line.find("  ", indent);
  if (indent > 0 && gap != std::string::npos) {
    const std::size_t description = line.find_first_not_of(' ', gap);
    if (description != std::string::npos) return description;
  }
  return indent;
}

void wrap_line(const std::string& line, std::size_t columns, std::string& out) {
  if (line.size() <= columns) {
    out += line + "\n";
    return;
  }
  const std::size_t indent = hanging_indent(line);
  // The head (the option's name and the gap, or the indent) stays whole on
  // the first line; the words of the rest are laid out after it.
  std::string current = line.substr(0, indent);
  std::istringstream words(line.substr(indent));
  bool first_word = true;
  for (std::string word; words >> word;) {
    if (!first_word && current.size() + 1 + word.size() > columns) {
      out += current + "\n";
      current = std::string(indent, ' ');
      first_word = true;
    }
    if (!first_word) current += ' ';
    current += word;
    first_word = false;
  }
  out += current + "\n";
}

}  // namespace

std::string wrap_help(const std::string& text, std::size_t columns) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (last) {
      std::string wrapped;
      wrap_line(line, columns, wrapped);
      wrapped.pop_back();  // no newline where the text had none
      out += wrapped;
    } else {
      wrap_line(line, columns, out);
    }
    start = end + 1;
  }
  return out;
}

}  // namespace foucault::report

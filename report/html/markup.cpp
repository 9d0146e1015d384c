// The element tree writer: escaping, numbers and the two syntaxes.
#include "report/html/markup.h"

#include <array>
#include <cassert>
#include <charconv>
#include <cmath>

namespace foucault::report {

namespace {

// Builds a tree of elements in memory and turns it into XML or HTML text. The tree grows through
// attr, text, raw_text and add, which keep strings unescaped. write then starts one output string
// and write_to walks the tree depth first, each node appending its own part in document order.
// Text sits in nodes with an empty name, the mark write_to tests first. Since escaping waits until
// that walk, text that a caller has already escaped would be escaped a second time.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Elements of HTML that never have content or an end tag.
bool is_void_html(std::string_view name) {
  constexpr std::array<std::string_view, 7> kVoid = {"meta", "br",    "hr",  "col",
                                                     "img",  "input", "link"};
  for (std::string_view v : kVoid) {
    if (name == v) return true;
  }
  return false;
}

// The length of the valid UTF-8 sequence at the start of `s`, or 0.
std::size_t utf8_length(std::string_view s) {
  // The cast matters where char is signed: a byte such as 0xC3 would otherwise compare as negative
  // and fail every range below. Callers must pass at least one byte, as byte(0) is read before any
  // size check.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned min_code = 0;
  unsigned code = 0;
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII. For C3 A9
  // the lead gives 3, and the loop makes (3 << 6) | 0x29 = 0xE9, which is above min_code 0x80, so
  // the length is 2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, min_code = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, min_code = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, min_code = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
  if (code < min_code || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  // U+FFFE and U+FFFF are not characters in XML.
  if (code == 0xFFFE || code == 0xFFFF) return 0;
  return length;
}

}  // namespace

// Both marks are valid three-byte UTF-8, so escape() later passes them through unchanged.
std::string isolated(std::string_view user_text) {
  return "\u2068" + std::string(user_text) + "\u2069";
}

std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    // Plain printable ASCII goes over in one piece (a picture's data address
    // is a hundred thousand of them).
    std::size_t plain = 0;
    while (plain < text.size()) {
      const auto u = static_cast<unsigned char>(text[plain]);
      if (u < 0x20 || u >= 0x7F || u == '&' || u == '<' || u == '>' || u == '"' || u == '\'') break;
      ++plain;
    }
    out.append(text.substr(0, plain));
    text.remove_prefix(plain);
    if (text.empty()) break;
    const char c = text.front();
    const auto u = static_cast<unsigned char>(c);
    // A bad byte is consumed alone, so the scan resumes at the very next byte and can pick up a
    // good character there. E2 82 followed by A gives two replacements and then the A.
    std::size_t used = 1;
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        // Tab, line feed and carriage return fall through to utf8_length(), which returns 1 for
        // them, and are copied as they are.
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') {
          out += kReplacement;
        } else if (u == 0x7F) {
          out += kReplacement;
        } else if (const std::size_t n = utf8_length(text); n == 0) {
          out += kReplacement;
        } else {
          out.append(text.substr(0, n));
          used = n;
        }
    }
    text.remove_prefix(used);
  }
  return out;
}

std::string format_number(double value, int decimals) {
  assert(decimals >= 0 && decimals <= 12);
  // NaN and the infinities have no spelling as an SVG coordinate, so they are written as 0.
  if (!std::isfinite(value)) return "0";
  const double scale = std::pow(10.0, decimals);
  // Rounding before printing lets the next line catch a negative zero: -0.001 at 2 decimals rounds
  // to -0, compares equal to 0 and is replaced by plain 0.
  double rounded = std::round(value * scale) / scale;
  if (rounded == 0) rounded = 0;  // no "-0"
  std::array<char, 64> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), rounded,
                                          std::chars_format::fixed, decimals);
  assert(error == std::errc());
  std::string out(buffer.data(), end);
  // The zeros are stripped only behind a decimal point: 12.50 becomes 12.5 and 12.00 becomes 12,
  // while 100 printed with 0 decimals keeps its zeros.
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  return out;
}

Element& Element::attr(std::string_view name, std::string_view value) {
  attributes_.emplace_back(std::string(name), std::string(value));
  return *this;
}

Element& Element::attr(std::string_view name, double value) {
  return attr(name, format_number(value));
}

Element& Element::attr(std::string_view name, int value) {
  return attr(name, std::to_string(value));
}

Element& Element::text(std::string_view content) {
  Element node{""};
  node.text_ = std::string(content);
  children_.push_back(std::move(node));
  return *this;
}

Element& Element::raw_text(std::string_view content) {
  assert(content.find("</") == std::string_view::npos);
  Element node{""};
  node.text_ = std::string(content);
  node.raw_ = true;
  children_.push_back(std::move(node));
  return *this;
}

// An empty name is refused because write_to() would take the child for a text node and drop its
// attributes and children.
Element& Element::add(Element child) {
  assert(!child.name_.empty());
  children_.push_back(std::move(child));
  return children_.back();
}

std::string Element::write(Syntax syntax) const {
  std::string out;
  write_to(out, syntax, false);
  return out;
}

void Element::write_to(std::string& out, Syntax syntax, bool in_svg) const {
  if (name_.empty()) {
    out += raw_ ? text_ : escape(text_);
    return;
  }
  // Once set, the flag goes down to every descendant, so a path deep inside an svg still closes
  // itself in HTML.
  in_svg = in_svg || name_ == "svg";
  out += '<';
  out += name_;
  for (const auto& [key, value] : attributes_) {
    out += ' ';
    out += key;
    out += "=\"";
    out += escape(value);
    out += '"';
  }
  // Void elements are settled before the test for empty ones, or an HTML br would be given an end
  // tag.
  if (syntax == Syntax::html && is_void_html(name_)) {
    assert(children_.empty());
    out += '>';
    return;
  }
  // Empty SVG elements close themselves in both syntaxes (HTML honours "/>"
  // inside inline SVG); an empty HTML element keeps its end tag.
  const bool html_element = syntax == Syntax::html && !in_svg;
  if (children_.empty() && !html_element) {
    out += "/>";
    return;
  }
  out += '>';
  for (const Element& child : children_) child.write_to(out, syntax, in_svg);
  out += "</";
  out += name_;
  out += '>';
}

}  // namespace foucault::report

// A small writer of element trees for the SVG charts, the mask and the HTML
// pages: elements, attributes and text, escaped once, where they are written.
// Nothing else in the outputs builds markup by pasting strings together.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace foucault::report {

// How a tree is written out: as XML (a standalone SVG file), or as HTML,
// where void elements have no end tag and inline SVG keeps its "/>".
enum class Syntax { xml, html };

class Element {
 public:
  explicit Element(std::string name) : name_(std::move(name)) {}

  // Attributes keep their order; a value is escaped when written.
  Element& attr(std::string_view name, std::string_view value);
  // A number in the short form of format_number().
  Element& attr(std::string_view name, double value);
  Element& attr(std::string_view name, int value);

  // Text content, escaped when written.
  Element& text(std::string_view content);
  // Text written as it is: only for the page's own style sheet, which holds
  // no markup ("</" is refused).
  Element& raw_text(std::string_view content);

  // Appends a child and returns it, to be filled in place. The reference
  // holds until the next child is added to this element.
  Element& add(Element child);
  Element& add(std::string name) { return add(Element(std::move(name))); }

  const std::string& name() const { return name_; }
  // The last child element, or null.
  Element* last_child() { return children_.empty() ? nullptr : &children_.back(); }
  std::string write(Syntax syntax) const;

 private:
  void write_to(std::string& out, Syntax syntax, bool in_svg) const;

  std::string name_;  // empty for a text node
  std::vector<std::pair<std::string, std::string>> attributes_;
  std::vector<Element> children_;
  std::string text_;
  bool raw_ = false;
};

// Text made safe for element content and for attribute values: & < > " '
// become references, invalid UTF-8 and the control characters XML forbids
// become U+FFFD, so that a name typed in a notebook can never open markup.
std::string escape(std::string_view text);

// A text of the user's own (a name, a session, a file) isolated from the text
// around it for the bidirectional algorithm, between U+2068 FIRST STRONG
// ISOLATE and U+2069 POP DIRECTIONAL ISOLATE: a right-to-left override that
// it leaves open ends with it and never turns the rest of its line. The
// characters work where an element cannot stand: in a page's title, in an
// attribute, in SVG text.
std::string isolated(std::string_view user_text);

// A coordinate or measure, with at most `decimals` decimals and no trailing
// zeros: 12, 12.5, -0.25 (never "-0").
std::string format_number(double value, int decimals = 2);

}  // namespace foucault::report

// The element writer: escaping of text and attributes, the two syntaxes.
#include <gtest/gtest.h>

#include "report/html/markup.h"

namespace foucault::report {
namespace {

// Pins the writer's output byte for byte, from the escaping of single strings and the shortening
// of numbers up to whole elements. An Element gathers attributes, text and children in the order
// of the calls, and write() then turns the tree into HTML or XML without adding any white space.
TEST(Markup, EscapesWhatCouldOpenMarkup) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Each bad byte becomes its own U+FFFD, so the three bytes of the surrogate give three. Text
  // already escaped is escaped again: escape once only.
  const Case cases[] = {
      {"200 f/6 Pyrex", "200 f/6 Pyrex"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"a & b \"c\" 'd'", "a &amp; b &quot;c&quot; &#39;d&#39;"},
      {"&amp;", "&amp;amp;"},
      {"Diamètre λ/N ≤ 1 😀", "Diamètre λ/N ≤ 1 😀"},
      {"tab\tline\nend", "tab\tline\nend"},
      {std::string("nul\0x", 5), "nul\xEF\xBF\xBDx"},
      {"bell\x07", "bell\xEF\xBF\xBD"},
      {"\xFF\xFE", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // not UTF-8
      {"\xC3", "\xEF\xBF\xBD"},                                  // cut sequence
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong "/"
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(escape(c.in), c.out);
  }
}

TEST(Markup, WritesXmlAndHtml) {
  Element p("p");
  p.attr("title", "x<\"y\">").text("1 < 2");
  p.add("br");
  // add() returns the child and attr() the element itself, so x1 lands on the line, not on the
  // svg.
  Element& svg = p.add("svg");
  svg.attr("width", 12.5).add("line").attr("x1", -0.0001);
  p.add("td");
  // HTML leaves br unclosed and gives the empty td an end tag, but inside svg an empty element
  // closes itself as in XML.
  EXPECT_EQ(p.write(Syntax::html),
            "<p title=\"x&lt;&quot;y&quot;&gt;\">1 &lt; 2<br>"
            "<svg width=\"12.5\"><line x1=\"0\"/></svg><td></td></p>");
  EXPECT_EQ(p.write(Syntax::xml),
            "<p title=\"x&lt;&quot;y&quot;&gt;\">1 &lt; 2<br/>"
            "<svg width=\"12.5\"><line x1=\"0\"/></svg><td/></p>");
}

TEST(Markup, StyleSheetTextStaysRaw) {
  Element style("style");
  // Browsers do not decode entities inside style, so an escaped ">" would break the selector.
  style.raw_text("a > b { color: red }");
  EXPECT_EQ(style.write(Syntax::html), "<style>a > b { color: red }</style>");
}

TEST(Markup, NumbersAreShort) {
  EXPECT_EQ(format_number(12), "12");
  EXPECT_EQ(format_number(12.5), "12.5");
  // 0.125 is exact in binary, a true tie, and it rounds away from zero.
  EXPECT_EQ(format_number(0.125, 2), "0.13");
  EXPECT_EQ(format_number(-0.001), "0");
  EXPECT_EQ(format_number(-3.1), "-3.1");
  EXPECT_EQ(format_number(1e6), "1000000");
}

}  // namespace
}  // namespace foucault::report

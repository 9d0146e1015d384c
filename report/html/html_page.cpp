// The common head and style sheet of the HTML pages.
#include "report/html/html_page.h"

#include <cassert>

namespace foucault::report {

namespace {

// Only the browser's own fonts; nothing is fetched. Charts and tables never
// split across printed pages, and a heading with the lines that open its
// section stays with what follows them.
constexpr std::string_view kBaseStyle = R"(
*{box-sizing:border-box}
body{font-family:system-ui,"DejaVu Sans",sans-serif;color:#222;background:#fff;line-height:1.4;
max-width:190mm;margin:1.5em auto;padding:0 1em}
h1{font-size:1.6em;margin:0 0 .2em}
h2{font-size:1.15em;margin:1.6em 0 .5em;padding-bottom:.15em;border-bottom:1px solid #ccc}
p{margin:.4em 0}
.meta{color:#555}
table{border-collapse:collapse;font-variant-numeric:tabular-nums;margin:.3em 0}
th,td{padding:.2em .5em;border-bottom:1px solid #e2e2e2;text-align:right;vertical-align:top}
td{white-space:nowrap}
td:first-child{white-space:normal}
th{vertical-align:bottom}
.wide{overflow-x:auto}
th{font-weight:600;border-bottom:1px solid #999}
th:first-child,td:first-child{text-align:left}
.pass{color:#1b6e20;font-weight:600}
.fail{color:#b71c1c;font-weight:600}
.note{color:#555;font-size:.9em}
figure{margin:1em 0 1.4em;break-inside:avoid;page-break-inside:avoid}
figcaption{font-weight:600;margin-bottom:.3em}
svg.chart{display:block;width:100%;height:auto}
ul.warnings{padding-left:1.2em}
ul.warnings li{margin:.2em 0}
@page{size:A4;margin:14mm}
@media print{body{max-width:none;margin:0;padding:0;font-size:9.5pt}
h2,h3{break-after:avoid;page-break-after:avoid}
h2+p,h3+p,h2+p+p,h3+p+p{break-after:avoid;page-break-after:avoid;break-inside:avoid;page-break-inside:avoid}
table,figure,tr{break-inside:avoid;page-break-inside:avoid}
#zones{break-before:page;page-break-before:always}}
)";

}  // namespace

// The body has to go in last: body_of() finds it as the last child of the root, so anything a
// caller appends to the html element itself would hide it. Content belongs in the body.
Element html_page(std::string_view lang, std::string_view title, std::string_view extra_style) {
  Element html("html");
  html.attr("lang", lang);
  Element head("head");
  head.add("meta").attr("charset", "utf-8");
  head.add("meta").attr("name", "viewport").attr("content", "width=device-width, initial-scale=1");
  head.add("title").text(title);
  // Raw text, because HTML does not decode entities inside a style element and an escaped quote or
  // ">" would spoil the rules. The extra sheet therefore must not contain a closing style tag. It
  // follows the base sheet, so at equal specificity its rules win.
  head.add("style").raw_text(std::string(kBaseStyle) + std::string(extra_style));
  html.add(std::move(head));
  html.add("body");
  return html;
}

Element& body_of(Element& html) {
  // Returns a reference into the caller's tree, not a copy, so the tree must outlive it. The
  // assert is gone in a build with NDEBUG; passing a tree from html_page() is then up to the
  // caller.
  Element* body = html.last_child();
  assert(body != nullptr && body->name() == "body");
  return *body;
}

std::string html_document(const Element& html) {
  return "<!DOCTYPE html>\n" + html.write(Syntax::html) + "\n";
}

// One flag serves the whole row, so a row that mixes kinds of cell, or whose cells need a class,
// is built by hand, as figure_row() does in the report.
Element table_row(const std::initializer_list<std::string_view>& cells, bool header) {
  Element tr("tr");
  for (std::string_view cell : cells) tr.add(header ? "th" : "td").text(cell);
  return tr;
}

}  // namespace foucault::report

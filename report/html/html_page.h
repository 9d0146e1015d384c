// The skeleton shared by the HTML pages: one self-contained document with its
// style sheet inline, for the screen and for A4 paper.
#pragma once

#include <string>
#include <string_view>

#include "report/html/markup.h"

namespace foucault::report {

// An <html> element with its head (charset, viewport, title, the style sheet
// given, which follows a base sheet) and an empty <body> as its last child.
Element html_page(std::string_view lang, std::string_view title, std::string_view extra_style);

// The body of a page made by html_page().
Element& body_of(Element& html);

// The whole document: doctype and tree.
std::string html_document(const Element& html);

// A table row of cells; `header` makes them <th>.
Element table_row(const std::initializer_list<std::string_view>& cells, bool header = false);

}  // namespace foucault::report

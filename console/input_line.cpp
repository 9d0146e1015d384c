// The line on which every question is typed: row 25, or row 28 under the graph.
#include "console/input_line.h"

#include <string>

namespace foucault {

void clear_input_line(Console& console, LayoutFlag flag) {
  const int row = input_line_row(flag);
  console.locate(row, 1);
  // 79 blanks leave column 80 alone; the end of line never scrolls because
  // both input rows lie above the bottom row of the graphics grid.
  console.print_text(std::string(79, ' '), EndLine::yes);
  console.locate(row, 1);
}

}  // namespace foucault

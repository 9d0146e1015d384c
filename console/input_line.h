// The line on which every question is typed, and the one flag that moves it:
// what the question stages and the graph, which writes its result there,
// share.
#pragma once

#include "console/console.h"

namespace foucault {

// Where the questions are typed: row 25, or row 28 once the graph was shown.
enum class LayoutFlag : int { normal = 0, after_graph = -1 };

inline int input_line_row(LayoutFlag flag) { return flag == LayoutFlag::after_graph ? 28 : 25; }

// Blanks columns 1 to 79 of the input line and puts the cursor at its column 1.
void clear_input_line(Console& console, LayoutFlag flag);

}  // namespace foucault

// A question about one zone, typed on the input line.
#include "entry/input_line.h"

namespace foucault {

float ask_zone_value(Console& console, LayoutFlag flag, std::string_view label, int zone) {
  clear_input_line(console, flag);
  console.print_text(label);
  console.print_number(static_cast<float>(zone));
  console.print_text("= mm. ");
  return console.input_number("", QuestionMark::yes);
}

}  // namespace foucault

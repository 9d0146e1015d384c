// A question about one zone, typed on the input line.
#pragma once

#include <string_view>

#include "console/console.h"
#include "console/input_line.h"

namespace foucault {

// Asks one number for a zone on a blank input line: the label, the zone
// number in free format, "= mm. " and the "? " of the line entry.
float ask_zone_value(Console& console, LayoutFlag flag, std::string_view label, int zone);

}  // namespace foucault

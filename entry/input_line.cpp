// Placeholder until this stage is written.
#include "entry/input_line.h"

namespace foucault {

void clear_input_line(Console&, LayoutFlag) {}

}  // namespace foucault

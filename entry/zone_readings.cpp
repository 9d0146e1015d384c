// Placeholder until this stage is written.
#include "entry/zone_readings.h"

namespace foucault {

void enter_zone_readings(Console& console, ProgramState&) { console.wait_key(); }
void ask_y_scale(Console&, ProgramState&) {}

}  // namespace foucault

// The Foucault reduction: theoretical readings, errors, the common correction,
// slopes, heights and the peak-to-valley as a fraction of the wavelength.
#pragma once

#include "reduction/program_state.h"

namespace foucault {

void compute_reduction(ProgramState& state);

}  // namespace foucault

// Placeholder until this stage is written.
#include "reduction/reduction.h"

namespace foucault {

void compute_reduction(ProgramState&) {}

}  // namespace foucault

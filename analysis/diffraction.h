// The Strehl ratio from the diffraction integral: the light at the centre of
// the star image against that of the perfect mirror, at any aberration.
#pragma once

#include "analysis/surface.h"

namespace foucault::analysis {

// PSF(0) of the wavefront W(rho) = 2 H(rho) waves (the surface's height with
// correction Delta) over the annulus a0 <= rho <= a, uniformly lit:
// |integral of exp(2 pi i W(rho)) rho d rho|^2 over ((a^2 - a0^2) / 2)^2, the
// same integral for the perfect mirror of that obstruction; a is the last
// zone's outer radius, as for every other figure (beyond a zone the surface
// is held at its last slope). NaN when the phase varies so
// fast (thousands of waves) that the integral is not worth the time.
double strehl_diffraction(const Surface& surface, double inner_radius_mm, double outer_radius_mm,
                          double correction_mm);

}  // namespace foucault::analysis

// The page of a run of photographs: the first frame with the disc and the
// zone windows drawn over it, and each zone's contrast against the knife
// with the fitted line and its null, so a user sees what was measured.
#pragma once

#include <string>

#include "report/photo_reading.h"
#include "report/texts.h"

namespace foucault::report {

// The whole document. Knife positions are shown in the notebook's unit.
std::string photos_page(const PhotoReading& reading, Language language, double mm_per_unit,
                        const std::string& unit, const std::string& frames_name);

}  // namespace foucault::report

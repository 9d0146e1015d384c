// The drawing of the title disc, apart from its storing, so that a test can
// look at the screen while the picture is still on it.
#pragma once

#include "console/console.h"

namespace foucault {

// Switches to graphics mode and draws the disc in pixels, with every
// attribute it uses (1 to 13 and 15) set to black. Leaves graphics mode.
void draw_title_disc(Console& console);

}  // namespace foucault

// What the frames themselves show of the mirror and the screen, checked
// against what the reading assumes: the rim of the disc all round, and the
// windows of the screen about its centre. Measured on the brightest value
// of each pixel over some frames, where each window is fully lit at one end
// of the knife's run or the other.
#pragma once

#include <optional>
#include <vector>

#include "optics/image.h"
#include "optics/photometry.h"

namespace foucault::optics {

// The rim seen along rays from the centre, in each ray where a window
// reaches it: the radius where the brightness falls through half its level
// inside the rim, and the width of that fall (10 % to 90 %).
struct RimSeen {
  int rays = 0;          // rays that reach a lit rim
  double radius_px = 0;  // the median half-level radius
  double spread_px = 0;  // between the highest and lowest of the 10-degree sectors' medians
  double width_px = 0;   // the median 10-90 % width of the fall
  double low_sector_deg =
      0;  // where the lowest sector's median lies, from the x axis anticlockwise
};

// Rays every quarter degree from 0.55 to 1.15 of the disc's radius, sampled
// bilinearly half a pixel apart; a ray counts when its level inside the rim
// is at least half the frame's bright level.
RimSeen rim_seen(const Image& brightest, const Disc& disc);

// The screen's windows as the lit pixels between 0.25 and 0.85 of the
// radius: their direction (the principal axis of their second moments,
// degrees anticlockwise from the horizontal, -90 ... 90), how much longer
// they are along it than across (1 for a disc without a screen), and where
// the straight edges of the windows meet, from the centre of the disc,
// along the axis and across it (pixels): the screen's centre.
struct WindowsSeen {
  bool found = false;
  double axis_deg = 0;
  double elongation = 1;
  double centre_along_px = 0;
  double centre_across_px = 0;
};

WindowsSeen windows_seen(const Image& brightest, const Disc& disc, double window_deg);

// The dark gaps across the windows (a screen's bars between its zones), as
// the radii of their middles from the centre (pixels, increasing): on the
// lit pixels' mean brightness in rings half a pixel wide, taken within the
// inner two thirds of the windows' angle about the axis on both sides,
// between 0.1 and 0.97 of the radius. A gap is where the rings fall below
// half the windows' level between rings lit above it; its middle is halfway
// between the two crossings of the half level. Empty when nothing is lit.
std::vector<double> window_gaps_seen(const Image& brightest, const Disc& disc, double axis_deg,
                                     double window_deg);

}  // namespace foucault::optics

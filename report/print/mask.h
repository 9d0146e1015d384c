// The zone mask (a Couder screen) to print at 1:1 and cut from card: the
// mirror's disc, the zone boundaries, a pair of windows for each zone and the
// radii written beside them, as an SVG file measured in millimetres.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "notebook/notebook.h"
#include "report/page_texts.h"

namespace foucault::report {

// How the boundaries are placed: as the program proposes them for D and F
// (whole millimetres), on equal areas, boundary k at (D/2) sqrt(k/N), or as
// a notebook lists them.
enum class MaskLayout { program, equal_area, notebook };

struct MaskRequest {
  double diameter_mm = 0;
  std::optional<double> focal_length_mm;
  std::optional<int> zones;  // the program's advice when not given
  MaskLayout layout = MaskLayout::program;
};

struct Mask {
  double diameter_mm = 0;
  std::optional<double> focal_length_mm;
  std::optional<int> advised_zones;  // the program's advice, with a focal length
  MaskLayout layout = MaskLayout::program;
  std::vector<double> radii_mm;                 // the outer radius of each zone, the last D/2
  notebook::Units units = notebook::Units::mm;  // how its radii and scale bar are written
  // The staggered screen: its windows run from first_inner_mm to the first
  // radius and on between the radii, centred on the other screen's boundaries.
  bool staggered = false;
  double first_inner_mm = 0;
};

// A window's annulus, between the bridges of card left on the boundaries.
struct MaskWindow {
  double inner_mm = 0;
  double outer_mm = 0;
};

// The half-angle of each window about the horizontal diameter, degrees.
inline constexpr double kMaskWindowHalfAngleDeg = 15;

// The boundaries the mask draws, from the centre out: the inner edge of the
// first window, then each zone's outer radius.
std::vector<double> mask_boundaries_mm(const Mask& mask);
// The width of the bridges: a hundredth of the diameter (1.5 mm at least),
// never more than a third of the narrowest zone.
double mask_bridge_mm(const Mask& mask);
// The lettering's sizes in mm: the text's, D/45 from 1.8 to 4.5 mm, and the
// radii's, which stand side by side above the windows and are never taller
// than the room between two boundaries.
struct MaskFonts {
  double text_mm = 0;
  double radii_mm = 0;
};
MaskFonts mask_fonts(const Mask& mask);
// Each zone's window, from the centre out.
std::vector<MaskWindow> mask_windows(const Mask& mask);
// The length of the scale bar: the largest 1, 2 or 5 x 10^k mm not above D/2,
// or in inches 4, 2 or 1 in.
double mask_scale_bar_mm(const Mask& mask);
// A radius as the mask writes it, in the mask's units.
std::string mask_radius_label(const Mask& mask, double radius_mm);

// The second screen whose boundaries lie at the middles of this one's zones,
// (r(i-1) + r(i)) / 2: its windows are centred on this one's boundaries, so
// that the two, read in alternation, halve the gaps between the zones.
Mask staggered_mask(const Mask& mask);

// The mask a request asks for, or the message naming the option at fault
// (the command line exits 2 with it): the diameter 50 to 1000 mm, the focal
// length D to 100 D and needed by the program layout, 2 to 10 zones, as the
// program's own entry takes them.
struct MaskOrError {
  std::optional<Mask> mask;
  std::string error;
};
MaskOrError make_mask(const MaskRequest& request);

// Boundary k of n at (D/2) sqrt(k/n).
std::vector<double> equal_area_radii(double diameter_mm, int zones);
// The program's proposal, the values an empty entry stores.
std::vector<double> program_radii(double diameter_mm, int zones);

// The mask of a notebook: its diameter, its zones' outer radii and its units.
// An error names the notebook's field (diameter 50 to 1000 mm).
MaskOrError mask_from_notebook(const notebook::Notebook& notebook);

// The mask as an SVG document in millimetres; with `second`, that screen
// drawn below the first on the same sheet.
std::string mask_svg(const Mask& mask, const PageTexts& texts, const Mask* second = nullptr);

}  // namespace foucault::report

// The zone mask (a Couder screen) to print at 1:1 and cut from card: the
// mirror's disc, the zone boundaries, a pair of windows for each zone and the
// radii written beside them, as an SVG file measured in millimetres.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/page_texts.h"

namespace foucault::report {

// How the boundaries are placed: as the program proposes them for D and F
// (whole millimetres), or on equal areas, boundary k at (D/2) sqrt(k/N).
enum class MaskLayout { program, equal_area };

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
  std::vector<double> radii_mm;  // the outer radius of each zone, the last D/2
};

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

std::string mask_svg(const Mask& mask, const PageTexts& texts);

}  // namespace foucault::report

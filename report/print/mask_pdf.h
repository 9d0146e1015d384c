// The zone mask as a PDF document at exactly 1:1, on A4 or Letter sheets:
// a mask larger than one sheet is split over as many as it needs, with
// dashed lines and crosses where neighbouring sheets overlap, and a scale
// bar on every sheet to check that the printer kept the scale.
#pragma once

#include <string>
#include <vector>

#include "report/page_texts.h"
#include "report/print/mask.h"

namespace foucault::report {

enum class Paper { a4, letter };

// How a screen of `diameter_mm` lies over the sheets: a grid of tiles, each
// the printable area of a sheet less the footer, neighbours overlapping by
// a fixed strip. A screen that fits one tile across (or down) is centred.
struct MaskTiling {
  double paper_width_mm = 0;
  double paper_height_mm = 0;
  double margin_mm = 0;  // left bare on each side, where printers cannot print
  double tile_width_mm = 0;
  double tile_height_mm = 0;
  double overlap_mm = 0;
  int columns = 1;
  int rows = 1;
  // Where the mask's (0, 0) lies in the first tile, from its top left.
  double offset_x_mm = 0;
  double offset_y_mm = 0;
  // The step from one tile to the next, in the mask's coordinates.
  double step_x_mm() const { return tile_width_mm - overlap_mm; }
  double step_y_mm() const { return tile_height_mm - overlap_mm; }
};

MaskTiling mask_tiling(double diameter_mm, Paper paper);

// The PDF of the screens given, one after the other, each over the sheets it
// needs; or an empty string and the reason in `error`.
std::string mask_pdf(const std::vector<Mask>& screens, const PageTexts& texts, Paper paper,
                     std::string& error);

}  // namespace foucault::report

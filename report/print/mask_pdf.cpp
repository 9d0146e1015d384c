// The mask drawn with cairo's PDF surface. Cairo works in points; the
// drawing is scaled once to millimetres, so every length below is the one
// printed. Shapes and sizes follow the SVG mask: the same windows, bridges,
// labels and caption from mask.h.
#include "report/print/mask_pdf.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "report/figuring_texts.h"
#include "report/html/axis.h"
#include "report/html/markup.h"
#include "report/print/cairo_library.h"

namespace foucault::report {

namespace {

// Draws every screen whole on each of its sheets and lets a clip rectangle cut out that sheet's
// tile, so neighbouring sheets show the same geometry shifted by one step. mask_pdf gets the grid
// from mask_tiling, counts the pages, then for each tile clips, translates, draws the screen and
// its overlap marks in the mask's coordinates, restores, and draws the footer in the sheet's
// coordinates. The helpers share one cairo context, whose colour, dash, line width and font carry
// over from one call to the next, so the order of the drawing calls matters. The PDF bytes arrive
// through append in one string, which is complete only once the surface is finished.
constexpr double kPointsPerMm = 72 / 25.4;
constexpr double kMarginMm = 10;
// Taken off the height of every tile. draw_footer puts its bar 6 mm into this strip and its last
// line of text 10 mm lower, just on the bottom margin.
constexpr double kFooterMm = 16;
// The dashed line runs down the middle, leaving 6 mm of shared drawing on either side. The arms of
// the crosses reach 2.5 mm, so both sheets show them whole across the strip.
constexpr double kOverlapMm = 12;
constexpr double kCrossSpacingMm = 40;
constexpr double kHalfAngleDeg = kMaskWindowHalfAngleDeg;

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// Cairo hands over the file piece by piece. The closure is the string in mask_pdf, which has to
// outlive the surface; the length is passed on because PDF data may hold zero bytes.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void grey(const CairoLibrary& lib, cairo_t* cr, double level) {
  lib.cairo_set_source_rgb(cr, level, level, level);
}

// Text centred on x, its baseline at y.
void centred_text(const CairoLibrary& lib, cairo_t* cr, double x, double y,
                  const std::string& text) {
  cairo_text_extents_t extents;
  // The extents depend on the font size in force, so callers set the size first. Half the advance
  // is taken off x, which centres the text by the space it occupies.
  lib.cairo_text_extents(cr, text.c_str(), &extents);
  lib.cairo_move_to(cr, x - extents.x_advance / 2, y);
  lib.cairo_show_text(cr, text.c_str());
}

// A window between radii inner and outer, centred on the direction toward
// (0 to the right, 180 to the left), y down as on the sheet.
void window_path(const CairoLibrary& lib, cairo_t* cr, double c, double inner, double outer,
                 double toward_deg) {
  // Cairo's angles grow from the x axis toward the y axis, so with y down they run clockwise on
  // the sheet.
  const double a0 = radians(toward_deg - kHalfAngleDeg);
  const double a1 = radians(toward_deg + kHalfAngleDeg);
  // Without a new sub-path, cairo would join the end of the previous window to the start of this
  // arc with a straight line, since draw_screen puts both windows in one path.
  lib.cairo_new_sub_path(cr);
  lib.cairo_arc(cr, c, c, outer, a0, a1);
  // The inner arc runs back from a1 to a0, so the outline goes round the window once without
  // crossing itself. With an inner radius of zero there is no arc to draw and the window becomes a
  // wedge ending at the centre.
  if (inner > 0) {
    lib.cairo_arc_negative(cr, c, c, inner, a1, a0);
  } else {
    lib.cairo_line_to(cr, c, c);
  }
  lib.cairo_close_path(cr);
}

// One screen in its own coordinates, the disc from (0, 0) to (D, D).
void draw_screen(const CairoLibrary& lib, cairo_t* cr, const Mask& mask, const PageTexts& t) {
  const double size = mask.diameter_mm;
  const double c = size / 2;
  const bool inches = mask.units == notebook::Units::in;
  const FiguringTexts& f = figuring_texts(t.lang);
  const double bridge = mask_bridge_mm(mask);
  const std::vector<double> bounds = mask_boundaries_mm(mask);
  const MaskFonts fonts = mask_fonts(mask);
  const double font = fonts.text_mm;
  const double label_font = fonts.radii_mm;
  lib.cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

  // The disc: its outline's outer edge on the mirror's diameter.
  lib.cairo_new_path(cr);
  lib.cairo_arc(cr, c, c, c - 0.2, 0, 2 * std::numbers::pi);
  grey(lib, cr, 1);
  // The path is kept so that the stroke below follows the same circle.
  lib.cairo_fill_preserve(cr);
  grey(lib, cr, 0);
  // Half the line's width falls outside its path, hence the 0.2 mm taken off the radius: a 200 mm
  // disc is drawn at 99.8 mm and its outline ends at 100 mm.
  lib.cairo_set_line_width(cr, 0.4);
  lib.cairo_stroke(cr);

  const double dashes[] = {1.2, 0.8};
  lib.cairo_set_dash(cr, dashes, 2, 0);
  grey(lib, cr, 0x88 / 255.0);
  lib.cairo_set_line_width(cr, 0.2);
  for (double r : bounds) {
    // A boundary at the centre has no circle, and one at the rim would put dashes over the
    // outline.
    if (r <= 0 || r >= c) continue;
    lib.cairo_new_path(cr);
    lib.cairo_arc(cr, c, c, r, 0, 2 * std::numbers::pi);
    lib.cairo_stroke(cr);
  }
  // The dash would otherwise carry over to the window outlines and the centre cross.
  lib.cairo_set_dash(cr, nullptr, 0, 0);

  const std::vector<MaskWindow> windows = mask_windows(mask);
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const double inner = windows[i].inner_mm;
    const double outer = windows[i].outer_mm;
    lib.cairo_new_path(cr);
    for (double toward : {0.0, 180.0}) window_path(lib, cr, c, inner, outer, toward);
    grey(lib, cr, 0xc8 / 255.0);
    lib.cairo_fill_preserve(cr);
    grey(lib, cr, 0);
    lib.cairo_set_line_width(cr, 0.3);
    lib.cairo_stroke(cr);
    // Narrow windows get smaller numbers: one 5 mm wide allows at most 3 mm. The number goes in
    // the right-hand window only, its baseline lowered by about half a digit's height to centre
    // it.
    const double number_font = std::min(font, (outer - inner) * 0.6);
    lib.cairo_set_font_size(cr, number_font);
    centred_text(lib, cr, c + (inner + outer) / 2, c + number_font * 0.35, std::to_string(i + 1));
  }

  lib.cairo_set_font_size(cr, label_font);
  const double a = radians(kHalfAngleDeg);
  for (double r : bounds) {
    // Unlike the circles above, the rim keeps its label here.
    if (r <= 0) continue;
    // The label starts 1 mm above the window's upper right corner for this radius. The limit keeps
    // labels near the rim from passing the disc's right-hand edge.
    const double x = std::min(c + r * std::cos(a), size - label_font / 2);
    const double y = c - r * std::sin(a) - 1;
    lib.cairo_save(cr);
    lib.cairo_translate(cr, x, y);
    // A quarter turn back makes the text run up the sheet. The small move along the turned y axis
    // then shifts it to the right, which centres its height on x.
    lib.cairo_rotate(cr, -std::numbers::pi / 2);
    lib.cairo_move_to(cr, 0, label_font * 0.35);
    lib.cairo_show_text(cr, mask_radius_label(mask, r).c_str());
    lib.cairo_restore(cr);
  }

  // The centre cross has arms no longer than the bridge is wide: a 1 mm bridge gives 1 mm arms, a
  // 5 mm one gives 3 mm.
  const double arm = std::min(3.0, bridge);
  lib.cairo_new_path(cr);
  lib.cairo_move_to(cr, c - arm, c);
  lib.cairo_line_to(cr, c + arm, c);
  lib.cairo_move_to(cr, c, c - arm);
  lib.cairo_line_to(cr, c, c + arm);
  lib.cairo_set_line_width(cr, 0.25);
  lib.cairo_stroke(cr);

  // Staggering is tested first and outranks the layout, and equal area is what remains when
  // nothing else matches.
  const std::string layout(mask.staggered                        ? f.mask_layout_staggered
                           : mask.layout == MaskLayout::program  ? t.mask_layout_program
                           : mask.layout == MaskLayout::notebook ? f.mask_layout_notebook
                                                                 : t.mask_layout_equal_area);
  std::vector<std::string> lines = {
      inches ? fill(f.mask_heading_inches, {format_fixed(size / notebook::kMmPerInch, 2)})
             : fill(t.mask_heading, {format_number(size, 1)}),
      fill(t.mask_zones, {std::to_string(mask.radii_mm.size()), layout})};
  // The line needs both values. Focal length over diameter is the focal ratio: 1200 mm over 200 mm
  // gives 6.
  if (mask.focal_length_mm && mask.advised_zones) {
    lines.push_back(fill(t.mask_advised, {format_number(*mask.focal_length_mm / size, 2),
                                          std::to_string(*mask.advised_zones)}));
  }
  lines.emplace_back(inches ? f.mask_cut_inches : t.mask_cut);
  // Set before the lines are measured, because the radius labels left their own size in force.
  lib.cairo_set_font_size(cr, font);
  double y = c + c * 0.36;
  const double leading = font * 1.35;
  // A card-white ground under the texts, so that the boundaries do not run
  // through them.
  double widest = 0;
  for (const std::string& line : lines) {
    cairo_text_extents_t extents;
    lib.cairo_text_extents(cr, line.c_str(), &extents);
    widest = std::max(widest, extents.x_advance);
  }
  // Half a font size of white is left on each side of the widest line, but the ground never
  // exceeds 80% of the diameter.
  const double ground = std::min(size * 0.8, widest + font);
  lib.cairo_rectangle(cr, c - ground / 2, y - font * 1.1, ground,
                      leading * (static_cast<double>(lines.size()) + 0.6));
  grey(lib, cr, 1);
  lib.cairo_fill(cr);
  grey(lib, cr, 0);
  for (const std::string& line : lines) {
    centred_text(lib, cr, c, y, line);
    y += leading;
  }
  // The loop has already moved y one line past the last text, so the bar lies 1.2 lines below that
  // baseline.
  y += leading * 0.2;
  const double bar = mask_scale_bar_mm(mask);
  lib.cairo_new_path(cr);
  lib.cairo_move_to(cr, c - bar / 2, y);
  lib.cairo_line_to(cr, c + bar / 2, y);
  lib.cairo_set_line_width(cr, 0.5);
  lib.cairo_stroke(cr);
}

// The dashed line in the middle of each strip that two sheets share, and
// crosses along it, in the mask's coordinates: both sheets print them at
// the same place on the mask.
void draw_overlaps(const CairoLibrary& lib, cairo_t* cr, const MaskTiling& tiling, double size) {
  const double dashes[] = {3, 2};
  lib.cairo_set_line_width(cr, 0.3);
  grey(lib, cr, 0);
  const auto cross = [&](double x, double y) {
    // Crosses are solid, and this leaves the dash off, so each cut line has to set it again before
    // it is drawn.
    lib.cairo_set_dash(cr, nullptr, 0, 0);
    lib.cairo_new_path(cr);
    lib.cairo_move_to(cr, x - 2.5, y);
    lib.cairo_line_to(cr, x + 2.5, y);
    lib.cairo_move_to(cr, x, y - 2.5);
    lib.cairo_line_to(cr, x, y + 2.5);
    lib.cairo_stroke(cr);
  };
  for (int k = 1; k < tiling.columns; ++k) {
    // Tile k starts at k steps and the one before it ends one overlap later. On A4 the tile is 190
    // mm and the step 178 mm, so the first strip runs from 178 to 190 and its line lies at 184. A
    // single column has no strip and the loop does not run.
    const double x = k * tiling.step_x_mm() + tiling.overlap_mm / 2;
    lib.cairo_set_dash(cr, dashes, 2, 0);
    lib.cairo_new_path(cr);
    lib.cairo_move_to(cr, x, 0);
    lib.cairo_line_to(cr, x, size);
    lib.cairo_stroke(cr);
    // Crosses fall at 20, 60, 100 mm and so on, counted from the mask's own edge and not the
    // sheet's, so they coincide on both sheets.
    for (double y = kCrossSpacingMm / 2; y < size; y += kCrossSpacingMm) cross(x, y);
  }
  for (int k = 1; k < tiling.rows; ++k) {
    const double y = k * tiling.step_y_mm() + tiling.overlap_mm / 2;
    lib.cairo_set_dash(cr, dashes, 2, 0);
    lib.cairo_new_path(cr);
    lib.cairo_move_to(cr, 0, y);
    lib.cairo_line_to(cr, size, y);
    lib.cairo_stroke(cr);
    for (double x = kCrossSpacingMm / 2; x < size; x += kCrossSpacingMm) cross(x, y);
  }
  lib.cairo_set_dash(cr, nullptr, 0, 0);
}

// The footer of a sheet: the scale bar, what it measures, and which sheet it is.
void draw_footer(const CairoLibrary& lib, cairo_t* cr, const MaskTiling& tiling, const Mask& mask,
                 const PageTexts& t, const std::string& page_line, bool tiled) {
  const FiguringTexts& f = figuring_texts(t.lang);
  const bool inches = mask.units == notebook::Units::in;
  const double bar = inches ? 4 * notebook::kMmPerInch : 100;
  const double x = tiling.margin_mm;
  // Six millimetres below the tile: on A4 the tile ends at 271 mm and the bar lies at 277 mm.
  const double y = tiling.paper_height_mm - tiling.margin_mm - kFooterMm + 6;
  grey(lib, cr, 0);
  lib.cairo_new_path(cr);
  lib.cairo_move_to(cr, x, y);
  lib.cairo_line_to(cr, x + bar, y);
  lib.cairo_set_line_width(cr, 0.5);
  lib.cairo_stroke(cr);
  for (double tick : {x, x + bar}) {
    lib.cairo_new_path(cr);
    lib.cairo_move_to(cr, tick, y - 2);
    lib.cairo_line_to(cr, tick, y + 2);
    lib.cairo_set_line_width(cr, 0.2);
    lib.cairo_stroke(cr);
  }
  // The font chosen in draw_screen was dropped by the restore before this call, so face and size
  // are set afresh.
  lib.cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  lib.cairo_set_font_size(cr, 3);
  const std::string scale = inches ? fill(f.mask_scale_inches, {"4"}) : fill(t.mask_scale, {"100"});
  lib.cairo_move_to(cr, x + bar + 4, y + 1);
  lib.cairo_show_text(cr, scale.c_str());
  lib.cairo_move_to(cr, x, y + 6);
  lib.cairo_show_text(cr, page_line.c_str());
  if (tiled) {
    lib.cairo_move_to(cr, x, y + 10);
    lib.cairo_show_text(cr, std::string(f.mask_join).c_str());
  }
}

}  // namespace

// The result depends on the arguments alone. mask_pdf relies on this, calling it once to count the
// pages and again to draw them.
MaskTiling mask_tiling(double diameter_mm, Paper paper) {
  MaskTiling tiling;
  tiling.paper_width_mm = paper == Paper::a4 ? 210 : 8.5 * 25.4;
  tiling.paper_height_mm = paper == Paper::a4 ? 297 : 11 * 25.4;
  tiling.margin_mm = kMarginMm;
  tiling.overlap_mm = kOverlapMm;
  tiling.tile_width_mm = tiling.paper_width_mm - 2 * kMarginMm;
  tiling.tile_height_mm = tiling.paper_height_mm - 2 * kMarginMm - kFooterMm;
  // The fewest tiles that cover the diameter: n tiles reach one tile plus n - 1 steps. A 300 mm
  // mask on A4 needs ceil((300 - 190) / 178) + 1 = 2 columns, and 2 rows with a tile of 261 mm and
  // a step of 249 mm. The tile sizes and the overlap must be set before the steps are asked for.
  const auto count = [&](double tile, double step) {
    if (diameter_mm <= tile) return 1;
    return static_cast<int>(std::ceil((diameter_mm - tile) / step)) + 1;
  };
  tiling.columns = count(tiling.tile_width_mm, tiling.step_x_mm());
  tiling.rows = count(tiling.tile_height_mm, tiling.step_y_mm());
  // A 150 mm mask on A4 starts 20 mm into the tile. With several columns the offset stays zero and
  // the mask begins at the tile's edge.
  if (tiling.columns == 1) tiling.offset_x_mm = (tiling.tile_width_mm - diameter_mm) / 2;
  if (tiling.rows == 1) tiling.offset_y_mm = (tiling.tile_height_mm - diameter_mm) / 2;
  return tiling;
}

std::string mask_pdf(const std::vector<Mask>& screens, const PageTexts& t, Paper paper,
                     std::string& error) {
  // The library is looked up at run time; when it cannot be had, its reason is already in error
  // and nothing has been created that needs releasing.
  const CairoLibrary* loaded = cairo_library(error);
  if (loaded == nullptr) return "";
  const CairoLibrary& lib = *loaded;
  const FiguringTexts& f = figuring_texts(t.lang);
  std::string pdf;
  // Counted ahead of the drawing because each footer, from the first page on, states the total.
  int total = 0;
  for (const Mask& mask : screens) {
    const MaskTiling tiling = mask_tiling(mask.diameter_mm, paper);
    total += tiling.columns * tiling.rows;
  }
  // There must be at least one screen, as the first one also supplies the title. Its paper size
  // serves every page, since all screens are tiled for the same paper.
  const MaskTiling first = mask_tiling(screens.front().diameter_mm, paper);
  cairo_surface_t* surface = lib.cairo_pdf_surface_create_for_stream(
      append, &pdf, first.paper_width_mm * kPointsPerMm, first.paper_height_mm * kPointsPerMm);
  const Mask& main = screens.front();
  const std::string title =
      fill(t.mask_title,
           {format_number(main.diameter_mm, 1), std::to_string(main.radii_mm.size()),
            std::string(main.layout == MaskLayout::program    ? t.mask_layout_program
                        : main.layout == MaskLayout::notebook ? f.mask_layout_notebook
                                                              : t.mask_layout_equal_area)});
  lib.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
  cairo_t* cr = lib.cairo_create(surface);
  // Set once outside the save and restore pairs, so it holds on every page, for line widths,
  // dashes and font sizes too.
  lib.cairo_scale(cr, kPointsPerMm, kPointsPerMm);
  int page = 0;
  for (const Mask& mask : screens) {
    const MaskTiling tiling = mask_tiling(mask.diameter_mm, paper);
    for (int row = 0; row < tiling.rows; ++row) {
      for (int column = 0; column < tiling.columns; ++column) {
        ++page;
        // The matching restore removes both the clip and the shift, without which the footer would
        // be cut away and misplaced.
        lib.cairo_save(cr);
        lib.cairo_rectangle(cr, tiling.margin_mm, tiling.margin_mm, tiling.tile_width_mm,
                            tiling.tile_height_mm);
        lib.cairo_clip(cr);
        // For the second column on A4 the shift is 10 - 178 = -168 mm, which brings the mask's 178
        // mm mark to the left margin.
        lib.cairo_translate(cr, tiling.margin_mm + tiling.offset_x_mm - column * tiling.step_x_mm(),
                            tiling.margin_mm + tiling.offset_y_mm - row * tiling.step_y_mm());
        draw_screen(lib, cr, mask, t);
        draw_overlaps(lib, cr, tiling, mask.diameter_mm);
        lib.cairo_restore(cr);
        draw_footer(lib, cr, tiling, mask, t,
                    fill(f.mask_page, {std::to_string(page), std::to_string(total),
                                       std::to_string(row + 1), std::to_string(column + 1)}),
                    tiling.columns * tiling.rows > 1);
        lib.cairo_show_page(cr);
      }
    }
  }
  lib.cairo_destroy(cr);
  // Finishing writes the rest of the file through append, so the status is read after it, to catch
  // late failures, and before the surface is destroyed.
  lib.cairo_surface_finish(surface);
  const cairo_status_t status = lib.cairo_surface_status(surface);
  lib.cairo_surface_destroy(surface);
  // Cairo keeps its fonts, and fontconfig its configuration, for the next
  // drawing; the program draws one mask, so both are let go now rather than
  // left for the end of the process. Fontconfig starts afresh when asked again.
  lib.cairo_debug_reset_static_data();
  // Called only where the library offers it, and after cairo's reset, since cairo's cached fonts
  // hold on to fontconfig's data.
  if (lib.fc_fini) lib.fc_fini();
  // A failure at any point in the drawing stays recorded in the surface, so this one check is
  // enough to discard a partial file.
  if (status != CAIRO_STATUS_SUCCESS) {
    error = lib.cairo_status_to_string(status);
    return "";
  }
  return pdf;
}

}  // namespace foucault::report

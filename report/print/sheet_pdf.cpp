// The data sheet drawn with cairo's PDF surface, scaled once to millimetres:
// the same title, fields, table and notes as the page, on one A4 sheet.
#include <algorithm>
#include <string>
#include <tuple>

#include "report/html/axis.h"
#include "report/html/html_report.h"
#include "report/print/cairo_library.h"
#include "report/print/sheet.h"

namespace foucault::report {

namespace {

constexpr double kPointsPerMm = 72 / 25.4;
constexpr double kMarginMm = 14;
constexpr double kRowMm = 9;  // a row to write a reading in by hand

// Cairo calls this for each chunk of the document, with the string given at the surface's creation
// as closure. It only appends, so that string must outlive the surface.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Text with its baseline at y, from x, or ending at x when `right`.
void text_at(const CairoLibrary& lib, cairo_t* cr, double x, double y, const std::string& text,
             bool right = false) {
  // The extents are in millimetres under the current scale and font size, so a text ending at x
  // must be measured after both are set.
  cairo_text_extents_t extents;
  lib.cairo_text_extents(cr, text.c_str(), &extents);
  lib.cairo_move_to(cr, right ? x - extents.x_advance : x, y);
  lib.cairo_show_text(cr, text.c_str());
}

// A stroke lies half on each side of its path, so neighbouring boxes that share an edge draw one
// line there and not two.
void box(const CairoLibrary& lib, cairo_t* cr, double x, double y, double w, double h) {
  lib.cairo_rectangle(cr, x, y, w, h);
  lib.cairo_stroke(cr);
}

}  // namespace

std::string sheet_pdf(const notebook::Notebook& notebook, int sets, const PageTexts& t,
                      std::string& error) {
  const CairoLibrary* loaded = cairo_library(error);
  if (loaded == nullptr) return "";
  const CairoLibrary& lib = *loaded;
  const bool across = sets > 6;
  const double width = across ? 297 : 210;
  const double height = across ? 210 : 297;
  const Lengths len = lengths_of(notebook.units);
  const analysis::Mirror& m = notebook.mirror;
  const std::string name = m.name.empty() ? std::string(t.untitled_mirror) : m.name;

  std::string pdf;
  cairo_surface_t* surface = lib.cairo_pdf_surface_create_for_stream(
      append, &pdf, width * kPointsPerMm, height * kPointsPerMm);
  const std::string title = name + " — " + std::string(t.sheet_title);
  lib.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
  cairo_t* cr = lib.cairo_create(surface);
  // From here on positions, line widths, font sizes and text extents are all in millimetres; only
  // the surface's own size above is in points.
  lib.cairo_scale(cr, kPointsPerMm, kPointsPerMm);
  lib.cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  lib.cairo_set_source_rgb(cr, 0, 0, 0);
  lib.cairo_set_line_width(cr, 0.25);

  double y = kMarginMm + 6;
  lib.cairo_set_font_size(cr, 7);
  text_at(lib, cr, kMarginMm, y, std::string(t.sheet_title));
  y += 7;
  lib.cairo_set_font_size(cr, 4);
  text_at(lib, cr, kMarginMm, y, name);
  y += 5;
  text_at(lib, cr, kMarginMm, y,
          "D " + format_fixed(m.diameter_mm * len.per_mm, len.radius_decimals) + " " +
              std::string(len.unit) + ", R " +
              format_fixed(m.radius_of_curvature_mm * len.per_mm, len.radius_decimals) + " " +
              std::string(len.unit) + ", b " + format_fixed(m.conic, 3));
  // The date and the observer, each on a line to write on.
  y += 11;
  const double right = width - kMarginMm;
  // Upright, right is 196 and half is 105: the date's line ends at 101 and the observer's label
  // starts at 105.
  const double half = (kMarginMm + right) / 2;
  for (const auto& [label, from, to] :
       {std::tuple{t.sheet_date, kMarginMm, half - 4}, std::tuple{t.sheet_observer, half, right}}) {
    const std::string words(label);
    text_at(lib, cr, from, y, words);
    cairo_text_extents_t extents;
    lib.cairo_text_extents(cr, words.c_str(), &extents);
    // The line starts 3 mm after the label as measured, so a longer translation shortens the line
    // and does not run over it.
    lib.cairo_move_to(cr, from + extents.x_advance + 3, y + 0.8);
    lib.cairo_line_to(cr, to, y + 0.8);
    lib.cairo_stroke(cr);
  }

  // The table: four columns of the zone, then a column per set.
  y += 10;
  text_at(lib, cr, kMarginMm, y, fill(t.sheet_readings, {std::string(len.unit)}));
  y += 3;
  // Widths for zone, outer radius, h and theory, in the order of heads and of each row's cells;
  // they add up to 88 mm. Upright, 182 - 88 = 94 mm remain, or 15.7 mm a set for six sets; across,
  // 269 - 88 = 181 mm, or 15.1 mm a set for twelve.
  const double fixed_columns[] = {12, 32, 18, 26};
  double fixed_width = 0;
  for (double w : fixed_columns) fixed_width += w;
  // sets is the divisor here, so it must be at least 1.
  const double set_width = (right - kMarginMm - fixed_width) / sets;
  const std::string u = " (" + std::string(len.unit) + ")";
  const std::vector<std::string> heads = {std::string(t.col_zone), std::string(t.col_outer) + u,
                                          std::string(t.col_h) + u, std::string(t.col_theory) + u};
  lib.cairo_set_font_size(cr, 3.2);
  double x = kMarginMm;
  for (std::size_t c = 0; c < heads.size(); ++c) {
    box(lib, cr, x, y, fixed_columns[c], kRowMm);
    text_at(lib, cr, x + 1.5, y + kRowMm - 3, heads[c]);
    x += fixed_columns[c];
  }
  for (int s = 1; s <= sets; ++s, x += set_width) {
    box(lib, cr, x, y, set_width, kRowMm);
    text_at(lib, cr, x + 1.5, y + kRowMm - 3, fill(t.sheet_set, {std::to_string(s)}));
  }
  y += kRowMm;
  // Each set's time and the mirror's angle, then the zones.
  for (std::string_view label : {t.sheet_time, t.sheet_angle}) {
    box(lib, cr, kMarginMm, y, fixed_width, kRowMm);
    text_at(lib, cr, kMarginMm + fixed_width - 1.5, y + kRowMm - 3, std::string(label), true);
    for (int s = 0; s < sets; ++s)
      box(lib, cr, kMarginMm + fixed_width + s * set_width, y, set_width, kRowMm);
    y += kRowMm;
  }
  lib.cairo_set_font_size(cr, 3.6);
  for (const SheetRow& row : sheet_rows(notebook)) {
    x = kMarginMm;
    const std::string cells[] = {row.zone, row.outer, row.h, row.theory};
    for (std::size_t c = 0; c < 4; ++c) {
      box(lib, cr, x, y, fixed_columns[c], kRowMm);
      text_at(lib, cr, x + fixed_columns[c] - 1.5, y + kRowMm - 3, cells[c], true);
      x += fixed_columns[c];
    }
    for (int s = 0; s < sets; ++s, x += set_width) box(lib, cr, x, y, set_width, kRowMm);
    y += kRowMm;
  }
  lib.cairo_set_font_size(cr, 3.2);
  y += 5;
  text_at(lib, cr, kMarginMm, y, std::string(t.sheet_tester_note));
  // The notes fill what is left of the sheet.
  y += 8;
  lib.cairo_set_font_size(cr, 4);
  text_at(lib, cr, kMarginMm, y, std::string(t.sheet_notes));
  y += 2;
  // With ten zones on an upright sheet y is 188 here, which leaves 297 - 14 - 188 = 95 mm for the
  // box; it is never less than 20 mm high.
  box(lib, cr, kMarginMm, y, right - kMarginMm, std::max(20.0, height - kMarginMm - y));
  lib.cairo_show_page(cr);

  lib.cairo_destroy(cr);
  // Finishing writes the last of the document through append, so pdf is complete only after it.
  // The status is read between finishing and destroying, to catch a failure in that last writing
  // too.
  lib.cairo_surface_finish(surface);
  const cairo_status_t status = lib.cairo_surface_status(surface);
  lib.cairo_surface_destroy(surface);
  // Cairo's static data may be reset only when no cairo object is left, so this follows both
  // destroy calls. fc_fini is optional and may be null.
  lib.cairo_debug_reset_static_data();
  if (lib.fc_fini) lib.fc_fini();
  if (status != CAIRO_STATUS_SUCCESS) {
    error = lib.cairo_status_to_string(status);
    return "";
  }
  return pdf;
}

}  // namespace foucault::report

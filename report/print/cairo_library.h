// Cairo, loaded when a PDF is first drawn rather than linked: the library and
// the dozen it brings (fonts, X, pixman) would otherwise be mapped and set up
// at every start of foucault-report, tripling the time of a text report.
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include <string>

namespace foucault::report {

// The functions the mask's PDF draws with, under cairo's own names.
#define FOUCAULT_CAIRO_FUNCTIONS(X)      \
  X(cairo_arc)                           \
  X(cairo_arc_negative)                  \
  X(cairo_clip)                          \
  X(cairo_close_path)                    \
  X(cairo_create)                        \
  X(cairo_debug_reset_static_data)       \
  X(cairo_destroy)                       \
  X(cairo_fill)                          \
  X(cairo_fill_preserve)                 \
  X(cairo_line_to)                       \
  X(cairo_move_to)                       \
  X(cairo_new_path)                      \
  X(cairo_new_sub_path)                  \
  X(cairo_pdf_surface_create_for_stream) \
  X(cairo_pdf_surface_set_metadata)      \
  X(cairo_rectangle)                     \
  X(cairo_restore)                       \
  X(cairo_rotate)                        \
  X(cairo_save)                          \
  X(cairo_scale)                         \
  X(cairo_select_font_face)              \
  X(cairo_set_dash)                      \
  X(cairo_set_font_size)                 \
  X(cairo_set_line_width)                \
  X(cairo_set_source_rgb)                \
  X(cairo_show_page)                     \
  X(cairo_show_text)                     \
  X(cairo_status_to_string)              \
  X(cairo_stroke)                        \
  X(cairo_surface_destroy)               \
  X(cairo_surface_finish)                \
  X(cairo_surface_status)                \
  X(cairo_text_extents)                  \
  X(cairo_translate)

struct CairoLibrary {
#define FOUCAULT_CAIRO_MEMBER(name) decltype(&::name) name = nullptr;
  FOUCAULT_CAIRO_FUNCTIONS(FOUCAULT_CAIRO_MEMBER)
#undef FOUCAULT_CAIRO_MEMBER
  // Fontconfig's FcFini, which lets its configuration go; null when
  // fontconfig cannot be found (cairo then draws its texts without it).
  void (*fc_fini)() = nullptr;
};

// Cairo, loaded the first time it is asked for and kept; null, with the
// reason in `error`, when libcairo.so.2 or one of its functions is missing.
const CairoLibrary* cairo_library(std::string& error);

}  // namespace foucault::report

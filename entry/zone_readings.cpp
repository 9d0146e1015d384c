// The knife readings of the zones, over the title picture, and the vertical
// magnification of the profile graph.
#include "entry/zone_readings.h"

#include "console/cp437.h"
#include "entry/input_line.h"
#include "graphics/title_picture.h"
#include "reduction/single_precision.h"

namespace foucault {

void enter_zone_readings(Console& console, ProgramState& state) {
  console.clear_screen();
  // Leaves colour 9, so the questions show in the grey of the picture.
  show_title_picture(console, state);
  const int z = zone_count(state.mirror);
  for (int i = 1; i <= z; ++i) {
    state.zones.at(i, kDro1) = ask_zone_value(console, state.layout_flag, "      DRO1 zone ", i);
  }
  // 1 / 5600 angstroms, per millimetre.
  state.inverse_wavelength = 1785.714f;
  // The mode switch restores the standard palette and drops the picture's window.
  console.set_mode(ScreenMode::text);
  console.set_mode(ScreenMode::graphics);
  console.set_color(7);
  // The window of the results table and the graph.
  console.set_window(0, -24, 255, 175, Orientation::upward);
}

void ask_y_scale(Console& console, ProgramState& state) {
  clear_input_line(console, state.layout_flag);
  state.y_scale_entry = console.input_number(cp437(" augmentation échelle Y = "), QuestionMark::no);
  // 0 keeps the magnification in use; the very first time that means 1.
  if (state.y_scale_entry != 0) state.y_scale = state.y_scale_entry;
  if (state.y_scale == 0) state.y_scale = 1;
  console.clear_screen();
  console.set_color(14);
  clear_input_line(console, state.layout_flag);
  console.print_text("Calculs en cours...", EndLine::yes);
  console.set_color(7);
}

}  // namespace foucault

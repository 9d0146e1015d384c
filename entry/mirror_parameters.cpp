// The questions for the mirror: diameter, focal length, zone count, conic
// coefficient and the outer radius of every zone, with the proposals taken
// on an empty entry.
#include "entry/mirror_parameters.h"

#include <cmath>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "entry/input_line.h"
#include "entry/zone_proposal.h"
#include "reduction/single_precision.h"

namespace foucault {

namespace {

// The light-green frame around the texts of the proposal and conic screens.
constexpr std::string_view kFrame = "B m16,16 c10 Nr475 d320 r475 u320";

constexpr std::uint16_t kDotted = 0x5555;

float ask(Console& console, const ProgramState& state, std::string_view prompt) {
  clear_input_line(console, state.layout_flag);
  return console.input_number(prompt, QuestionMark::yes);
}

void ask_diameter(Console& console, ProgramState& state) {
  const std::string prompt = cp437("      Diamétre du miroir = mm. ");
  float& diameter = state.mirror.diameter_mm;
  for (;;) {
    diameter = ask(console, state, prompt);
    if (diameter >= 50 && diameter <= 1000) break;
    // The message stays two rows below the input line while D is asked again.
    console.print_text("", EndLine::yes);
    console.print_text(cp437("      ( Doit être entre 50 e 1000 )"), EndLine::yes);
  }
  // Blanks the row of the message (35 characters), shown or not.
  console.print_text("", EndLine::yes);
  console.print_text(std::string(35, ' '), EndLine::yes);
}

// Turns the yellow diameter of the cylinder into a dotted grey one and draws
// the two converging rays above the rim.
void draw_form_marks(Console& console) {
  console.draw_line({170, 200}, {469, 200}, LineOptions{.color = 0});
  console.draw_line({170, 200}, {469, 200}, LineOptions{.color = 8, .style = kDotted});
  console.draw_line({169, 195}, {220, -50}, LineOptions{.color = 14, .style = kDotted});
  console.draw_line({470, 195}, {420, -50}, LineOptions{.color = 14, .style = kDotted});
}

void ask_focal_length(Console& console, ProgramState& state) {
  const std::string prompt = cp437("      Longueur focale = mm. ");
  const float diameter = state.mirror.diameter_mm;
  float& focal = state.mirror.focal_length_mm;
  for (;;) {
    focal = ask(console, state, prompt);
    const double highest = 100.0 * diameter;
    if (focal >= diameter && focal <= highest) break;
    // Left on the screen when F is accepted: the next screen clears it.
    console.print_text("", EndLine::yes);
    console.print_text(cp437("      ( Doit être entre "));
    console.print_number(diameter);
    console.print_text("e");
    console.print_number(to_single(highest));
    console.print_text(")", EndLine::yes);
  }
}

void show_zone_proposal(Console& console, ProgramState& state) {
  const double diameter = state.mirror.diameter_mm;
  const double focal = state.mirror.focal_length_mm;
  console.clear_screen();
  const float s = suggested_zone_count(diameter, focal);
  state.suggested_zones = s;

  console.locate(8, 7);
  console.print_text(cp437("Nombre de zones conseillé"), EndLine::yes);
  console.print_text("", EndLine::yes);
  console.tab_to(7);
  console.print_text("pour miroir de");
  console.print_number(state.mirror.diameter_mm);
  console.print_text("mm.", EndLine::yes);
  console.print_text("", EndLine::yes);
  console.tab_to(7);
  console.print_text("ouvert a f/");
  // The f-ratio is cut to two decimals, the proposal rounded with halves up.
  console.print_number(to_single(floor_at_six_digits(100.0 * focal / diameter) / 100.0));
  console.print_text(" = ");
  console.print_number(to_single(std::floor((100.0 * s + 50.0) / 100.0)), EndLine::yes);
  console.print_text("", EndLine::yes);
  console.print_text("", EndLine::yes);
  console.tab_to(10);
  console.print_text("               (Max. 10 zones)", EndLine::yes);
  console.locate(20, 8);
  console.print_text(" (pour accepter cette valeur appuyer ENTER )", EndLine::yes);
  console.draw_pen_string(kFrame);
}

void ask_zone_count(Console& console, ProgramState& state) {
  float& zones = state.mirror.zone_count;
  for (;;) {
    zones = ask(console, state, "      Combien de zones voulez vous ");
    if (zones == 0) zones = state.suggested_zones;
    if (zones > 10) zones = 10;
    // Below 2 the question comes again without a word.
    if (!(zones >= 2)) continue;
    zones = accepted_zone_count(zones);
    return;
  }
}

void ask_conic(Console& console, ProgramState& state) {
  console.clear_screen();
  console.set_color(14);
  console.locate(5, 10);
  console.print_text(cp437("COEFFICIENTS DE DÉFORMATION"), EndLine::yes);
  console.set_color(7);
  struct Line {
    int row;
    const char* text;
  };
  static constexpr Line kLines[] = {
      {8, "HYPERBOLE         b  < -1"},     {10, "PARABOLE          b  = -1"},
      {12, "ELLIPSE         -1 < b  <  0"}, {14, "CIRCONFÉR.        b  =  0"},
      {16, "ELLIPSE           b  >  0"},
  };
  for (const Line& line : kLines) {
    console.locate(line.row, 10);
    console.print_text(cp437(line.text), EndLine::yes);
  }
  console.draw_pen_string(kFrame);
  state.mirror.conic = ask(console, state, cp437("      Coeff. de déformation (b) "));
}

void show_radius_proposal(Console& console, const ProgramState& state) {
  const int z = zone_count(state.mirror);
  console.clear_screen();
  console.locate(5, 15);
  console.set_color(14);
  console.print_text(cp437("Rayons ext. conseillés:"), EndLine::yes);
  console.set_color(7);
  for (int i = 1; i <= z; ++i) {
    console.locate(i + 7, 14);
    console.print_text(" Zone ");
    console.print_formatted("##", static_cast<float>(i));
    console.print_text(":  mm.");
    console.print_formatted("###",
                            proposed_radius(i, state.mirror.zone_count, state.mirror.diameter_mm));
    console.print_text("", EndLine::yes);
  }
  console.locate(20, 4);
  console.print_text(" ( Pour introduire cettes valeurs appuyer");
  console.print_number(state.mirror.zone_count);
  console.print_text("fois ENTER )", EndLine::yes);
  console.draw_pen_string(kFrame);
}

void ask_radii(Console& console, ProgramState& state) {
  const int z = zone_count(state.mirror);
  for (int i = 1; i <= z; ++i) {
    float& radius = state.zones.at(i, kRadExt);
    radius = ask_zone_value(console, state.layout_flag, "      Rayon ext. zone ", i);
    if (radius == 0) radius = proposed_radius(i, state.mirror.zone_count, state.mirror.diameter_mm);
  }
}

}  // namespace

void enter_mirror_parameters(Console& console, ProgramState& state) {
  ask_diameter(console, state);
  draw_form_marks(console);
  ask_focal_length(console, state);
  show_zone_proposal(console, state);
  ask_zone_count(console, state);
  ask_conic(console, state);
  show_radius_proposal(console, state);
  ask_radii(console, state);
}

}  // namespace foucault

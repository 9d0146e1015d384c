// The main menu: the five choices in a frame, the panel of general data of the
// mirror in force below it, and the key loop that takes one digit from 1 to 5.
#include "shell/main_menu.h"

#include <cassert>
#include <cmath>
#include <string>

#include "console/cp437.h"
#include "console/number_format.h"
#include "reduction/single_precision.h"

namespace foucault {

void print_centred(Console& console, double row, std::string_view text) {
  assert(text.size() <= 80);
  // Half a length of an odd text lands on .5, which goes to the even column.
  const double half_length = static_cast<double>(text.size()) / 2.0;
  const int column = static_cast<int>(std::nearbyint(41.0 - half_length));
  console.locate(static_cast<int>(std::nearbyint(row)), column);
  console.print_text(text);
}

namespace {

// The numeric value of a key's text: leading blanks, tabs and line feeds are
// skipped, then a number is read as far as it goes; no number gives 0. A key
// is one character (or a NUL and a scan code), so in practice only the digit
// keys give anything but 0.
double key_value(std::string_view key) {
  std::size_t pos = 0;
  while (pos < key.size() && (key[pos] == ' ' || key[pos] == '\t' || key[pos] == '\n')) ++pos;
  double sign = 1;
  if (pos < key.size() && (key[pos] == '+' || key[pos] == '-')) {
    if (key[pos] == '-') sign = -1;
    ++pos;
  }
  double value = 0;
  while (pos < key.size() && key[pos] >= '0' && key[pos] <= '9') {
    value = value * 10 + (key[pos] - '0');
    ++pos;
  }
  if (pos < key.size() && key[pos] == '.') {
    ++pos;
    double unit = 0.1;
    while (pos < key.size() && key[pos] >= '0' && key[pos] <= '9') {
      value += unit * (key[pos] - '0');
      unit /= 10;
      ++pos;
    }
  }
  return sign * value;
}

// "f/" and F/D to one decimal, halves going up, padded in front to 5 characters.
std::string focal_ratio_text(const MirrorSetup& mirror) {
  const double ratio =
      static_cast<double>(mirror.focal_length_mm) * 10.0 / static_cast<double>(mirror.diameter_mm);
  const float q = to_single(std::floor(ratio + 0.5) / 10.0);
  std::string text = "f/" + format_free(q, SignBlank::bare);
  if (text.size() < 5) text.insert(0, 5 - text.size(), ' ');
  return text;
}

}  // namespace

int show_main_menu(Console& console, const ProgramState& state) {
  const MirrorSetup& mirror = state.mirror;
  console.clear_screen();

  console.set_color(11);
  print_centred(console, 3, "Menu Principal");
  console.set_color(10);
  print_centred(console, 5, cp437("1 - Résultats numériques      "));
  print_centred(console, 6, cp437("2 - Graphique                 "));
  print_centred(console, 7, cp437("3 - Nuoveau relevé des données"));
  print_centred(console, 8, cp437("4 - Paramétres initials       "));
  print_centred(console, 9, cp437("5 - Exit                      "));
  console.set_color(11);
  print_centred(console, 13, cp437("(Appuyer numéro correspondent)"));
  console.draw_pen_string("B  m100,10 c 10 nr 430 d 170 r430 u170  ");

  console.set_color(14);
  console.locate(19, 32);
  console.print_text(cp437(" DONNÉES GÉNÉRALS "), EndLine::yes);
  console.print_text("", EndLine::yes);

  console.set_color(7);
  const std::string indent(20, ' ');
  auto panel_line = [&](std::string_view utf8_label, float value) {
    console.print_formatted(indent + cp437(utf8_label), value);
    console.print_text("", EndLine::yes);
  };
  panel_line(" Diamétre du miroir ......... #####", mirror.diameter_mm);
  panel_line(" Longueur focale ............ #####", mirror.focal_length_mm);
  panel_line(" Rayon de courbure .......... #####", mirror.radius_mm);
  console.print_text(indent + " Relation focale ............ ");
  console.print_text(focal_ratio_text(mirror), EndLine::yes);
  panel_line(" Coefficient de déformation .   ###", mirror.conic);
  panel_line(" Nombre de zones ............    ##", mirror.zone_count);
  console.draw_pen_string("B m100,275 c10 Nr430 d170 r430 u170");

  console.set_color(12);
  const std::string refusal = cp437("(Doit être un nombre compris entre 1 e 5)");
  for (;;) {
    const double v = key_value(console.read_key());
    if (v >= 1 && v <= 5) return static_cast<int>(std::nearbyint(v));
    // The message stays on the screen until the chosen stage clears it.
    print_centred(console, 17, refusal);
    // Key repeat of a held key must not queue seconds of warnings.
    console.tone(500, 4, ToneBacklog::skip_while_sounding);
  }
}

}  // namespace foucault

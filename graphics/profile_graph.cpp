// The graph of the reduced surface: header, legend, grid, zone boundaries with
// their radii, the profile polyline, the bars under it, and the error line
// with its tones when the profile closes at the edge of the mirror.
#include "graphics/profile_graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "console/cp437.h"
#include "console/input_line.h"
#include "console/number_format.h"
#include "console/pen_string.h"
#include "graphics/profile_bars.h"
#include "reduction/single_precision.h"

namespace foucault {

std::string trim_blanks(std::string_view text) {
  std::string copy(text);
  if (copy.empty()) return copy;
  while (!copy.empty() && copy.front() == ' ') copy.erase(copy.begin());
  while (!copy.empty() && copy.back() == ' ') copy.pop_back();
  return copy;
}

namespace {

constexpr LineOptions kRelative{.second = SecondPoint::relative};

// The free format of a value without its trailing blank; the sign position
// stays.
std::string free_without_trailing_blank(float value) {
  std::string text = format_free(value);
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void draw_header(Console& console, const ProgramState& state) {
  const MirrorSetup& mirror = state.mirror;
  const float f_ratio =
      to_single(floor_at_six_digits(static_cast<double>(mirror.focal_length_mm) * 100.0 /
                                    static_cast<double>(mirror.diameter_mm)) /
                100.0);
  console.locate(3, 5);
  console.print_text("D = mm.");
  console.print_number(mirror.diameter_mm, EndLine::yes);
  console.locate(4, 5);
  console.print_text("F = mm.");
  console.print_number(mirror.focal_length_mm, EndLine::yes);
  console.locate(5, 5);
  console.print_text("(F/");
  console.print_text(trim_blanks(free_without_trailing_blank(f_ratio)));
  console.print_text(")", EndLine::yes);
  console.locate(6, 5);
  console.print_text("Y =");
  console.print_number(state.y_scale, EndLine::yes);
  console.locate(7, 5);
  console.print_text("b = ");
  console.print_number(mirror.conic, EndLine::yes);
  console.locate(8, 1);
  console.skip_spaces(6);
  console.print_text(cp437("= 5600 Å"), EndLine::yes);
}

// A lambda before "= 5600 Å", and "lambda / (Y/10)" beside a double arrow:
// the height on the graph of one tenth of the magnification.
void draw_legend(Console& console, const ProgramState& state) {
  console.draw_pen_string(lambda_at("BM 35,114"));
  console.draw_pen_string("c14 BM 35,178  E2 L4 F2 U18 G2 R4 H1");
  console.draw_pen_string(lambda_at("BM 50,162"));
  console.locate(11, 9);
  console.print_text("/");
  console.print_number(to_single(static_cast<double>(state.y_scale) / 10.0), EndLine::yes);
}

void draw_grid(Console& console, const ProgramState& state, int zones) {
  console.set_color(7);
  for (int y = 120; y >= 0; y -= 10) console.draw_line({0, double(y)}, {256, 0}, kRelative);
  console.draw_line({0, 80}, {255, 80}, LineOptions{.color = 14});
  console.draw_line({0, 0}, {0, 160});
  const double x_scale = state.result.x_scale;
  for (int i = 1; i <= zones; ++i) {
    const float x = to_single(static_cast<double>(state.zones.at(i, kRadExt)) * x_scale - 1.0);
    console.draw_line({x, 0}, {0, 160}, kRelative);
  }
}

// The radii on row 2, each ending in the text column of its boundary line.
// Radii typed out of order, negative or tiny against the last one can give a
// column from which the label would not lie within columns 1 to 80; such a
// label is moved along the row to the nearest column where it fits whole, so
// that it stays readable and never wraps onto the next row. A label whose
// column is not a number at all is left out, and so is one that would write
// over part of a radius already on the row (narrow zones, radii typed out of
// order): mixed digits would read as a radius nobody typed. The "0" of the
// centre is no radius label: a label moved to column 1 takes its place.
void draw_radius_labels(Console& console, const ProgramState& state, int zones) {
  console.set_color(14);
  console.locate(2, 1);
  console.print_text("0", EndLine::yes);
  std::array<bool, kColumns + 1> taken{};  // by column, from 1
  const double x_scale = state.result.x_scale;
  for (int i = 1; i <= zones; ++i) {
    const float r = state.zones.at(i, kRadExt);
    const double sign_length = static_cast<double>(free_without_trailing_blank(r).size());
    const double wanted =
        std::nearbyint(static_cast<double>(r) * x_scale / 3.2 - sign_length + 2.0);
    if (std::isnan(wanted)) continue;
    const double label_length = static_cast<double>(format_free(r, SignBlank::bare).size());
    // Clamped while still a double: a huge or infinite column has no int.
    const int column = static_cast<int>(std::clamp(wanted, 1.0, 81.0 - label_length));
    const int last = column + static_cast<int>(label_length) - 1;
    if (std::any_of(taken.begin() + column, taken.begin() + last + 1, [](bool t) { return t; })) {
      continue;
    }
    std::fill(taken.begin() + column, taken.begin() + last + 1, true);
    console.locate(2, column);
    console.print_number(r, EndLine::yes, SignBlank::bare);
  }
}

// From the centre on the axis to a point just inside the outer edge of each
// zone, at its graph ordinate.
void draw_profile(Console& console, const ProgramState& state, int zones) {
  console.plot_point({0, 80});
  console.set_color(10);
  const double x_scale = state.result.x_scale;
  for (int i = 1; i <= zones; ++i) {
    const float x = to_single(static_cast<double>(state.zones.at(i, kRadExt)) * x_scale - 0.3);
    console.draw_line_from_last({x, state.zones.at(i, kGraphOrdinate)});
  }
}

// The bars of one zone, 1.998 world units apart from its inner edge, each up
// (or down) from the base line to the running ordinate, which rises linearly
// across the zone by the zone's DH. The running ordinate is kept in the
// zone's graph-ordinate cell. Widths and positions come from radii typed as
// they are, so x may be huge, negative or not a number: the walk ends
// whatever they are, and passes over the bars left of the screen.
BarsEnd draw_zone_bars(Console& console, ProgramState& state, int zone) {
  ZoneTable& table = state.zones;
  const double x_scale = state.result.x_scale;
  float& h = table.at(zone, kGraphOrdinate);
  h = zone > 1 ? to_single(static_cast<double>(table.at(zone - 1, kCumulativeDh)) + 80.0) : 80.0f;
  const double outer = static_cast<double>(table.at(zone, kRadExt)) * x_scale;
  const double width = static_cast<double>(table.at(zone, kLargZone)) * x_scale;
  const ZoneBars bars{.x = to_single(outer - width),
                      .h = h,
                      .outer = outer,
                      .rise = static_cast<double>(table.at(zone, kDh)) / width * 1.998};
  // A bar is drawn from one pixel left of the screen on; below two pixels
  // left of it none can be.
  const double origin = console.to_pixel_x(0);
  const double factor = console.x_factor();
  const double hidden_below = factor > 0 ? (-2.0 - origin) / factor : -HUGE_VAL;
  const ZoneBarsEnd end = walk_zone_bars(
      bars, hidden_below, [&console](float x) { return console.to_pixel_x(x) >= -1.0; },
      [&console](float x, float bar_h) {
        console.draw_line({x, 0}, {0, std::floor(static_cast<double>(bar_h))}, kRelative);
      });
  h = end.h;
  return end.end;
}

void draw_bars(Console& console, ProgramState& state, int zones) {
  console.set_color(9);
  for (int i = 1; i <= zones; ++i) {
    if (draw_zone_bars(console, state, i) == BarsEnd::all_zones) return;
  }
}

// Half of N below a hundredth, where a cut to hundredths would give 0 (or,
// for a negative N, a hundredth five times too large): half the N shown, to
// two significant digits with halves going up (.0023 gives .0012), worked
// out on the decimal digits of N.
float small_wavefront_fraction(float n) {
  // |N| = mantissa * 10^(exponent - 5), the mantissa of six digits.
  const double magnitude = std::fabs(static_cast<double>(n));
  int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
  auto mantissa_at = [magnitude](int e) {
    return e >= 5 ? std::round(magnitude / std::pow(10.0, e - 5))
                  : std::round(magnitude * std::pow(10.0, 5 - e));
  };
  double mantissa = mantissa_at(exponent);
  if (mantissa >= 1e6) mantissa = mantissa_at(++exponent);
  if (mantissa < 1e5) mantissa = mantissa_at(--exponent);
  // Half of it is 5 * mantissa * 10^(exponent - 6), of six or seven digits.
  const double half = 5 * mantissa;
  const int dropped = half >= 1e6 ? 5 : 4;
  const double digits =
      std::floor((half + 5 * std::pow(10.0, dropped - 1)) / std::pow(10.0, dropped));
  const int scale = exponent - 6 + dropped;
  return to_single(scale >= 0 ? digits * std::pow(10.0, scale) : digits / std::pow(10.0, -scale));
}

}  // namespace

std::string wavefront_fraction_text(float n) {
  // A flat profile (N left at 0) shows no number; nor does N when not finite.
  if (n == 0 || !std::isfinite(n)) return format_free(n);
  if (std::fabs(n) < 0.02f) return format_free(small_wavefront_fraction(n));
  // The digits of |N| as shown, value = digits * 10^exponent.
  const std::string shown = format_free(std::fabs(n), SignBlank::bare);
  long long digits = 0;
  int exponent = 0;
  bool after_point = false;
  std::size_t i = 0;
  for (; i < shown.size() && shown[i] != 'E'; ++i) {
    if (shown[i] == '.') {
      after_point = true;
      continue;
    }
    digits = digits * 10 + (shown[i] - '0');
    if (after_point) --exponent;
  }
  if (i < shown.size()) exponent += std::stoi(shown.substr(i + 1));
  // Half of N in hundredths is digits * 5 * 10^(exponent + 1); N shows at
  // most two decimals, so the power is at least 10^-1. The integer part is
  // taken before the magnitude: a negative N's half is cut downward, which
  // rounds its magnitude up.
  const int power = exponent + 1;
  // From ten million up, W is no longer shown to the unit in seven digits:
  // the free format of its value, as for N itself.
  if (power > 3) return format_free(to_single(std::fabs(static_cast<double>(n)) / 2));
  long long hundredths = digits * 5;
  if (power < 0) {
    const bool cut = hundredths % 10 != 0;
    hundredths /= 10;
    if (cut && n < 0) ++hundredths;
  }
  for (int k = 0; k < power; ++k) hundredths *= 10;
  if (hundredths >= 1'000'000'000) {
    return format_free(to_single(std::fabs(static_cast<double>(n)) / 2));
  }
  const long long whole = hundredths / 100;
  std::string fraction = std::to_string(100 + hundredths % 100).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  // Seven significant digits at most, as the free format shows: the
  // hundredths of a W of six or seven whole digits are cut.
  const std::string whole_text = whole == 0 ? "" : std::to_string(whole);
  while (!fraction.empty() && whole_text.size() + fraction.size() > 7) fraction.pop_back();
  return " " + whole_text + (fraction.empty() ? "" : "." + fraction) + " ";
}

namespace {

// The number of the result line in the free format, or " ∞ " (the shape
// of a one-digit number) when the profile is flat and N was left at 0.
void print_fraction(Console& console, const std::string& value, bool flat) {
  console.print_text(flat ? " \xEC " : value);
}

// "Max. surface error for lambda = 5600 Å: lambda/N (wawefront error:
// lambda/W)" on the input line, then two runs of rising tones.
void draw_result_line(Console& console, const ProgramState& state) {
  const float n = state.result.lambda_fraction;
  const bool flat = n == 0;
  console.print_text("Max.");
  console.set_color(15);
  console.print_text(" surface");
  console.set_color(14);
  console.print_text(cp437(" error for   = 5600 Å:   /"));
  print_fraction(console, format_free(std::fabs(n)), flat);
  console.tab_to(48);
  console.print_text("(");
  console.set_color(15);
  console.print_text(" wawefront");
  console.set_color(14);
  console.print_text(" error:   /");
  print_fraction(console, wavefront_fraction_text(n), flat);
  console.print_text(")", EndLine::yes);
  console.draw_pen_string(lambda_at("BM 190,434"));
  console.draw_pen_string(lambda_at("BM 285,434"));
  console.draw_pen_string(lambda_at("BM 533,434"));
  for (int pass = 0; pass < 2; ++pass) {
    for (int freq_hz = 1000; freq_hz <= 3000; freq_hz += 500) console.tone(freq_hz, 1);
  }
}

}  // namespace

void show_profile_graph(Console& console, ProgramState& state) {
  console.clear_screen();
  state.layout_flag = LayoutFlag::after_graph;
  console.set_color(14);
  draw_header(console, state);
  draw_legend(console, state);

  const int zones = zone_count(state.mirror);
  draw_grid(console, state, zones);
  draw_radius_labels(console, state, zones);
  draw_profile(console, state, zones);
  draw_bars(console, state, zones);

  console.set_color(7);
  clear_input_line(console, state.layout_flag);
  console.set_color(14);
  // The profile closes when the edge of the mirror comes back to the height
  // of its centre, within the magnification in use.
  const double closure =
      static_cast<double>(state.result.height_sum) / static_cast<double>(state.y_scale);
  if (std::fabs(closure) < 0.015) draw_result_line(console, state);
  console.wait_key();
}

}  // namespace foucault

// The pictures of the entry screens: the title disc, drawn once in black and
// kept, shown in greys behind the readings; and the cylinder of the form.
#include "graphics/title_picture.h"

#include <cmath>
#include <string>

namespace foucault {

namespace {

// Both tiles are two rows of four bit planes: checkerboards anchored to the
// screen. The light one gives attribute 7 where x + y is odd, the dark one
// attribute 8 where x + y is even.
std::string tile_of(const unsigned char (&bytes)[8]) {
  std::string tile;
  for (unsigned char byte : bytes) tile += static_cast<char>(byte);
  return tile;
}

constexpr unsigned char kLightCheckerBytes[8] = {85, 85, 85, 0, 170, 170, 170, 0};
constexpr unsigned char kDarkCheckerBytes[8] = {0, 0, 0, 170, 0, 0, 0, 85};

// The screen-oriented window of the entry screens: x 0..640, y -50..430 downward.
void set_form_window(Console& console) {
  console.set_window(0, 430, 640, -50, Orientation::screen);
}

}  // namespace

void draw_title_picture(Console& console, ProgramState& state) {
  state.light_checker_tile = tile_of(kLightCheckerBytes);
  console.set_mode(ScreenMode::graphics);
  // Every attribute the drawing uses is black, so nothing shows.
  console.set_palette(15, 0);
  console.set_palette(13, 0);
  for (int k = 1; k <= 12; ++k) {
    console.set_palette(k, 0);
    console.draw_line({4.0 * k + 267, 150}, {4.0 * k + 271, 250},
                      LineOptions{.color = k, .kind = LineKind::filled_box});
  }

  const Point centre{320, 200};
  struct Arc {
    double radius;
    double start;
    double end;
  };
  // The outer circle, in two parts: its arc from 0 to 0.34 in colour 8.
  console.draw_ellipse(centre, 150, EllipseOptions{.color = 8, .start = 0, .end = 0.34});
  static constexpr Arc kArcs[] = {
      {150, 0.34, 0},   {130, 2.75, 3.53}, {130, 5.89, 0.39}, {100, 2.62, 3.66},
      {100, 5.76, 0.52}, {60, 2.17, 4.1},  {60, 5.29, 0.94},
  };
  for (const Arc& arc : kArcs) {
    console.draw_ellipse(centre, arc.radius, EllipseOptions{.start = arc.start, .end = arc.end});
  }

  struct Segment {
    Point from;
    Point to;
  };
  static constexpr Segment kSegments[] = {
      {{180, 250}, {200, 250}}, {{460, 150}, {440, 150}}, {{200, 150}, {233, 150}},
      {{440, 250}, {407, 250}}, {{233, 250}, {287, 250}}, {{407, 150}, {353, 150}},
      {{170, 200}, {260, 200}}, {{470, 200}, {380, 200}}, {{260, 200}, {353, 250}},
      {{287, 150}, {380, 200}},
  };
  for (const Segment& segment : kSegments) console.draw_line(segment.from, segment.to);

  struct Fill {
    Point from;
    int attribute;
  };
  static constexpr Fill kFills[] = {
      {{320, 100}, 13}, {{320, 300}, 13}, {{180, 210}, 12},
      {{210, 190}, 6},  {{400, 190}, 12}, {{420, 210}, 6},
  };
  for (const Fill& fill : kFills) console.flood_fill(fill.from, fill.attribute, 15);

  // A temporary wall keeps the last fill on the right of the centre line,
  // then the wall takes the fill's colour.
  console.draw_line({320, 233}, {320, 168});
  console.flood_fill({370, 210}, 12, 15);
  console.draw_line({320, 233}, {320, 168}, LineOptions{.color = 12});

  console.save_block({170, 50}, {470, 350}, state.title_image);
  console.set_mode(ScreenMode::text);
}

void show_title_picture(Console& console, const ProgramState& state) {
  set_form_window(console);
  console.set_color(15);
  console.set_palette(1, 131586);  // R = G = B = 2
  console.set_palette(13, 2322);   // R = 18, G = 9, B = 0
  // Greys for attributes 2 to 12; 8.4 is held in single precision, so that
  // k = 2.5 and 5 give 20 and 41 rather than 21 and 42.
  constexpr float kGreyStep = 8.4f;
  for (double k = 1; k <= 6; k += 0.5) {
    const long g = static_cast<long>(std::floor(k * static_cast<double>(kGreyStep)));
    console.set_palette(static_cast<int>(2 * k), g + 256 * g + 65536 * g);
  }
  // The world point (170, 0) is the pixel (170, 50) the block was saved from.
  console.put_block({170, 0}, state.title_image, PutAction::xor_);
  console.set_color(9);
}

void draw_entry_form(Console& console, const ProgramState& state) {
  console.set_mode(ScreenMode::graphics);
  console.clear_screen();
  console.set_color(15);
  set_form_window(console);
  console.draw_ellipse({320, 200}, 150, EllipseOptions{.aspect = 0.5});
  console.draw_ellipse({320, 230}, 150, EllipseOptions{.start = 3.141, .aspect = 0.5});
  console.draw_line({169, 200}, {169, 230});
  console.draw_line({470, 200}, {470, 230});
  console.flood_fill_tiled({320, 280}, state.light_checker_tile, 15);
  const std::string dark_checker_tile = tile_of(kDarkCheckerBytes);
  console.flood_fill_tiled({320, 200}, dark_checker_tile, 15);
  console.draw_line({170, 200}, {469, 200}, LineOptions{.color = 14});
  console.set_color(7);
}

}  // namespace foucault

// The title disc: a disc cut into regions by arcs and lines, drawn in pixels
// with its working colours all set to black.
#include "graphics/title_disc.h"

namespace foucault {

void draw_title_disc(Console& console) {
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
      {150, 0.34, 0},    {130, 2.75, 3.53}, {130, 5.89, 0.39}, {100, 2.62, 3.66},
      {100, 5.76, 0.52}, {60, 2.17, 4.1},   {60, 5.29, 0.94},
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
}

}  // namespace foucault

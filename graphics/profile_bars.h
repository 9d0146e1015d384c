// The walk of the graph's bars across one zone: where each bar stands and how
// high it reaches, apart from drawing it.
#pragma once

#include <cstddef>
#include <functional>

namespace foucault {

enum class BarsEnd { next_zone, all_zones };

struct ZoneBars {
  float x = 0;       // world x of the first bar: the zone's inner edge
  float h = 0;       // running ordinate at the first bar
  double outer = 0;  // world x of the zone's outer edge, where its bars end
  double rise = 0;   // what the running ordinate gains from one bar to the next
};

struct ZoneBarsEnd {
  BarsEnd end = BarsEnd::next_zone;
  float h = 0;                 // the running ordinate at the last bar
  std::size_t iterations = 0;  // turns of the walk, drawn bars and skipped runs
};

// Steps x by 1.998 and h by `rise`, each stored in single precision after
// every step, from the inner edge while x is below the outer edge and below
// 255, calling `draw(x, h)` for each bar that `visible(x)` accepts. Bars with
// x below `hidden_below` must be ones `visible` refuses; runs of them are
// passed over in one turn, with the values the steps would reach one by
// one, so that a zone starting far left of the screen costs little.
ZoneBarsEnd walk_zone_bars(const ZoneBars& zone, double hidden_below,
                           const std::function<bool(float x)>& visible,
                           const std::function<void(float x, float h)>& draw);

}  // namespace foucault

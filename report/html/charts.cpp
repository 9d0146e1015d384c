// The four charts of the report, drawn on a shared frame: a plot box with
// nice scales, grid, ticks, labels, axis titles and a legend above it.
#include "report/html/charts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "report/html/axis.h"

namespace foucault::report {

namespace {

// Layout in viewBox units: the plot keeps 640 - 64 - 18 = 558 across, and the legend is broken
// into rows for that same width. The units scale with the drawing, so the proportions hold at
// whatever size the page shows it.
constexpr double kWidth = 640;
constexpr double kFont = 12;     // labels, in the chart's own units (px at 640 wide)
constexpr double kCharEm = 0.6;  // the average advance of a character, in ems
constexpr double kLeft = 64;     // room for the y labels and the y title
constexpr double kRight = 18;
constexpr double kBottom = 46;  // room for the x labels and the x title
constexpr double kLegendRow = 20;

// The two band colours are pale partners of the blue and the green, so that a line stays readable
// on its own band.
constexpr std::string_view kInk = "#222";
constexpr std::string_view kGrid = "#e3e3e3";
constexpr std::string_view kBlue = "#1f5fa8";
constexpr std::string_view kBandBlue = "#c6d9f0";
constexpr std::string_view kGrey = "#9a9a9a";
constexpr std::string_view kGreen = "#2e7d32";
constexpr std::string_view kBandGreen = "#d7ecd2";
constexpr std::string_view kRed = "#c62828";
constexpr std::string_view kShade = "#ececec";

// The data extent along one axis, of the finite values added.
struct Extent {
  // The ends start inverted, so the first finite value sets both of them, and lo > hi stays true
  // until then. Infinite and NaN values are skipped: one of them would otherwise spoil the scale
  // for the rest of the data.
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void add(double v) {
    if (!std::isfinite(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  void add(const std::vector<double>& values) {
    for (double v : values) add(v);
  }
  bool empty() const { return lo > hi; }
};

// SVG coordinates grow downwards, so bottom() is the larger y and top the smaller.
struct Box {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  double right() const { return left + width; }
  double bottom() const { return top + height; }
};

// A plot box and its two scales; values map to the chart's coordinates.
struct Frame {
  // Both scales must have their ends apart before px or py is called, as each divides by the span.
  // For a box 558 wide at left 64 and a scale from 0 to 100, px(50) is 64 + 0.5 * 558 = 343.
  Box box;
  Axis x;
  Axis y;
  double px(double v) const { return box.left + (v - x.lo) / (x.hi - x.lo) * box.width; }
  // Measured up from the bottom edge, so that larger values stand higher although SVG's y grows
  // downwards.
  double py(double v) const { return box.bottom() - (v - y.lo) / (y.hi - y.lo) * box.height; }
  // A value held a plot height beyond the box either way: clipped, it draws
  // the same, and no coordinate grows without bound.
  double py_held(double v) const {
    // For a box from 36 to 274, 238 high, the result stays within -202 and 512. An infinite value
    // also lands on one of these bounds.
    return std::clamp(py(v), box.top - box.height, box.bottom() + box.height);
  }
};

// The width of a text in the chart's font, counting characters, not bytes.
double text_width(std::string_view text, double font = kFont) {
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. "Verre à" is 8
  // bytes but 7 characters, which gives 7 * 0.6 * 12 = 50.4 units; counting bytes would make
  // accented labels too wide in the legend and along the axes.
  std::size_t characters = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  }
  return static_cast<double>(characters) * kCharEm * font;
}

Axis scale_for(Extent extent, Zero zero, double length, Direction direction) {
  // An extent without any finite value becomes the single value 0, which nice_axis opens into a
  // small scale, so an empty series still gets a frame with a span to divide by.
  if (extent.empty()) extent.add(0);
  return fit_axis(extent.lo, extent.hi, zero, length, direction, kFont);
}

Element text_at(double x, double y, std::string_view content, std::string_view anchor) {
  Element t("text");
  t.attr("x", x).attr("y", y).attr("text-anchor", anchor).text(content);
  return t;
}

std::string path_data(const std::vector<std::pair<double, double>>& points, bool closed) {
  std::string d;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Two points give a string of the form "M0 0 L10 5", with " Z" added when the outline is
    // closed. No points give an empty string.
    d += i == 0 ? "M" : " L";
    d += format_number(points[i].first) + " " + format_number(points[i].second);
  }
  if (closed && !points.empty()) d += " Z";
  return d;
}

Element polyline(const std::vector<std::pair<double, double>>& points, std::string_view color,
                 double width) {
  // SVG fills a path unless told otherwise, and the chart's root sets an ink fill that is
  // inherited; without fill "none" the line would be drawn as a dark shape.
  Element p("path");
  p.attr("d", path_data(points, false))
      .attr("fill", "none")
      .attr("stroke", color)
      .attr("stroke-width", width)
      .attr("stroke-linejoin", "round");
  return p;
}

Element area(const std::vector<std::pair<double, double>>& points, std::string_view color) {
  Element p("path");
  // Bands let the grid show through.
  p.attr("d", path_data(points, true)).attr("fill", color).attr("fill-opacity", 0.75);
  p.attr("stroke", "none");
  return p;
}

Element marker(double x, double y, std::string_view color, double radius = 3.5) {
  Element c("circle");
  c.attr("cx", x).attr("cy", y).attr("r", radius).attr("fill", color).attr("stroke", "#fff");
  c.attr("stroke-width", 1);
  return c;
}

Element line(double x1, double y1, double x2, double y2, std::string_view color, double width) {
  Element l("line");
  l.attr("x1", x1).attr("y1", y1).attr("x2", x2).attr("y2", y2);
  l.attr("stroke", color).attr("stroke-width", width);
  return l;
}

// What a legend entry shows beside its text.
enum class Swatch { line, dashed, area, marker };

struct LegendItem {
  std::string label;
  Swatch swatch;
  std::string_view color;
};

constexpr double kSwatch = 22;
constexpr double kSwatchGap = 6;
constexpr double kItemGap = 18;

// The gap after the item is part of its width, even for the last in a row. "now" takes 22 + 6 + 3
// * 7.2 + 18 = 67.6 units, so eight such items fit in 558.
double item_width(const LegendItem& item) {
  return kSwatch + kSwatchGap + text_width(item.label) + kItemGap;
}

// The legend's rows: items left to right, a new row when one is full.
std::vector<std::vector<const LegendItem*>> legend_rows(const std::vector<LegendItem>& items,
                                                        double width) {
  // The rows point into the caller's items, which must outlive them.
  std::vector<std::vector<const LegendItem*>> rows;
  // Starting as if a row were full makes the first item open a row, so rows.back() is never called
  // on an empty list. An item wider than the whole width still gets a row to itself, and no items
  // give no rows.
  double used = width;
  for (const LegendItem& item : items) {
    if (used + item_width(item) > width) {
      rows.emplace_back();
      used = 0;
    }
    rows.back().push_back(&item);
    used += item_width(item);
  }
  return rows;
}

// The width has to be the one plot_box reserved room for. A narrower one could break the items
// into more rows and run the legend into the plot.
Element legend(const std::vector<LegendItem>& items, double left, double top, double width) {
  Element g("g");
  g.attr("class", "legend");
  // y is the middle line of the row; swatches are centred on it.
  double y = top + kLegendRow / 2;
  for (const auto& row : legend_rows(items, width)) {
    double x = left;
    for (const LegendItem* item : row) {
      switch (item->swatch) {
        case Swatch::line:
          g.add(line(x, y, x + kSwatch, y, item->color, 2.2));
          break;
        case Swatch::dashed:
          g.add(line(x, y, x + kSwatch, y, item->color, 1.5)).attr("stroke-dasharray", "4 3");
          break;
        case Swatch::area: {
          Element r("rect");
          r.attr("x", x).attr("y", y - 6).attr("width", kSwatch).attr("height", 12);
          r.attr("fill", item->color);
          g.add(std::move(r));
          break;
        }
        case Swatch::marker:
          g.add(marker(x + kSwatch / 2, y, item->color));
          break;
      }
      // Text is placed by its baseline, so it is lowered by 0.35 of the font size, 4.2 units, to
      // look centred on the swatch.
      g.add(text_at(x + kSwatch + kSwatchGap, y + kFont * 0.35, item->label, "start"));
      x += item_width(*item);
    }
    y += kLegendRow;
  }
  return g;
}

double legend_height(const std::vector<LegendItem>& items, double width) {
  return static_cast<double>(legend_rows(items, width).size()) * kLegendRow;
}

// The chart's outer element, scaled to the width of the page. Inline in HTML
// it needs no namespace declaration.
Element chart_svg(std::string_view title, double height, std::string_view id) {
  // No width or height is set, just the viewBox, which leaves the size to the page. The ink fill
  // and the font are inherited, so text elements need not repeat them. The title names the image
  // for screen readers, to which role "img" presents the drawing as one picture.
  Element svg("svg");
  svg.attr("viewBox", "0 0 " + format_number(kWidth) + " " + format_number(height))
      .attr("class", "chart")
      .attr("id", id)
      .attr("role", "img")
      .attr("font-family", "sans-serif")
      .attr("font-size", kFont)
      .attr("fill", kInk);
  svg.add("title").text(title);
  return svg;
}

// The id is looked up in the whole HTML page, not just in this chart, so two charts on a page must
// not share one. That is why charts that can appear more than once build theirs from chart.id.
Element clip_rect(std::string_view id, const Box& box) {
  Element clip("clipPath");
  clip.attr("id", id);
  Element r("rect");
  r.attr("x", box.left).attr("y", box.top).attr("width", box.width).attr("height", box.height);
  clip.add(std::move(r));
  return clip;
}

// A group drawn inside the plot box only.
Element clipped_group(std::string_view clip_id) {
  Element g("g");
  g.attr("clip-path", "url(#" + std::string(clip_id) + ")");
  return g;
}

// Grid, zero line, frame, tick labels along y; along x either the numeric
// ticks or the given labels at their positions.
struct XLabel {
  // In the units of the x scale, not in chart coordinates: frame_axes maps it with px.
  double value;
  std::string text;
};

Element frame_axes(const Frame& f, const AxisTitles& titles, const std::vector<XLabel>& x_labels) {
  Element g("g");
  g.attr("class", "axes");
  // SVG paints in document order, so the grid goes in first, and the zero line and the frame are
  // laid over it.
  for (double t : f.y.ticks) {
    const double y = f.py(t);
    g.add(line(f.box.left, y, f.box.right(), y, kGrid, 1));
    g.add(line(f.box.left - 4, y, f.box.left, y, kInk, 1));
    // Labels end 7 units left of the box: 4 for the tick mark and 3 of space.
    g.add(text_at(f.box.left - 7, y + kFont * 0.35, f.y.label(t), "end"));
  }
  for (const XLabel& label : x_labels) {
    const double x = f.px(label.value);
    g.add(line(x, f.box.top, x, f.box.bottom(), kGrid, 1));
    g.add(line(x, f.box.bottom(), x, f.box.bottom() + 4, kInk, 1));
    // A label is kept inside the chart, even off-centre from its tick.
    const double half = text_width(label.text) / 2;
    // A label of five characters is 36 wide, so its centre is held between 20 and 620. Its tick
    // mark stays at the true position.
    g.add(text_at(std::clamp(x, half + 2, kWidth - half - 2), f.box.bottom() + 17, label.text,
                  "middle"));
  }
  // With zero at an end of the scale, the frame already draws that line.
  if (f.y.lo < 0 && f.y.hi > 0) {
    g.add(line(f.box.left, f.py(0), f.box.right(), f.py(0), "#888", 1.2));
  }
  Element frame("rect");
  frame.attr("x", f.box.left).attr("y", f.box.top).attr("width", f.box.width);
  frame.attr("height", f.box.height).attr("fill", "none").attr("stroke", kInk);
  g.add(std::move(frame));
  if (!titles.x.empty()) {
    g.add(text_at(f.box.left + f.box.width / 2, f.box.bottom() + 37, titles.x, "middle"));
  }
  if (!titles.y.empty()) {
    const double cx = 16;
    const double cy = f.box.top + f.box.height / 2;
    // The text is turned about its own anchor point, so it stays centred on the box's height and
    // reads from bottom to top.
    g.add(text_at(cx, cy, titles.y, "middle"))
        .attr("transform", "rotate(-90 " + format_number(cx) + " " + format_number(cy) + ")");
  }
  return g;
}

std::vector<XLabel> numeric_labels(const Axis& axis) {
  std::vector<XLabel> labels;
  for (double t : axis.ticks) labels.push_back({t, axis.label(t)});
  return labels;
}

// The plot box under a legend of the given items.
Box plot_box(const std::vector<LegendItem>& items, double height) {
  // One legend row gives a top of 10 + 20 + 6 = 36, and a chart 320 high then leaves 320 - 36 - 46
  // = 238 for the plot. Each further row takes 20 from the plot, as the chart's own height is
  // fixed.
  const double legend = legend_height(items, kWidth - kLeft - kRight);
  Box box;
  box.left = kLeft;
  box.top = 10 + legend + (legend > 0 ? 6 : 0);
  box.width = kWidth - kLeft - kRight;
  box.height = height - box.top - kBottom;
  return box;
}

// A chart's frame: the plot box under a legend of the given items, and the
// scales that hold the two extents.
Frame frame_for(const std::vector<LegendItem>& items, double height, const Extent& xs, Zero x_zero,
                const Extent& ys, Zero y_zero) {
  Frame f;
  // The box comes first because its width and height decide how many ticks fit on the scales.
  f.box = plot_box(items, height);
  f.x = scale_for(xs, x_zero, f.box.width, Direction::horizontal);
  f.y = scale_for(ys, y_zero, f.box.height, Direction::vertical);
  return f;
}

// The chart's outer element with the clip of its plot box and its axes,
// numeric ticks along x.
Element framed_svg(std::string_view title, double height, std::string_view svg_id,
                   std::string_view clip_id, const Frame& f, const AxisTitles& axes) {
  // The axes are in place before the caller adds its data, which therefore lies over the grid.
  Element svg = chart_svg(title, height, svg_id);
  svg.add(clip_rect(clip_id, f.box));
  svg.add(frame_axes(f, axes, numeric_labels(f.x)));
  return svg;
}

// A series' points in the chart's coordinates, as many as both lists hold,
// each held near the plot box.
std::vector<std::pair<double, double>> series_points(const Frame& f, const std::vector<double>& x,
                                                     const std::vector<double>& y) {
  // Point i comes from x[i] and y[i], with nothing skipped, so callers may use the index of a
  // point to look up the value behind it.
  std::vector<std::pair<double, double>> points;
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
    points.emplace_back(f.px(x[i]), f.py_held(y[i]));
  }
  return points;
}

}  // namespace

Element profile_chart(const ProfileChart& chart) {
  constexpr double kHeight = 320;
  std::vector<LegendItem> items = {{chart.legend_profile, Swatch::line, kBlue}};
  // The band is left out altogether unless both limits have one value per radius; a partial band
  // would join heights that belong to different radii.
  const bool band = !chart.band_low_nm.empty() && chart.band_low_nm.size() == chart.radius.size() &&
                    chart.band_high_nm.size() == chart.radius.size();
  if (band) items.push_back({chart.legend_band, Swatch::area, kBandBlue});
  if (!chart.earlier.empty()) items.push_back({chart.legend_earlier, Swatch::line, kGrey});
  const bool obstructed = chart.obstruction_radius > 0;
  if (obstructed) items.push_back({chart.legend_obstruction, Swatch::area, kShade});

  // Whatever is drawn as a line or band must also be added to ys here, or the clip may cut it.
  Extent xs;
  xs.add(chart.radius);
  Extent ys;
  ys.add(chart.height_nm);
  ys.add(chart.curve_height_nm);
  if (band) {
    ys.add(chart.band_low_nm);
    ys.add(chart.band_high_nm);
  }
  for (const auto& earlier : chart.earlier) ys.add(earlier.height_nm);
  const Frame f = frame_for(items, kHeight, xs, Zero::include, ys, Zero::include);

  Element svg =
      framed_svg(chart.title, kHeight, "chart-" + chart.id, "clip-" + chart.id, f, chart.axes);
  Element plot = clipped_group("clip-" + chart.id);
  if (obstructed) {
    Element shade("rect");
    shade.attr("x", f.box.left).attr("y", f.box.top);
    // The shade runs from the left edge, where the scale starts at radius 0, out to the
    // obstruction's edge. The width is kept from going negative, which SVG does not allow.
    shade.attr("width", std::max(0.0, f.px(chart.obstruction_radius) - f.box.left));
    shade.attr("height", f.box.height).attr("fill", kShade).attr("fill-opacity", 0.7);
    shade.attr("class", "obstruction");
    plot.add(std::move(shade));
  }
  const auto points = [&](const std::vector<double>& heights) {
    return series_points(f, chart.radius, heights);
  };
  if (band) {
    // The outline follows the upper limit outwards and the lower one back inwards, hence the
    // reverse iterators. Appended in the same direction, the lower limit would make the shape
    // cross itself.
    auto outline = points(chart.band_high_nm);
    auto low = points(chart.band_low_nm);
    outline.insert(outline.end(), low.rbegin(), low.rend());
    plot.add(area(outline, kBandBlue)).attr("class", "band");
  }
  // Older sessions fade: the one just before this is darkest.
  for (std::size_t i = 0; i < chart.earlier.size(); ++i) {
    // This relies on the sessions being listed oldest first. With three of them the opacities are
    // 0.71, 0.83 and 0.95; from the seventh back they stay at 0.3, so that old ones remain
    // visible.
    const double age = static_cast<double>(chart.earlier.size() - 1 - i);
    const double opacity = std::max(0.3, 0.95 - 0.12 * age);
    plot.add(polyline(points(chart.earlier[i].height_nm), kGrey, 1.3))
        .attr("stroke-opacity", opacity)
        .attr("class", "earlier");
  }
  std::vector<std::pair<double, double>> profile = points(chart.height_nm);
  // A finer curve, when given, replaces the straight segments between zones. The markers below
  // still stand at the zones' own heights.
  if (!chart.curve_radius.empty()) {
    profile = series_points(f, chart.curve_radius, chart.curve_height_nm);
  }
  plot.add(polyline(profile, kBlue, 2.2)).attr("class", "profile");
  svg.add(std::move(plot));
  // Markers stand on data the scale holds: left unclipped, the ones on the
  // frame show whole.
  Element nodes("g");
  for (const auto& [x, y] : points(chart.height_nm)) nodes.add(marker(x, y, kBlue, 3));
  svg.add(std::move(nodes));
  svg.add(legend(items, f.box.left, 8, f.box.width));
  return svg;
}

Element comparison_chart(const ComparisonChart& chart) {
  constexpr double kHeight = 320;
  const std::vector<LegendItem> items = {{chart.legend_then, Swatch::line, kGrey},
                                         {chart.legend_now, Swatch::line, kBlue},
                                         {chart.legend_change, Swatch::line, kRed}};
  // The three series share one list of radii and one height scale, so the change can be read
  // directly against the two profiles it separates.
  Extent xs;
  xs.add(chart.radius);
  Extent ys;
  ys.add(chart.then_nm);
  ys.add(chart.now_nm);
  ys.add(chart.change_nm);
  const Frame f = frame_for(items, kHeight, xs, Zero::include, ys, Zero::include);

  Element svg =
      framed_svg(chart.title, kHeight, "chart-comparison", "clip-comparison", f, chart.axes);
  Element plot = clipped_group("clip-comparison");
  const auto points = [&](const std::vector<double>& heights) {
    return series_points(f, chart.radius, heights);
  };
  plot.add(polyline(points(chart.then_nm), kGrey, 1.6)).attr("class", "then");
  plot.add(polyline(points(chart.now_nm), kBlue, 2.2)).attr("class", "now");
  plot.add(polyline(points(chart.change_nm), kRed, 1.8))
      .attr("stroke-dasharray", "6 3")
      .attr("class", "change");
  svg.add(std::move(plot));
  svg.add(legend(items, f.box.left, 8, f.box.width));
  return svg;
}

Element transverse_chart(const TransverseChart& chart) {
  constexpr double kHeight = 280;
  const std::vector<LegendItem> items = {{chart.legend_ratio, Swatch::marker, kBlue},
                                         {chart.legend_band, Swatch::area, kBandGreen}};
  Extent xs;
  xs.add(chart.radius);
  // Carries the scale out to radius_max even when the outermost zone lies well inside it.
  xs.add(chart.radius_max);
  Extent ys;
  ys.add(chart.ratio);
  // The scale holds at least -1.2 to 1.2, so both edges of the band at -1 and 1 lie inside the
  // plot with a margin, however small the ratios are. The band can therefore be drawn without a
  // clip.
  ys.add(-1.2);
  ys.add(1.2);
  const Frame f = frame_for(items, kHeight, xs, Zero::include, ys, Zero::include);

  Element svg =
      framed_svg(chart.title, kHeight, "chart-transverse", "clip-transverse", f, chart.axes);
  Element band("rect");
  band.attr("x", f.box.left).attr("y", f.py(1)).attr("width", f.box.width);
  // py(-1) is the larger coordinate, so the height is positive in this order.
  band.attr("height", f.py(-1) - f.py(1)).attr("fill", kBandGreen).attr("class", "band");
  svg.add(std::move(band)).attr("fill-opacity", 0.75);
  Element plot = clipped_group("clip-transverse");
  for (double edge : {-1.0, 1.0}) {
    plot.add(line(f.box.left, f.py(edge), f.box.right(), f.py(edge), kGreen, 1.2))
        .attr("stroke-dasharray", "5 3");
  }
  const std::vector<std::pair<double, double>> points = series_points(f, chart.radius, chart.ratio);
  plot.add(polyline(points, kBlue, 1.5));
  svg.add(std::move(plot));
  Element zones("g");
  for (std::size_t i = 0; i < points.size(); ++i) {
    // A ratio of exactly 1 or -1 still passes; -1.3 is drawn in red. The class carries the same
    // result as the colour.
    const bool inside = std::abs(chart.ratio[i]) <= 1;
    zones.add(marker(points[i].first, points[i].second, inside ? kBlue : kRed, 4.5))
        .attr("class", inside ? "zone pass" : "zone fail");
  }
  svg.add(std::move(zones));
  svg.add(legend(items, f.box.left, 8, f.box.width));
  return svg;
}

Element readings_chart(const ReadingsChart& chart) {
  constexpr double kHeight = 320;
  const std::vector<LegendItem> items = {{chart.legend_readings, Swatch::marker, kBlue},
                                         {chart.legend_theory, Swatch::line, kGreen},
                                         {chart.legend_tolerance, Swatch::area, kBandGreen}};
  // Error bars are all or nothing: unless there is one sem per reading, none is drawn and the
  // scale ignores them.
  const bool bars = chart.sem.size() == chart.reading.size() && !chart.sem.empty();
  Extent xs;
  xs.add(chart.radius);
  xs.add(chart.radius_max);
  Extent ys;
  for (std::size_t i = 0; i < chart.reading.size(); ++i) {
    // The ends of the bars go into the extent, not just the readings, so that the clip does not
    // cut them. A reading of 10 with a sem of 0.5 adds 9.5 and 10.5.
    const double e = bars ? chart.sem[i] : 0;
    ys.add(chart.reading[i] - e);
    ys.add(chart.reading[i] + e);
  }
  ys.add(chart.curve_reading);
  // The tolerance grows without bound towards the centre: the scale holds it
  // from the innermost zone outwards, and the clip cuts the rest.
  const double innermost = chart.radius.empty() ? 0 : chart.radius.front();
  for (std::size_t i = 0; i < chart.curve_radius.size(); ++i) {
    // The small allowance keeps a curve sample that stands on the innermost zone but falls short
    // of it by rounding.
    if (chart.curve_radius[i] + 1e-9 < innermost) continue;
    ys.add(chart.curve_reading[i] - chart.curve_tolerance[i]);
    ys.add(chart.curve_reading[i] + chart.curve_tolerance[i]);
  }
  // Zero is not forced into this scale: readings between 50.0 and 50.4 would be squeezed into a
  // flat line by a scale starting at 0.
  const Frame f = frame_for(items, kHeight, xs, Zero::include, ys, Zero::free);

  Element svg = framed_svg(chart.title, kHeight, "chart-readings", "clip-readings", f, chart.axes);
  Element plot = clipped_group("clip-readings");
  std::vector<std::pair<double, double>> upper;
  std::vector<std::pair<double, double>> lower;
  std::vector<std::pair<double, double>> centre;
  for (std::size_t i = 0; i < chart.curve_radius.size(); ++i) {
    const double x = f.px(chart.curve_radius[i]);
    const double c = chart.curve_reading[i];
    const double t = chart.curve_tolerance[i];
    // An infinite tolerance is held one plot height beyond the box, where the clip hides it, so
    // the path keeps finite coordinates.
    upper.emplace_back(x, f.py_held(c + t));
    lower.emplace_back(x, f.py_held(c - t));
    centre.emplace_back(x, f.py_held(c));
  }
  // The upper edge, then the lower one backwards, make one closed outline.
  upper.insert(upper.end(), lower.rbegin(), lower.rend());
  plot.add(area(upper, kBandGreen)).attr("class", "tolerance");
  plot.add(polyline(centre, kGreen, 1.8)).attr("class", "theory");
  for (std::size_t i = 0; i < chart.radius.size() && i < chart.reading.size(); ++i) {
    const double x = f.px(chart.radius[i]);
    // A zero sem would draw two caps on top of each other under the marker, so it gets no bar.
    if (bars && chart.sem[i] > 0) {
      const double top = f.py_held(chart.reading[i] + chart.sem[i]);
      const double bottom = f.py_held(chart.reading[i] - chart.sem[i]);
      Element bar("g");
      bar.attr("class", "error-bar");
      bar.add(line(x, top, x, bottom, kInk, 1.2));
      bar.add(line(x - 4, top, x + 4, top, kInk, 1.2));
      bar.add(line(x - 4, bottom, x + 4, bottom, kInk, 1.2));
      plot.add(std::move(bar));
    }
  }
  svg.add(std::move(plot));
  Element readings("g");
  for (std::size_t i = 0; i < chart.radius.size() && i < chart.reading.size(); ++i) {
    readings.add(marker(f.px(chart.radius[i]), f.py_held(chart.reading[i]), kBlue, 4))
        .attr("class", "reading");
  }
  svg.add(std::move(readings));
  svg.add(legend(items, f.box.left, 8, f.box.width));
  return svg;
}

Element history_chart(const HistoryChart& chart) {
  constexpr double kHeight = 270;
  constexpr double kPanelGap = 62;
  std::vector<LegendItem> items = {{chart.legend_current, Swatch::marker, kBlue}};
  if (chart.sessions.size() > 1) items.push_back({chart.legend_earlier, Swatch::marker, kGrey});
  if (chart.noise_floor_waves) items.push_back({chart.legend_noise_floor, Swatch::dashed, kRed});
  // The box is computed 18 units short and moved down by 18 for each panel, so its bottom ends up
  // at 270 - 46 = 224, the usual distance from the lower edge.
  const Box whole = plot_box(items, kHeight - 18);  // a line for the panels' titles
  // Limiting n to the shorter list keeps values[i] in range for both panels.
  const std::size_t n = std::min(chart.rms_waves.size(), chart.strehl.size());

  Element svg = chart_svg(chart.title, kHeight, "chart-history");
  // Sessions sit at 1 ... n on a scale from 0.5 to n + 0.5.
  Axis sessions;
  // The half unit at either end gives the first and last markers room inside the clip. With no
  // sessions both ends are 0.5, but then there is no label or point to map with px.
  sessions.lo = 0.5;
  sessions.hi = static_cast<double>(n) + 0.5;
  const double panel_width = (whole.width - kPanelGap) / 2;
  // Labels every `every` sessions, counted back from the latest, so that
  // they never touch, even with the latest one pushed back inside the chart.
  double widest = 0;
  for (const std::string& s : chart.sessions) widest = std::max(widest, text_width(s));
  const double slot = panel_width / std::max<double>(1, static_cast<double>(n));
  // How far frame_axes moves the latest label to the left to keep it inside the chart. That
  // label's centre has half a slot plus the right margin, less 2, before it would cross the edge.
  const double pushed = std::max(0.0, widest / 2 - (kRight - 2 + slot / 2));
  // Twenty sessions with labels of ten characters: the widest is 72, a slot 248 / 20 = 12.4,
  // pushed 36 - 22.2 = 13.8, so every is 91.8 / 12.4 rounded up, 8. Sessions 20, 12 and 4 are
  // labelled.
  const std::size_t every = std::max<std::size_t>(
      1, static_cast<std::size_t>(std::ceil((widest + kFont / 2 + pushed) / slot)));
  std::vector<XLabel> labels;
  for (std::size_t i = 0; i < n && i < chart.sessions.size(); ++i) {
    if ((n - 1 - i) % every == 0) labels.push_back({static_cast<double>(i + 1), chart.sessions[i]});
  }

  for (int panel = 0; panel < 2; ++panel) {
    const std::vector<double>& values = panel == 0 ? chart.rms_waves : chart.strehl;
    Frame f;
    f.box = whole;
    f.box.top += 18;
    f.box.width = panel_width;
    f.box.left = whole.left + panel * (panel_width + kPanelGap);
    f.x = sessions;
    Extent ys;
    for (std::size_t i = 0; i < n; ++i) ys.add(values[i]);
    if (panel == 0) {
      // Without this a floor above the highest RMS would fall outside the scale and its line would
      // be clipped away.
      if (chart.noise_floor_waves) ys.add(*chart.noise_floor_waves);
      f.y = scale_for(ys, Zero::include, f.box.height, Direction::vertical);
    } else {
      // The Strehl ratio on a scale ending at 1, down to below the lowest.
      const double low = ys.empty() ? 0.8 : std::clamp(ys.lo - 0.05, 0.0, 0.8);
      Extent strehl;
      strehl.add(low);
      strehl.add(1);
      f.y = scale_for(strehl, Zero::free, f.box.height, Direction::vertical);
    }
    // The panels have different boxes, so each needs a clip under its own id.
    const std::string id = panel == 0 ? "clip-history-rms" : "clip-history-strehl";
    svg.add(clip_rect(id, f.box));
    svg.add(frame_axes(f, {chart.x_title, ""}, labels));
    svg.add(text_at(f.box.left, f.box.top - 8, panel == 0 ? chart.rms_title : chart.strehl_title,
                    "start"))
        .attr("font-weight", "bold");
    Element plot = clipped_group(id);
    if (panel == 0 && chart.noise_floor_waves) {
      const double y = f.py(*chart.noise_floor_waves);
      plot.add(line(f.box.left, y, f.box.right(), y, kRed, 1.5)).attr("stroke-dasharray", "4 3");
    }
    std::vector<std::pair<double, double>> points;
    for (std::size_t i = 0; i < n; ++i) {
      points.emplace_back(f.px(static_cast<double>(i + 1)), f.py_held(values[i]));
    }
    plot.add(polyline(points, kBlue, 1.5));
    for (std::size_t i = 0; i < points.size(); ++i) {
      // chart.current is an index into the values; if it is n or more, no marker is highlighted.
      const bool current = i == chart.current;
      plot.add(
              marker(points[i].first, points[i].second, current ? kBlue : kGrey, current ? 5 : 3.5))
          .attr("class", current ? "session current" : "session");
    }
    svg.add(std::move(plot));
  }
  svg.add(legend(items, whole.left, 8, whole.width));
  return svg;
}

Element contrast_chart(const ContrastChart& chart) {
  constexpr double kHeight = 240;
  const std::vector<LegendItem> items = {{chart.legend_frames, Swatch::marker, kBlue},
                                         {chart.legend_line, Swatch::line, kRed}};
  Extent xs;
  xs.add(chart.knife);
  Extent ys;
  ys.add(chart.contrast);
  // Holds at least -0.5 to 0.5, so that small scatter around zero is not blown up to the full
  // height.
  ys.add(-0.5);
  ys.add(0.5);
  const Frame f = frame_for(items, kHeight, xs, Zero::free, ys, Zero::include);
  const std::string clip = "clip-contrast-" + chart.id;
  Element svg = framed_svg(chart.title, kHeight, "chart-contrast-" + chart.id, clip, f, chart.axes);
  Element plot = clipped_group(clip);
  if (chart.null) {
    // The line's ends where it leaves the plot, so that no end is held
    // back and the line keeps its slope.
    double from = f.x.lo;
    double to = f.x.hi;
    // A level line never meets the top or bottom, and dividing by its slope would fail, so it runs
    // the full width. Otherwise, with y from -1 to 1, intercept -10 and slope 2, the crossings are
    // 4.5 and 5.5. Taking the smaller and larger of the two makes a falling line work as well.
    if (chart.slope != 0) {
      const double a = (f.y.lo - chart.intercept) / chart.slope;
      const double b = (f.y.hi - chart.intercept) / chart.slope;
      from = std::max(from, std::min(a, b));
      to = std::min(to, std::max(a, b));
    }
    std::vector<std::pair<double, double>> fitted;
    for (double x : {from, to}) {
      fitted.emplace_back(f.px(x), f.py_held(chart.intercept + chart.slope * x));
    }
    plot.add(polyline(fitted, kRed, 1.5)).attr("class", "fit");
    plot.add(line(f.px(*chart.null), f.box.top, f.px(*chart.null), f.box.bottom(), kRed, 1))
        .attr("stroke-dasharray", "4 3")
        .attr("class", "null");
  }
  svg.add(std::move(plot));
  Element frames("g");
  for (std::size_t i = 0; i < chart.knife.size() && i < chart.contrast.size(); ++i) {
    // These markers are outside the clipped group, so a frame without a finite contrast has to be
    // skipped rather than left to the clip.
    if (!std::isfinite(chart.contrast[i])) continue;
    // A frame beyond the end of the used list counts as left out of the fit.
    const bool in_fit = i < chart.used.size() && chart.used[i];
    frames
        .add(
            marker(f.px(chart.knife[i]), f.py_held(chart.contrast[i]), in_fit ? kBlue : kGrey, 2.5))
        .attr("class", in_fit ? "frame used" : "frame");
  }
  svg.add(std::move(frames));
  svg.add(legend(items, f.box.left, 8, f.box.width));
  return svg;
}

Element curves_chart(const CurvesChart& chart) {
  constexpr double kHeight = 280;
  std::vector<LegendItem> items;
  // The first curve is the one the chart is about, solid and blue; the others are dashed grey
  // references. Their order in chart.curves therefore matters.
  for (std::size_t i = 0; i < chart.curves.size(); ++i) {
    items.push_back(
        {chart.curves[i].label, i == 0 ? Swatch::line : Swatch::dashed, i == 0 ? kBlue : kGrey});
  }
  Extent xs;
  xs.add(chart.x);
  Extent ys;
  // Zero and y_high are held in the scale whatever the curves reach.
  ys.add(0);
  ys.add(chart.y_high);
  for (const CurvesChart::Curve& curve : chart.curves) ys.add(curve.y);
  const Frame f = frame_for(items, kHeight, xs, Zero::include, ys, Zero::include);

  const std::string clip = "clip-" + chart.id;
  // The svg takes chart.id as it stands, so the clip's prefix is what keeps the two ids apart.
  Element svg = framed_svg(chart.title, kHeight, chart.id, clip, f, chart.axes);
  Element plot = clipped_group(clip);
  // The references first, so that the mirror's curve lies on top.
  for (std::size_t i = chart.curves.size(); i-- > 0;) {
    const std::vector<std::pair<double, double>> points =
        series_points(f, chart.x, chart.curves[i].y);
    if (i == 0) {
      plot.add(polyline(points, kBlue, 2.2)).attr("class", "curve mirror");
    } else {
      plot.add(polyline(points, kGrey, 1.6))
          .attr("stroke-dasharray", "5 3")
          .attr("class", "curve reference");
    }
  }
  svg.add(std::move(plot));
  svg.add(legend(items, f.box.left, 8, f.box.width));
  return svg;
}

// The chart is taken by value and moved into the figure, so a caller can pass a freshly built one
// without copying its tree.
Element chart_figure(std::string_view caption, Element chart) {
  Element f("figure");
  f.add("figcaption").text(caption);
  f.add(std::move(chart));
  return f;
}

}  // namespace foucault::report

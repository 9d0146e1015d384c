// The zone mask. Each zone has two windows, left and right of the centre on
// the horizontal diameter, shaped as sectors of the annulus between its
// boundaries, 30 degrees high. Between neighbouring windows a bridge of card
// is left on the boundary, so that the mask holds together; its width is a
// hundredth of the diameter (1.5 mm at least) and at most a third of the
// narrower zone. The boundary itself is drawn as a thin dashed circle in the
// middle of the bridge and its radius written above the right window.
#include "report/print/mask.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "entry/zone_proposal.h"
#include "report/html/axis.h"
#include "report/html/markup.h"

namespace foucault::report {

namespace {

constexpr double kHalfAngleDeg = 15;
constexpr int kMinZones = 2;
constexpr int kMaxZones = 10;

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// A window between radii inner and outer, centred on the direction `toward`
// (0 to the right, 180 to the left), in the mask's coordinates: centre at
// (c, c), y down.
std::string window_path(double c, double inner, double outer, double toward_deg) {
  const double a0 = radians(toward_deg - kHalfAngleDeg);
  const double a1 = radians(toward_deg + kHalfAngleDeg);
  const auto point = [&](double r, double a) {
    return format_number(c + r * std::cos(a), 3) + " " + format_number(c + r * std::sin(a), 3);
  };
  const std::string ro = format_number(outer, 3);
  const std::string ri = format_number(inner, 3);
  std::string d = std::string("M") + point(outer, a0);
  d += " A" + ro + " " + ro + " 0 0 1 " + point(outer, a1);
  d += " L" + point(inner, a1);
  if (inner > 0) {
    d += " A" + ri + " " + ri + " 0 0 0 " + point(inner, a0);
  }
  return d + " Z";
}

// The largest of 1, 2, 5 x 10^k millimetres not above x.
double scale_bar_mm(double x) {
  const double power = std::pow(10.0, std::floor(std::log10(x)));
  for (double m : {5.0, 2.0, 1.0}) {
    if (m * power <= x) return m * power;
  }
  return power;
}

std::string radius_label(double r, MaskLayout layout) {
  return format_fixed(r, layout == MaskLayout::program ? 0 : 1);
}

}  // namespace

std::vector<double> equal_area_radii(double diameter_mm, int zones) {
  std::vector<double> radii;
  for (int k = 1; k <= zones; ++k) radii.push_back(diameter_mm / 2 * std::sqrt(double(k) / zones));
  return radii;
}

std::vector<double> program_radii(double diameter_mm, int zones) {
  std::vector<double> radii;
  for (int i = 1; i <= zones; ++i) radii.push_back(proposed_radius(i, zones, diameter_mm));
  return radii;
}

MaskOrError make_mask(const MaskRequest& request) {
  const double d = request.diameter_mm;
  if (!(d >= 50 && d <= 1000)) return {{}, "--diameter: must be from 50 to 1000 mm"};
  Mask mask;
  mask.diameter_mm = d;
  mask.layout = request.layout;
  if (request.focal_length_mm) {
    const double f = *request.focal_length_mm;
    if (!(f >= d && f <= 100 * d)) {
      return {{},
              "--focal-length: must be from the diameter to 100 times it (" + format_number(d, 3) +
                  " to " + format_number(100 * d, 3) + " mm)"};
    }
    mask.focal_length_mm = f;
    mask.advised_zones = static_cast<int>(accepted_zone_count(suggested_zone_count(d, f)));
  } else if (request.layout == MaskLayout::program) {
    return {{}, "--focal-length: the program layout needs the focal length"};
  }
  int zones = 0;
  if (request.zones) {
    zones = *request.zones;
  } else if (request.layout == MaskLayout::program) {
    zones = *mask.advised_zones;
  } else {
    return {{}, "--zones: the number of zones is needed"};
  }
  if (zones < kMinZones || zones > kMaxZones) {
    return {{}, "--zones: must be a whole number from 2 to 10"};
  }
  mask.radii_mm =
      request.layout == MaskLayout::program ? program_radii(d, zones) : equal_area_radii(d, zones);
  return {mask, ""};
}

std::string mask_svg(const Mask& mask, const PageTexts& t) {
  const double size = mask.diameter_mm;
  const double c = size / 2;
  const std::size_t n = mask.radii_mm.size();
  const std::string mm = format_number(size, 3);

  Element svg("svg");
  svg.attr("xmlns", "http://www.w3.org/2000/svg")
      .attr("width", mm + "mm")
      .attr("height", mm + "mm")
      .attr("viewBox", "0 0 " + mm + " " + mm)
      .attr("font-family", "sans-serif");
  const std::string layout(mask.layout == MaskLayout::program ? t.mask_layout_program
                                                              : t.mask_layout_equal_area);
  const std::string title = fill(t.mask_title, {format_number(size, 1), std::to_string(n), layout});
  svg.add("title").text(title);

  // The bridges: a hundredth of the diameter, never more than a third of
  // the narrower zone on either side.
  std::vector<double> bounds = {0};
  bounds.insert(bounds.end(), mask.radii_mm.begin(), mask.radii_mm.end());
  double narrowest = size;
  for (std::size_t i = 1; i < bounds.size(); ++i) {
    narrowest = std::min(narrowest, bounds[i] - bounds[i - 1]);
  }
  const double bridge = std::min(std::max(1.5, size / 100), narrowest / 3);
  const double font = std::clamp(size / 45, 1.8, 4.5);
  // The radii stand side by side above the windows: never taller than the
  // room between two boundaries.
  const double label_font =
      std::min(font * 0.8, std::max(0.8, narrowest * std::cos(radians(kHalfAngleDeg)) * 0.8));

  Element disc("circle");
  disc.attr("cx", c).attr("cy", c).attr("r", c - 0.2).attr("fill", "#fff");
  disc.attr("stroke", "#000").attr("stroke-width", 0.4).attr("class", "outline");
  svg.add(std::move(disc));

  Element boundaries("g");
  boundaries.attr("fill", "none").attr("stroke", "#888").attr("stroke-width", 0.2);
  boundaries.attr("stroke-dasharray", "1.2 0.8").attr("class", "boundaries");
  for (std::size_t i = 0; i + 1 < n; ++i) {
    boundaries.add("circle").attr("cx", c).attr("cy", c).attr("r", mask.radii_mm[i]);
  }
  svg.add(std::move(boundaries));

  Element windows("g");
  windows.attr("fill", "#c8c8c8").attr("stroke", "#000").attr("stroke-width", 0.3);
  windows.attr("class", "windows");
  Element numbers("g");
  numbers.attr("text-anchor", "middle").attr("fill", "#000");
  for (std::size_t i = 1; i < bounds.size(); ++i) {
    const double inner = i == 1 ? bridge : bounds[i - 1] + bridge / 2;
    const double outer = i == n ? bounds[i] - bridge : bounds[i] - bridge / 2;
    for (double toward : {0.0, 180.0}) {
      windows.add("path").attr("d", window_path(c, inner, outer, toward));
    }
    const double width = outer - inner;
    const double number_font = std::min(font, width * 0.6);
    Element& number = numbers.add("text");
    number.attr("x", c + (inner + outer) / 2).attr("y", c + number_font * 0.35);
    number.attr("font-size", number_font).text(std::to_string(i));
  }
  svg.add(std::move(windows));
  svg.add(std::move(numbers));

  // Each radius upright above the right window's corner, on its boundary.
  Element labels("g");
  labels.attr("font-size", label_font).attr("fill", "#000").attr("class", "radii");
  const double a = radians(kHalfAngleDeg);
  for (double r : mask.radii_mm) {
    const double x = c + r * std::cos(a);
    const double y = c - r * std::sin(a) - 1;
    const double inward = std::min(x, size - label_font / 2);  // the rim's label stays on the card
    labels.add("text")
        .attr("x", inward)
        .attr("y", y)
        .attr("dominant-baseline", "central")
        .attr("transform",
              "rotate(-90 " + format_number(inward, 3) + " " + format_number(y, 3) + ")")
        .text(radius_label(r, mask.layout));
  }
  svg.add(std::move(labels));

  Element cross("path");
  const double arm = std::min(3.0, bridge);
  cross.attr("d", std::string("M") + format_number(c - arm, 3) + " " + format_number(c, 3) + " H" +
                      format_number(c + arm, 3) + " M" + format_number(c, 3) + " " +
                      format_number(c - arm, 3) + " V" + format_number(c + arm, 3));
  cross.attr("stroke", "#000").attr("stroke-width", 0.25);
  svg.add(std::move(cross));

  // The caption and a scale bar in the lower half of the disc, clear of the
  // windows, to check that the print kept the scale.
  Element caption("g");
  caption.attr("font-size", font).attr("text-anchor", "middle").attr("fill", "#000");
  caption.attr("class", "caption");
  double y = c + c * 0.36;
  const double leading = font * 1.35;
  std::vector<std::string> lines = {fill(t.mask_heading, {format_number(size, 1)}),
                                    fill(t.mask_zones, {std::to_string(n), layout})};
  if (mask.focal_length_mm && mask.advised_zones) {
    lines.push_back(fill(t.mask_advised, {format_number(*mask.focal_length_mm / size, 2),
                                          std::to_string(*mask.advised_zones)}));
  }
  lines.emplace_back(t.mask_cut);
  // A card-white ground under the texts, so that the boundaries do not run
  // through them.
  std::size_t widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  const double ground_width =
      std::min(size * 0.8, static_cast<double>(widest) * font * 0.55 + font);
  const double ground_height = leading * (static_cast<double>(lines.size()) + 1.6);
  Element ground("rect");
  ground.attr("x", c - ground_width / 2).attr("y", y - font * 1.1);
  ground.attr("width", ground_width).attr("height", ground_height).attr("fill", "#fff");
  caption.add(std::move(ground));
  for (const std::string& line : lines) {
    caption.add("text").attr("x", c).attr("y", y).text(line);
    y += leading;
  }
  y += leading * 0.2;
  const double bar = scale_bar_mm(size / 2);
  Element& scale = caption.add("path");
  scale.attr("d", std::string("M") + format_number(c - bar / 2, 3) + " " + format_number(y, 3) +
                      " h" + format_number(bar, 3));
  scale.attr("stroke", "#000").attr("stroke-width", 0.5).attr("class", "scale");
  y += leading;
  caption.add("text").attr("x", c).attr("y", y).text(fill(t.mask_scale, {format_number(bar)}));
  svg.add(std::move(caption));

  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + svg.write(Syntax::xml) + "\n";
}

}  // namespace foucault::report

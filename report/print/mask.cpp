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
#include "report/figuring_texts.h"
#include "report/html/axis.h"
#include "report/html/markup.h"

namespace foucault::report {

namespace {

constexpr double kHalfAngleDeg = kMaskWindowHalfAngleDeg;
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

constexpr double kA4WidthMm = 210;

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

std::vector<double> mask_boundaries_mm(const Mask& mask) {
  std::vector<double> bounds = {mask.first_inner_mm};
  bounds.insert(bounds.end(), mask.radii_mm.begin(), mask.radii_mm.end());
  return bounds;
}

namespace {

// The narrowest room between two boundaries; the diameter with one alone.
double narrowest_zone_mm(const Mask& mask) {
  const std::vector<double> bounds = mask_boundaries_mm(mask);
  double narrowest = mask.diameter_mm;
  for (std::size_t i = 1; i < bounds.size(); ++i) {
    narrowest = std::min(narrowest, bounds[i] - bounds[i - 1]);
  }
  return narrowest;
}

}  // namespace

double mask_bridge_mm(const Mask& mask) {
  return std::min(std::max(1.5, mask.diameter_mm / 100), narrowest_zone_mm(mask) / 3);
}

MaskFonts mask_fonts(const Mask& mask) {
  MaskFonts fonts;
  fonts.text_mm = std::clamp(mask.diameter_mm / 45, 1.8, 4.5);
  fonts.radii_mm =
      std::min(fonts.text_mm * 0.8,
               std::max(0.8, narrowest_zone_mm(mask) * std::cos(radians(kHalfAngleDeg)) * 0.8));
  return fonts;
}

std::vector<MaskWindow> mask_windows(const Mask& mask) {
  const double bridge = mask_bridge_mm(mask);
  const std::size_t n = mask.radii_mm.size();
  std::vector<MaskWindow> windows;
  double inner_bound = mask.first_inner_mm;
  for (std::size_t i = 0; i < n; ++i) {
    const double outer_bound = mask.radii_mm[i];
    const double inner = inner_bound == 0 ? bridge : inner_bound + bridge / 2;
    // The rim keeps a whole bridge, the card's edge.
    const bool rim = i + 1 == n && outer_bound >= mask.diameter_mm / 2;
    const double outer = rim ? outer_bound - bridge : outer_bound - bridge / 2;
    windows.push_back({inner, outer});
    inner_bound = outer_bound;
  }
  return windows;
}

double mask_scale_bar_mm(const Mask& mask) {
  if (mask.units == notebook::Units::in) {
    for (double inches : {4.0, 2.0}) {
      if (inches * notebook::kMmPerInch <= mask.diameter_mm / 2)
        return inches * notebook::kMmPerInch;
    }
    return notebook::kMmPerInch;
  }
  return scale_bar_mm(mask.diameter_mm / 2);
}

std::string mask_radius_label(const Mask& mask, double radius_mm) {
  if (mask.units == notebook::Units::in) return format_fixed(radius_mm / notebook::kMmPerInch, 2);
  if (mask.layout == MaskLayout::program && !mask.staggered) return format_fixed(radius_mm, 0);
  return format_fixed(radius_mm, 1);
}

Mask staggered_mask(const Mask& mask) {
  Mask second = mask;
  second.staggered = true;
  second.radii_mm.clear();
  double inner = 0;
  for (std::size_t i = 0; i < mask.radii_mm.size(); ++i) {
    const double middle = (inner + mask.radii_mm[i]) / 2;
    if (i == 0) {
      second.first_inner_mm = middle;
    } else {
      second.radii_mm.push_back(middle);
    }
    inner = mask.radii_mm[i];
  }
  return second;
}

MaskOrError mask_from_notebook(const notebook::Notebook& book) {
  const analysis::Mirror& mirror = book.mirror;
  const double d = mirror.diameter_mm;
  if (!(d >= 50 && d <= 1000)) return {{}, "mirror.diameter: the mask is for 50 to 1000 mm"};
  if (mirror.zones_mm.size() < 2) return {{}, "mirror.zones: the mask needs 2 zones or more"};
  Mask mask;
  mask.diameter_mm = d;
  mask.layout = MaskLayout::notebook;
  mask.radii_mm = mirror.zones_mm;
  mask.units = book.units;
  return {mask, ""};
}

namespace {

// One screen drawn with its top edge at `top` on the sheet.
Element mask_group(const Mask& mask, const PageTexts& t, double top) {
  const double size = mask.diameter_mm;
  const double c = size / 2;
  const std::size_t n = mask.radii_mm.size();
  const bool inches = mask.units == notebook::Units::in;
  const FiguringTexts& f = figuring_texts(t.lang);
  const std::string layout(mask.staggered                        ? f.mask_layout_staggered
                           : mask.layout == MaskLayout::program  ? t.mask_layout_program
                           : mask.layout == MaskLayout::notebook ? f.mask_layout_notebook
                                                                 : t.mask_layout_equal_area);
  Element group("g");
  if (top != 0) group.attr("transform", "translate(0 " + format_number(top, 3) + ")");

  const double bridge = mask_bridge_mm(mask);
  const std::vector<double> bounds = mask_boundaries_mm(mask);
  const MaskFonts fonts = mask_fonts(mask);
  const double font = fonts.text_mm;
  const double label_font = fonts.radii_mm;

  Element disc("circle");
  disc.attr("cx", c).attr("cy", c).attr("r", c - 0.2).attr("fill", "#fff");
  disc.attr("stroke", "#000").attr("stroke-width", 0.4).attr("class", "outline");
  group.add(std::move(disc));

  Element boundaries("g");
  boundaries.attr("fill", "none").attr("stroke", "#888").attr("stroke-width", 0.2);
  boundaries.attr("stroke-dasharray", "1.2 0.8").attr("class", "boundaries");
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    if (bounds[i] <= 0 || bounds[i] >= c) continue;
    boundaries.add("circle").attr("cx", c).attr("cy", c).attr("r", bounds[i]);
  }
  group.add(std::move(boundaries));

  Element windows("g");
  windows.attr("fill", "#c8c8c8").attr("stroke", "#000").attr("stroke-width", 0.3);
  windows.attr("class", "windows");
  Element numbers("g");
  numbers.attr("text-anchor", "middle").attr("fill", "#000");
  const std::vector<MaskWindow> cut = mask_windows(mask);
  for (std::size_t i = 0; i < cut.size(); ++i) {
    const double inner = cut[i].inner_mm;
    const double outer = cut[i].outer_mm;
    for (double toward : {0.0, 180.0}) {
      windows.add("path").attr("d", window_path(c, inner, outer, toward));
    }
    const double width = outer - inner;
    const double number_font = std::min(font, width * 0.6);
    Element& number = numbers.add("text");
    number.attr("x", c + (inner + outer) / 2).attr("y", c + number_font * 0.35);
    number.attr("font-size", number_font).text(std::to_string(i + 1));
  }
  group.add(std::move(windows));
  group.add(std::move(numbers));

  // Each radius upright above the right window's corner, on its boundary.
  Element labels("g");
  labels.attr("font-size", label_font).attr("fill", "#000").attr("class", "radii");
  const double a = radians(kHalfAngleDeg);
  for (double r : bounds) {
    if (r <= 0) continue;
    const double x = c + r * std::cos(a);
    const double y = c - r * std::sin(a) - 1;
    const double inward = std::min(x, size - label_font / 2);  // the rim's label stays on the card
    labels.add("text")
        .attr("x", inward)
        .attr("y", y)
        .attr("dominant-baseline", "central")
        .attr("transform",
              "rotate(-90 " + format_number(inward, 3) + " " + format_number(y, 3) + ")")
        .text(mask_radius_label(mask, r));
  }
  group.add(std::move(labels));

  Element cross("path");
  const double arm = std::min(3.0, bridge);
  cross.attr("d", std::string("M") + format_number(c - arm, 3) + " " + format_number(c, 3) + " H" +
                      format_number(c + arm, 3) + " M" + format_number(c, 3) + " " +
                      format_number(c - arm, 3) + " V" + format_number(c + arm, 3));
  cross.attr("stroke", "#000").attr("stroke-width", 0.25);
  group.add(std::move(cross));

  // The caption and a scale bar in the lower half of the disc, clear of the
  // windows, to check that the print kept the scale.
  Element caption("g");
  caption.attr("font-size", font).attr("text-anchor", "middle").attr("fill", "#000");
  caption.attr("class", "caption");
  double y = c + c * 0.36;
  const double leading = font * 1.35;
  const std::string heading =
      inches ? fill(f.mask_heading_inches, {format_fixed(size / notebook::kMmPerInch, 2)})
             : fill(t.mask_heading, {format_number(size, 1)});
  std::vector<std::string> lines = {heading, fill(t.mask_zones, {std::to_string(n), layout})};
  if (mask.focal_length_mm && mask.advised_zones) {
    lines.push_back(fill(t.mask_advised, {format_number(*mask.focal_length_mm / size, 2),
                                          std::to_string(*mask.advised_zones)}));
  }
  lines.emplace_back(inches ? f.mask_cut_inches : t.mask_cut);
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
  const double bar = mask_scale_bar_mm(mask);
  Element& scale = caption.add("path");
  scale.attr("d", std::string("M") + format_number(c - bar / 2, 3) + " " + format_number(y, 3) +
                      " h" + format_number(bar, 3));
  scale.attr("stroke", "#000").attr("stroke-width", 0.5).attr("class", "scale");
  y += leading;
  caption.add("text").attr("x", c).attr("y", y).text(
      inches ? fill(f.mask_scale_inches, {format_number(bar / notebook::kMmPerInch)})
             : fill(t.mask_scale, {format_number(bar)}));
  group.add(std::move(caption));
  return group;
}

// The room between the two screens of a staggered sheet.
constexpr double kScreenGapMm = 10;

}  // namespace

std::string mask_svg(const Mask& mask, const PageTexts& t, const Mask* second) {
  const double size = mask.diameter_mm;
  const std::size_t n = mask.radii_mm.size();
  const std::string mm = format_number(size, 3);
  const double height = second ? 2 * size + kScreenGapMm : size;
  const std::string tall = format_number(height, 3);

  Element svg("svg");
  svg.attr("xmlns", "http://www.w3.org/2000/svg")
      .attr("width", mm + "mm")
      .attr("height", tall + "mm")
      .attr("viewBox", "0 0 " + mm + " " + tall)
      .attr("font-family", "sans-serif");
  const FiguringTexts& f = figuring_texts(t.lang);
  const std::string layout(mask.layout == MaskLayout::program    ? t.mask_layout_program
                           : mask.layout == MaskLayout::notebook ? f.mask_layout_notebook
                                                                 : t.mask_layout_equal_area);
  const std::string title = fill(t.mask_title, {format_number(size, 1), std::to_string(n), layout});
  svg.add("title").text(title);
  // A browser prints a page with margins of its own and shrinks what does
  // not fit between them: a margin of the room the paper leaves beside the
  // mask (A4, the narrower of A4 and Letter, 210 mm wide) keeps it at 1:1.
  const double margin = std::clamp((kA4WidthMm - size) / 2 - 0.5, 0.0, 10.0);
  svg.add("style").text("@page { margin: " + format_number(margin, 1) + "mm }");
  svg.add(mask_group(mask, t, 0));
  if (second) svg.add(mask_group(*second, t, size + kScreenGapMm));
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + svg.write(Syntax::xml) + "\n";
}

}  // namespace foucault::report

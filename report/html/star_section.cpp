// The star test's section of the HTML report.
#include "report/html/star_section.h"

#include <cmath>
#include <string>

#include "parallel/pool.h"
#include "report/html/axis.h"
#include "report/images/png_image.h"
#include "report/page_texts.h"

namespace foucault::report {

namespace {

// Turns a computed star test into a section of the page: a sentence of figures, three charts of
// the mirror against a perfect one, and two defocused star images. The chart functions only pair
// the test's sample arrays with titles and axes, while star_section() calls them, has the curves
// drawn and assembles the elements. Only the two images are computed here, side by side on the
// pool, and they are embedded as PNG data.
std::string three(double value) { return format_fixed(value, 3); }

// Zero and positive values get a plus sign, and the minus of a negative value comes from the
// number itself: 0.125 gives "+0.125".
std::string signed_three(double value) {
  std::string text = value >= 0 ? "+" : "";
  text += three(value);
  return text;
}

// The MTF at half the cutoff, the figure an observer of planets reads.
double at_half(const std::vector<double>& frequency, const std::vector<double>& mtf) {
  // Looks the sample up instead of interpolating, so the frequency grid, in fractions of the
  // cutoff, has to contain 0.5. The tolerance accepts a grid value such as 0.49999999999999994
  // left by rounding. Without such a sample the result is NaN. The two arrays must be parallel.
  for (std::size_t i = 0; i < frequency.size(); ++i) {
    if (std::abs(frequency[i] - 0.5) < 1e-9) return mtf[i];
  }
  return NAN;
}

// The caption also serves as the alternative text. Width and height are the image's own pixels, so
// the page reserves the room before the picture is decoded.
Element image_figure(const optics::Image& image, const std::string& caption,
                     const std::string& css_class) {
  Element f("figure");
  f.attr("class", css_class).attr("style", "margin:0;text-align:center");
  Element img("img");
  img.attr("src", png_data_address(grey_png(image)))
      .attr("alt", caption)
      .attr("width", image.width)
      .attr("height", image.height)
      .attr("style", "display:block;background:#000");
  f.add(std::move(img));
  f.add("figcaption").text(caption);
  return f;
}

}  // namespace

// Both curves are plotted against the one radius array, so each needs a value for each radius. The
// mirror comes first and the perfect mirror second, as in the two other charts.
CurvesChart psf_chart_data(const StarReport& star, const StarTexts& t) {
  CurvesChart chart;
  chart.title = std::string(t.psf_title);
  chart.id = "chart-psf";
  chart.axes = {std::string(t.radius_axis), std::string(t.psf_axis)};
  chart.x = star.test.radius;
  chart.curves = {{std::string(t.legend_mirror), star.test.psf},
                  {std::string(t.legend_perfect), star.test.psf_perfect}};
  return chart;
}

// Uses the same radii as the PSF chart, so the two can be read against each other at one radius.
CurvesChart encircled_energy_chart_data(const StarReport& star, const StarTexts& t) {
  CurvesChart chart;
  chart.title = std::string(t.ee_title);
  chart.id = "chart-encircled-energy";
  chart.axes = {std::string(t.radius_axis), std::string(t.ee_axis)};
  chart.x = star.test.radius;
  chart.curves = {{std::string(t.legend_mirror), star.test.encircled_energy},
                  {std::string(t.legend_perfect), star.test.encircled_energy_perfect}};
  return chart;
}

// The horizontal samples here are the frequencies that at_half() searches, so its figures in the
// note are points of these curves.
CurvesChart mtf_chart_data(const StarReport& star, const StarTexts& t) {
  CurvesChart chart;
  chart.title = std::string(t.mtf_title);
  chart.id = "chart-mtf";
  chart.axes = {std::string(t.frequency_axis), std::string(t.mtf_axis)};
  chart.x = star.test.frequency;
  chart.curves = {{std::string(t.legend_mirror), star.test.mtf},
                  {std::string(t.legend_perfect), star.test.mtf_perfect}};
  return chart;
}

Element star_section(const StarReport& star, const StarTexts& t) {
  const optics::StarTest& test = star.test;
  Element s("section");
  s.attr("id", "star");
  s.add("h2").text(t.section);
  // The values fill the note's places in this order, which the texts of every language must
  // follow: Strehl at the diffraction focus, Strehl at best focus, the signed shift to best focus
  // in waves, then the MTF at half the cutoff for the mirror and for the perfect one.
  s.add("p")
      .attr("class", "note")
      .text(fill(t.section_note,
                 {three(test.strehl_diffraction), three(test.strehl_best_focus),
                  signed_three(test.best_focus_waves), three(at_half(test.frequency, test.mtf)),
                  three(at_half(test.frequency, test.mtf_perfect))}));
  Element grid("div");
  grid.attr("class", "chart-grid");
  grid.add(chart_figure(t.psf_title, curves_chart(psf_chart_data(star, t))));
  grid.add(chart_figure(t.ee_title, curves_chart(encircled_energy_chart_data(star, t))));
  grid.add(chart_figure(t.mtf_title, curves_chart(mtf_chart_data(star, t))));
  s.add(std::move(grid));

  const std::string waves = format_number(star.defocus_waves, 2);
  Element pair("div");
  pair.attr("class", "star-images")
      .attr("style", "display:flex;flex-wrap:wrap;gap:1.5em;break-inside:avoid");
  // The two sides are drawn at once on the pool.
  optics::Image inside;
  // Each task writes only its own image, so no lock is needed. The images are read right after the
  // call, which relies on run_together() returning once both tasks have ended.
  optics::Image outside;
  parallel::run_together(
      [&] { inside = defocused_image(star, optics::FocusSide::inside, kStarPageSize); },
      [&] { outside = defocused_image(star, optics::FocusSide::outside, kStarPageSize); });
  pair.add(image_figure(inside, fill(t.inside, {waves}), "star-inside"));
  pair.add(image_figure(outside, fill(t.outside, {waves}), "star-outside"));
  s.add(std::move(pair));
  s.add("p").attr("class", "note").text(t.images_note);
  return s;
}

}  // namespace foucault::report

// The tester's pictures in the HTML report.
#include "report/html/tester_section.h"

#include <cmath>
#include <string>

#include "analysis/surface.h"
#include "notebook/notebook.h"
#include "parallel/pool.h"
#include "report/html/axis.h"
#include "report/images/png_image.h"

namespace foucault::report {

namespace {

// Chooses knife and grating positions that show a mirror's errors well and draws the tester's view
// at each, measured mirror beside target. tester_pairs() works out the positions in millimetres;
// tester_section() renders two pictures for each pair in parallel, then builds the captions and
// figures in order on one thread. The two stages are tied by order: pictures alternate measured
// and target, and the Ronchi pair inside focus comes before the one outside.
constexpr double kRonchiLinesPerInch = 100;
constexpr double kFoucaultZoneFraction = 0.7;
constexpr int kRonchiBands = 4;

// Takes millimetres and shows them in the notebook's unit, with the decimals used for readings
// rather than those for radii.
std::string length(double mm, const Lengths& len) {
  return format_fixed(mm * len.per_mm, len.reading_decimals) + " " + std::string(len.unit);
}

// A square picture of kTesterPicturePx, given as its PNG's data address.
Element picture(const std::string& address, const std::string& alt, std::string_view caption) {
  Element f("figure");
  f.attr("style", "margin:0;text-align:center");
  // The reference holds only until the figure gets its caption, so all the image's attributes are
  // set first.
  Element& img = f.add("img");
  img.attr("src", address);
  img.attr("width", kTesterPicturePx).attr("height", kTesterPicturePx).attr("alt", alt);
  img.attr("style", "display:block;max-width:100%;height:auto");
  f.add("figcaption").text(caption);
  return f;
}

}  // namespace

std::vector<TesterPair> tester_pairs(const analysis::Mirror& m, const analysis::Analysis& a) {
  std::vector<TesterPair> pairs;
  // Without zones there is nothing to aim at; returning here also protects the indexing, the
  // division by the count and the call to front() below. The section then shows its heading and
  // note with an empty grid.
  if (a.zones.empty()) return pairs;
  const double semi = m.diameter_mm / 2;
  std::size_t nearest = 0;
  double offset = 0;
  for (std::size_t i = 0; i < a.zones.size(); ++i) {
    const double h = a.zones[i].effective_radius_mm;
    // The strict comparison keeps the earlier zone on a tie. With a semi-diameter of 100 mm the
    // aim is 70 mm, so of zones at 45, 68 and 90 mm the second is taken.
    if (std::abs(h - kFoucaultZoneFraction * semi) <
        std::abs(a.zones[nearest].effective_radius_mm - kFoucaultZoneFraction * semi)) {
      nearest = i;
    }
    offset += a.zones[i].reading_mm - a.zones[i].theoretical_mm;
  }
  // The mean distance between the micrometer's zero and the theory's: differences of 10.1 and 10.3
  // mm give 10.2 mm.
  offset /= static_cast<double>(a.zones.size());
  // The measured side stands at the zone's own reading, not at the target plus the mean offset, so
  // this zone is nulled in both pictures.
  pairs.push_back({optics::TesterPattern::foucault, a.zones[nearest].reading_mm,
                   a.zones[nearest].theoretical_mm, nearest});

  const double k = m.tester == analysis::Tester::fixed ? 0.5 : 1.0;
  const double period = notebook::kMmPerInch / kRonchiLinesPerInch;
  // With a fixed source only the grating moves, so the beam's width there grows half as fast and
  // the shift doubles. For R = 2400 mm and D = 200 mm, 4 bands of 0.254 mm need 4 x 0.254 x 2400 /
  // 400 = 6.096 mm, or 12.192 mm with a fixed source.
  const double shift = kRonchiBands * period * m.radius_of_curvature_mm / (2 * k * m.diameter_mm);
  // Subtracting the first zone's theoretical reading puts the centre on the scale where zone 1
  // stands at 0.
  const double centre = analysis::theoretical_reading(m, 0) -
                        analysis::theoretical_reading(m, a.zones.front().effective_radius_mm);
  // The negative side comes first because tester_section() captions the first Ronchi pair as
  // inside focus and the next as outside.
  for (double side : {-1.0, 1.0}) {
    const double target = centre + side * shift;
    pairs.push_back({optics::TesterPattern::ronchi, target + offset, target, 0});
  }
  return pairs;
}

Element tester_section(const HtmlReport& r, const PageTexts& t) {
  const TesterTexts& words = t.tester_images;
  // The notebook and the analysis must both be set in the report; they are used without a null
  // check.
  const analysis::Mirror& m = r.notebook->mirror;
  const analysis::Analysis& a = *r.analysis;
  const Lengths len = lengths_of(r.notebook->units);
  Element s("section");
  s.attr("id", "tester");
  s.add("h2").text(words.section_title);
  s.add("p").attr("class", "note").text(words.section_note);
  const analysis::Surface surface = analysis::make_surface(m, a, r.tester_surface);
  Element grid("div");
  grid.attr("class", "tester-grid");
  grid.attr("style",
            "display:grid;grid-template-columns:repeat(auto-fill,minmax(250px,1fr));"
            "gap:1em 1.5em;align-items:start");
  const std::string lines = format_fixed(kRonchiLinesPerInch, 0);
  // Every picture drawn and encoded at once on the pool: the measured and
  // the target of each pair.
  const std::vector<TesterPair> pairs = tester_pairs(m, a);
  // Two slots per pair, even for the measured mirror and odd for the target: slot 3 is the target
  // of pair 1. The vector has its full size beforehand, so each task writes its own slot and none
  // reallocates it.
  std::vector<std::string> addresses(2 * pairs.size());
  parallel::parallel_for(addresses.size(), [&](std::size_t i) {
    const TesterPair& pair = pairs[i / 2];
    const bool measured = i % 2 == 0;
    optics::TesterSetup setup;
    setup.pattern = pair.pattern;
    setup.lines_per_mm = kRonchiLinesPerInch / notebook::kMmPerInch;
    setup.framing = optics::square_framing(kTesterPicturePx);
    setup.knife_mm = measured ? pair.measured_mm : pair.target_mm;
    // The tasks share one surface and only read it; a null pointer asks for the perfect mirror.
    addresses[i] = png_data_address(
        grey_png(optics::tester_grey_image(m, measured ? &surface : nullptr, setup)));
  });
  int ronchi = 0;
  std::size_t next = 0;
  for (const TesterPair& pair : pairs) {
    std::string caption;
    if (pair.pattern == optics::TesterPattern::foucault) {
      caption = fill(words.foucault_caption,
                     {std::to_string(pair.zone + 1), length(pair.measured_mm, len),
                      length(pair.target_mm, len)});
    } else {
      caption = fill(ronchi++ == 0 ? words.ronchi_inside : words.ronchi_outside,
                     {lines, length(pair.measured_mm, len), length(pair.target_mm, len)});
    }
    Element block("div");
    block.attr("class", "tester-pair");
    block.add("p").attr("style", "margin:.2em 0").text(caption);
    Element row("div");
    row.attr("style", "display:grid;grid-template-columns:1fr 1fr;gap:.5em");
    // The measured picture takes the even slot and the target the odd one after it. The two
    // separate statements fix the order in which the index advances.
    row.add(picture(addresses[next++],
                    fill(words.image_alt, {std::string(words.measured), caption}), words.measured));
    row.add(picture(addresses[next++], fill(words.image_alt, {std::string(words.target), caption}),
                    words.target));
    block.add(std::move(row));
    grid.add(std::move(block));
  }
  s.add(std::move(grid));
  return s;
}

}  // namespace foucault::report

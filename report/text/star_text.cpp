// The star test's text and JSON.
#include "report/text/star_text.h"

#include <fmt/format.h>

#include <cmath>

namespace foucault::optics {

// The radius grid is written twice, under "psf" and "encircled_energy", so that each block holds
// both axes of its curve. Of the perfect aperture's curves only the MTF is exported; the other two
// appear in the text alone.
void to_json(nlohmann::json& json, const StarTest& test) {
  json = {
      {"strehl_diffraction", test.strehl_diffraction},
      {"strehl_best_focus", test.strehl_best_focus},
      {"best_focus_waves", test.best_focus_waves},
      {"psf", {{"radius", test.radius}, {"intensity", test.psf}}},
      {"encircled_energy", {{"radius", test.radius}, {"fraction", test.encircled_energy}}},
      {"mtf", {{"frequency", test.frequency}, {"mtf", test.mtf}, {"perfect", test.mtf_perfect}}}};
}

}  // namespace foucault::optics

namespace foucault::report {

namespace {

// The format string is picked at run time from the language's texts, so the compiler can't check
// it against the arguments. A text whose placeholders don't match them makes fmt throw.
template <typename... Args>
std::string say(std::string_view text, Args&&... args) {
  return fmt::format(fmt::runtime(text), std::forward<Args>(args)...);
}

// The grid's value nearest a radius or a frequency.
double on_grid(const std::vector<double>& grid, const std::vector<double>& values, double at) {
  // The grid must not be empty, and values must be at least as long as the grid, since index 0 is
  // read without a check.
  std::size_t best = 0;
  for (std::size_t i = 0; i < grid.size(); ++i) {
    // The strict comparison keeps the earlier point on a tie: with a grid of 0 and 1, asking for
    // 0.5 gives the value at 0. Nothing is interpolated.
    if (std::abs(grid[i] - at) < std::abs(grid[best] - at)) best = i;
  }
  return values[best];
}

// A sentence in lines of at most 78 columns, each indented by two.
std::string wrapped(const std::string& sentence) {
  std::string out;
  std::string line;
  std::size_t used = 0;
  std::size_t start = 0;
  while (start < sentence.size()) {
    std::size_t end = sentence.find(' ', start);
    if (end == std::string::npos) end = sentence.size();
    const std::string word = sentence.substr(start, end - start);
    std::size_t columns = 0;
    // In UTF-8 the bytes after a character's first have 10 as their top bits, so skipping them
    // counts characters: "é" is two bytes but one column.
    for (char c : word) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // The limit is 76 because the indent adds two. With 70 columns used, a word of 5 still fits
    // (70 + 1 + 5 = 76) and one of 6 starts a new line. A word longer than the limit gets a line
    // to itself, as an empty line is never flushed.
    if (used > 0 && used + 1 + columns > 76) {
      out += "  " + line + "\n";
      line.clear();
      used = 0;
    }
    line += (used > 0 ? " " : "") + word;
    used += (used > 0 ? 1 : 0) + columns;
    // Steps over the space. After the last word this lands one past the end, which stops the loop.
    start = end + 1;
  }
  if (!line.empty()) out += "  " + line + "\n";
  return out;
}

}  // namespace

std::string star_text(const Report& report, const StarReport& star, const StarTexts& words,
                      const PageTexts& pages) {
  const analysis::Mirror& m = report.notebook.mirror;
  const analysis::Analysis& a = report.analysis;
  const optics::StarTest& t = star.test;
  const std::string name = m.name.empty() ? std::string(pages.untitled_mirror) : m.name;
  std::string out;
  out += say(words.title, name, report.session.name, reference_name(pages, a.reference),
             surface_name(words, star.model)) +
         "\n";
  // The numbers are turned into strings first, so the translated text needs only plain
  // placeholders. The focal ratio is half the radius of curvature over the diameter: 2400 / 2 /
  // 200 gives 6.00. The factor 1000 turns millimetres into micrometres.
  out += say(words.units_line, fmt::format("{:g}", m.wavelength_nm),
             fmt::format("{:.2f}", m.radius_of_curvature_mm / 2 / m.diameter_mm),
             fmt::format("{:.0f}", 100 * m.obstruction_mm / m.diameter_mm),
             fmt::format("{:.2f}", star.radius_unit_mm * 1000),
             fmt::format("{:.0f}", star.frequency_unit_mm)) +
         "\n";
  out += say(words.aperture_line, fmt::format("{:.1f}", star.aperture_inner_mm),
             fmt::format("{:.1f}", star.aperture_outer_mm),
             fmt::format("{:.1f}", 2 * star.aperture_outer_mm)) +
         "\n\n";
  const auto row = [&](std::string_view label, const std::string& value) {
    // Labels are padded by columns, not bytes: some hold accents and Greek.
    std::size_t columns = 0;
    for (char c : label) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // Values start 32 columns after the indent. A label of 20 columns gets 12 blanks, and one of
    // 32 or more gets a single blank, so it never touches its value.
    out += "  " + std::string(label) + std::string(columns < 32 ? 32 - columns : 1, ' ') + value +
           "\n";
  };
  row(words.strehl_diffraction, fmt::format("{:.3f}", t.strehl_diffraction));
  row(words.strehl_from_rms, fmt::format("{:.3f} (exp), {:.3f} (Maréchal)", a.wavefront.strehl,
                                         a.wavefront.strehl_marechal));
  row(words.best_focus, fmt::format("{:+.3f} {}, Strehl {:.3f}", t.best_focus_waves, pages.waves,
                                    t.strehl_best_focus));
  // Both curves are read at the same grid point, so the measured and the perfect value can be
  // compared directly. Frequencies are in D / (lambda f), where the cutoff is 1.
  row(words.mtf_half, fmt::format("{:.3f}   {} {:.3f}", on_grid(t.frequency, t.mtf, 0.5),
                                  words.col_perfect, on_grid(t.frequency, t.mtf_perfect, 0.5)));
  row(words.ee_ring,
      fmt::format("{:.3f}   {} {:.3f}", on_grid(t.radius, t.encircled_energy, 1.2197),
                  words.col_perfect, on_grid(t.radius, t.encircled_energy_perfect, 1.2197)));
  // One threshold with the report's mark on its approximations.
  if (a.wavefront.rms_waves > analysis::kStrehlApproximationLimitWaves) {
    out += wrapped(say(words.formulas_out_of_range, fmt::format("{:.3f}", a.wavefront.rms_waves),
                       fmt::format("{:g}", analysis::kStrehlApproximationLimitWaves)));
  }
  out += fmt::format("\n  {:>8}  {:>7}  {:>7}  {:>7}  {:>7}\n", words.col_radius, words.col_psf,
                     words.col_perfect, words.col_ee, words.col_perfect);
  // Prints every fifth sample from the first on. With 12 samples that is 0, 5 and 10, so the last
  // one shows only if its index is a multiple of five.
  for (std::size_t i = 0; i < t.radius.size(); i += 5) {
    out += fmt::format("  {:8.2f}  {:7.4f}  {:7.4f}  {:7.4f}  {:7.4f}\n", t.radius[i], t.psf[i],
                       t.psf_perfect[i], t.encircled_energy[i], t.encircled_energy_perfect[i]);
  }
  out += fmt::format("\n  {:>9}  {:>7}  {:>7}\n", words.col_frequency, words.col_mtf,
                     words.col_perfect);
  for (std::size_t i = 0; i < t.frequency.size(); i += 5) {
    out += fmt::format("  {:9.2f}  {:7.4f}  {:7.4f}\n", t.frequency[i], t.mtf[i], t.mtf_perfect[i]);
  }
  // French text gets one more pass over the whole output, so it has to wait until the last row is
  // appended.
  return pages.lang == "fr" ? waves_agreed(std::move(out)) : out;
}

}  // namespace foucault::report

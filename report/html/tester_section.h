// The HTML report's section of the tester's pictures: the measured mirror
// beside the target, Foucault at the null of the zone nearest 0.7 of the
// radius and Ronchi inside and outside, embedded as PNG data.
#pragma once

#include <vector>

#include "optics/tester_image.h"
#include "report/html/html_report.h"
#include "report/html/markup.h"

namespace foucault::report {

// The side of the pictures in the page, in pixels: four to six of them in a
// few milliseconds, sharp enough to judge a zone.
inline constexpr int kTesterPicturePx = 256;

// One pair of pictures: what it shows and where the knife or grating stands,
// for the measured mirror (in the readings' zero) and the target (in the
// theory's, zone 1 at 0).
struct TesterPair {
  optics::TesterPattern pattern = optics::TesterPattern::foucault;
  double measured_mm = 0;
  double target_mm = 0;
  std::size_t zone = 0;  // the zone whose null the Foucault pair is taken at
};

// The three pairs of the section: Foucault at the null of the zone whose
// effective radius is nearest 0.7 D/2; Ronchi with 100 lines per inch at
// X(0) -+ 4 p R / (2k D), where a sphere shows 4 bands. The target's X(0)
// is T(0); the measured mirror's positions are the target's moved by the
// mean of x(i) - T(i), the readings' own zero, which the reference leaves alone.
std::vector<TesterPair> tester_pairs(const analysis::Mirror& mirror,
                                     const analysis::Analysis& analysis);

Element tester_section(const HtmlReport& report, const PageTexts& texts);

}  // namespace foucault::report

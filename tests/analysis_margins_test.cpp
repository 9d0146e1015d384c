// The margins of the headline figures and their structural spread.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/margins.h"

namespace foucault::analysis {
namespace {

Mirror paraboloid(double diameter, double radius, int zones) {
  Mirror m;
  m.diameter_mm = diameter;
  m.radius_of_curvature_mm = radius;
  m.conic = -1;
  for (int i = 1; i <= zones; ++i) m.zones_mm.push_back(diameter / 2 * i / zones);
  return m;
}

ReadingSet readings_of(const Mirror& reading, const Mirror& target) {
  ReadingSet set;
  for (double h : effective_radii(target))
    set.readings_mm.push_back(theoretical_reading(reading, h));
  return set;
}

// A perfect paraboloid reduced with R 1 mm too long: the theory h^2 / 2R
// shifts by -h^2 / 2R^2, a conic error dK = -1 / R, whose wavefront
// D^4 u^4 / (64 R^4) leaves an RMS of 1 / (6 sqrt 5) of its peak once the
// least-RMS reference takes out the focus.
TEST(AnalysisMargins, ARadiusTooLongIsAConicError) {
  const Mirror m = paraboloid(300, 2000, 40);
  Options options;
  options.monte_carlo_draws = 0;
  options.surface = SurfaceModel::smooth;
  const Analysis a = analyse(m, {readings_of(m, m)}, options);
  const Margins g = margins(m, a, options);
  EXPECT_NEAR(g.nominal.wavefront_rms_waves, a.wavefront.rms_waves, 1e-12);
  EXPECT_NEAR(g.nominal.couder_max_ratio, a.couder_max_ratio, 1e-12);
  EXPECT_NEAR(g.nominal.millies_lacroix_ratio, a.millies_lacroix_ratio, 1e-12);
  EXPECT_NEAR(g.nominal.best_fit_conic, a.best_fit_conic, 1e-12);
  ASSERT_EQ(g.margins.size(), 2u + 40u + 2u);
  EXPECT_EQ(g.margins[0].length, MarginLength::radius_of_curvature);
  const double peak_waves = std::pow(300.0, 4) / (64 * std::pow(2000.0, 4)) / 560e-6;
  EXPECT_NEAR(g.margins[0].change.wavefront_rms_waves, peak_waves / (6 * std::sqrt(5.0)),
              0.03 * peak_waves / (6 * std::sqrt(5.0)));
  // The source on the knife, no obstruction: moving the source changes the
  // figures by its second order, the obstruction by nothing but the aperture.
  EXPECT_EQ(g.margins.back().length, MarginLength::source_offset);
  EXPECT_EQ(g.margins[g.margins.size() - 2].length, MarginLength::obstruction);
  EXPECT_GT(g.margins[g.margins.size() - 2].step_mm, 0);
}

// A zone radius that would pass its neighbour's is moved inwards instead.
TEST(AnalysisMargins, AZoneThatCannotGrowShrinks) {
  Mirror m = paraboloid(200, 2400, 4);
  m.zones_mm = {40, 40.3, 80, 100};
  Options options;
  options.monte_carlo_draws = 0;
  const Analysis a = analyse(m, {readings_of(m, m)}, options);
  const Margins g = margins(m, a, options);
  EXPECT_EQ(g.margins[2].zone, 1);
  EXPECT_EQ(g.margins[2].step_mm, -0.5);
  EXPECT_EQ(g.margins[3].step_mm, 0.5);
}

// Few zones read many times with little scatter: the models disagree by more
// than the readings' band, and the warning says so; many zones read with a
// large scatter: they do not.
TEST(AnalysisMargins, TheModelDominatesWithFewPreciseZones) {
  struct Case {
    int zones;
    double scatter_mm;
    bool dominates;
  };
  for (const Case& c : {Case{3, 0.002, true}, Case{12, 0.08, false}}) {
    SCOPED_TRACE(c.zones);
    const Mirror target = paraboloid(250, 2000, c.zones);
    Mirror actual = target;
    actual.conic = -0.6;
    std::vector<ReadingSet> sets;
    for (int s = 0; s < 6; ++s) {
      ReadingSet set = readings_of(actual, target);
      for (std::size_t i = 0; i < set.readings_mm.size(); ++i) {
        set.readings_mm[i] += c.scatter_mm * std::sin(1.7 * s + 2.3 * static_cast<double>(i));
      }
      sets.push_back(set);
    }
    Options options;
    options.monte_carlo_draws = 400;
    const Analysis a = analyse(target, sets, options);
    const Margins g = margins(target, a, options);
    ASSERT_EQ(g.structural.size(), 6u);
    int chosen = 0;
    for (const StructuralCase& s : g.structural) chosen += s.chosen;
    EXPECT_EQ(chosen, 1);
    ASSERT_TRUE(g.band_rms_waves);
    EXPECT_EQ(g.model_dominates, c.dominates)
        << g.structural_spread_rms_waves << " against " << *g.band_rms_waves;
  }
}

}  // namespace
}  // namespace foucault::analysis

// The averaging of several sets: re-zeroing, mean, median and trimmed mean,
// the scatter, the outliers and their dropping.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/detail.h"

namespace foucault::analysis {
namespace {

std::vector<ReadingSet> sets_of(const std::vector<std::vector<double>>& readings) {
  std::vector<ReadingSet> sets;
  for (const std::vector<double>& r : readings) {
    ReadingSet s;
    s.readings_mm = r;
    sets.push_back(s);
  }
  return sets;
}

Options with(Average average, bool flip = false, bool drop = false) {
  Options o;
  o.average = average;
  o.flip = flip;
  o.drop_outliers = drop;
  o.monte_carlo_draws = 0;
  return o;
}

// Five sets [-a, 0, a] with a = 1, 2, 6, 3, 10, each read from another zero
// (0, 5, -1, 2, 4: the mean of their means is 2). Zone 1 holds -1, -2, -6,
// -3, -10 once re-zeroed: mean -4.4, median -3, trimmed mean -11/3.
std::vector<std::vector<double>> five_sets() {
  const double a[] = {1, 2, 6, 3, 10};
  const double zero[] = {0, 5, -1, 2, 4};
  std::vector<std::vector<double>> r;
  for (int s = 0; s < 5; ++s) r.push_back({zero[s] - a[s], zero[s], zero[s] + a[s]});
  return r;
}

TEST(AnalysisAveraging, TableOfAverages) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> readings;
    Average average;
    std::vector<double> expected;
  };
  // Two sets one micrometer turn apart are the same set.
  const std::vector<std::vector<double>> offset = {{0, 0.5, 1.2}, {0.3, 0.8, 1.5}};
  const Case cases[] = {
      {"offset, mean", offset, Average::mean, {0.15, 0.65, 1.35}},
      {"offset, median", offset, Average::median, {0.15, 0.65, 1.35}},
      {"offset, trimmed of two is the mean", offset, Average::trimmed, {0.15, 0.65, 1.35}},
      {"five, mean", five_sets(), Average::mean, {2 - 4.4, 2, 2 + 4.4}},
      {"five, median", five_sets(), Average::median, {2 - 3, 2, 2 + 3}},
      {"five, trimmed", five_sets(), Average::trimmed, {2 - 11.0 / 3, 2, 2 + 11.0 / 3}},
      {"one set as read", {{0.1, 0.7, 1.9}}, Average::trimmed, {0.1, 0.7, 1.9}},
      {"four, median of an even count",
       {{0, 0}, {0, 2}, {0, 4}, {0, 10}},
       Average::median,
       {0.5, 3.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const detail::Averaged a = detail::average_sets(
        sets_of(c.readings), static_cast<int>(c.expected.size()), with(c.average));
    ASSERT_EQ(a.reading_mm.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_NEAR(a.reading_mm[i], c.expected[i], 1e-14) << "zone " << i + 1;
      EXPECT_EQ(a.n[i], static_cast<int>(c.readings.size()));
    }
    // flip negates every reading first, and so the average.
    std::vector<std::vector<double>> negated = c.readings;
    for (auto& set : negated) {
      for (double& x : set) x = -x;
    }
    const detail::Averaged f = detail::average_sets(
        sets_of(negated), static_cast<int>(c.expected.size()), with(c.average, true));
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_NEAR(f.reading_mm[i], c.expected[i], 1e-14);
    }
  }
}

TEST(AnalysisAveraging, ScatterOfTheRezeroedReadings) {
  const detail::Averaged a = detail::average_sets(sets_of(five_sets()), 3, with(Average::mean));
  // Zone 1: squares of the deviations from -4.4 add up to 53.2.
  EXPECT_NEAR(a.sd_mm[0], std::sqrt(53.2 / 4), 1e-14);
  EXPECT_NEAR(a.sem_mm[0], std::sqrt(53.2 / 4 / 5), 1e-14);
  EXPECT_NEAR(a.sd_mm[1], 0, 1e-15);
  EXPECT_EQ(a.outlier_count, 0);

  const detail::Averaged one = detail::average_sets(sets_of({{0, 1, 2}}), 3, with(Average::mean));
  EXPECT_TRUE(std::isnan(one.sd_mm[0]));
  EXPECT_TRUE(std::isnan(one.sem_mm[0]));

  // In the analysis: sd and sem exist from two sets on.
  Mirror m;
  m.diameter_mm = 200;
  m.radius_of_curvature_mm = 2400;
  m.zones_mm = {40, 70, 100};
  const Analysis single = analyse(m, sets_of({{0, 1, 2}}), with(Average::mean));
  EXPECT_FALSE(single.zones[0].sd_mm.has_value());
  const Analysis several = analyse(m, sets_of(five_sets()), with(Average::mean));
  ASSERT_TRUE(several.zones[0].sem_mm.has_value());
  EXPECT_NEAR(*several.zones[0].sem_mm, std::sqrt(53.2 / 20), 1e-14);
}

// Five sets, the last with a slip of about 0.5 mm in zone 3. The slip is
// flagged alone: the set's zero is taken without it, so zones 1 and 2 of set
// 5 stay where they were read, and however large the slip, only zone 3's
// average moves (by a fifth of it while kept, not at all once dropped).
TEST(AnalysisAveraging, OneSlipIsFlaggedAloneAndMovesOnlyItsZone) {
  auto with_slip = [](double zone3) {
    return std::vector<std::vector<double>>{
        {0, 1.00, 2.00}, {0, 1.02, 1.98}, {0, 0.98, 2.03}, {0, 1.01, 1.99}, {0, 1.00, zone3}};
  };
  const detail::Averaged kept =
      detail::average_sets(sets_of(with_slip(2.50)), 3, with(Average::mean));
  EXPECT_TRUE(kept.outliers[0].empty());
  EXPECT_TRUE(kept.outliers[1].empty());
  EXPECT_EQ(kept.outliers[2], std::vector<int>{5});
  EXPECT_EQ(kept.outlier_count, 1);
  EXPECT_EQ(kept.n[2], 5);

  const detail::Averaged larger =
      detail::average_sets(sets_of(with_slip(3.50)), 3, with(Average::mean));
  EXPECT_EQ(larger.outliers[2], std::vector<int>{5});
  EXPECT_NEAR(larger.reading_mm[0], kept.reading_mm[0], 1e-12);
  EXPECT_NEAR(larger.reading_mm[1], kept.reading_mm[1], 1e-12);
  EXPECT_NEAR(larger.reading_mm[2] - kept.reading_mm[2], 1.0 / 5, 1e-12);
  EXPECT_NEAR(larger.sd_mm[1], kept.sd_mm[1], 1e-12);

  const detail::Averaged dropped =
      detail::average_sets(sets_of(with_slip(2.50)), 3, with(Average::mean, false, true));
  const detail::Averaged dropped_larger =
      detail::average_sets(sets_of(with_slip(3.50)), 3, with(Average::mean, false, true));
  EXPECT_EQ(dropped.n[0], 5);
  EXPECT_EQ(dropped.n[2], 4);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(dropped.reading_mm[i], dropped_larger.reading_mm[i], 1e-12) << "zone " << i + 1;
  }

  Mirror m;
  m.diameter_mm = 200;
  m.radius_of_curvature_mm = 2400;
  m.zones_mm = {40, 70, 100};
  const Analysis a = analyse(m, sets_of(with_slip(2.50)), with(Average::mean));
  ASSERT_FALSE(a.warnings.empty());
  EXPECT_EQ(a.warnings.back().code, WarningCode::outliers);
  EXPECT_EQ(a.warnings.back().value, 1);
  EXPECT_EQ(a.zones[2].outliers, std::vector<int>{5});
}

// Two sets can never flag each other: both lie one MAD from their median.
TEST(AnalysisAveraging, TwoSetsHaveNoOutliers) {
  const detail::Averaged a =
      detail::average_sets(sets_of({{0, 0, 0}, {0, 5, -3}}), 3, with(Average::mean));
  EXPECT_EQ(a.outlier_count, 0);
}

// With one zone every set, moved to its own mean, reads 0: no scatter and no
// outlier, however far apart the sets were read.
TEST(AnalysisAveraging, OneZoneHasNothingToScatter) {
  const detail::Averaged a =
      detail::average_sets(sets_of({{-0.7125}, {1.8267}, {0.0361}, {0.6085}, {0.1479}, {-0.9352}}),
                           1, with(Average::median));
  EXPECT_EQ(a.outlier_count, 0);
  EXPECT_EQ(a.sd_mm[0], 0);
  EXPECT_NEAR(a.reading_mm[0], (-0.7125 + 1.8267 + 0.0361 + 0.6085 + 0.1479 - 0.9352) / 6, 1e-15);
}

}  // namespace
}  // namespace foucault::analysis

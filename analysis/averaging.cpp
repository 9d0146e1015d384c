// The averaging of several sets of readings: each set re-zeroed, the zones
// combined by mean, median or trimmed mean, their scatter and the outliers.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "analysis/detail.h"

namespace foucault::analysis::detail {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// A reading is an outlier when it lies further from the zone's median than
// this many median absolute deviations: 3.5 standard deviations of a normal
// scatter, whose deviation is 1.4826 MADs.
constexpr double kOutlierMads = 3.5 * 1.4826;

double mean(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return sum / static_cast<double>(values.size());
}

double combine(std::vector<double> values, Average average) {
  switch (average) {
    case Average::mean:
      return mean(values);
    case Average::median:
      return median(std::move(values));
    case Average::trimmed:
      if (values.size() >= 3) {
        std::sort(values.begin(), values.end());
        values.pop_back();
        values.erase(values.begin());
      }
      return mean(values);
  }
  return kNan;
}

}  // namespace

double median(std::vector<double> values) {
  assert(!values.empty());
  std::sort(values.begin(), values.end());
  const std::size_t half = values.size() / 2;
  return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
}

Averaged average_sets(const std::vector<ReadingSet>& sets, int zones, const Options& options) {
  assert(!sets.empty());
  const std::size_t z = static_cast<std::size_t>(zones);
  const double sign = options.flip ? -1 : 1;

  // Each set moved by its own mean over the zones: a micrometer re-zeroed
  // between sets then changes nothing. The scatter and the outliers are
  // judged on these moved readings (with one zone they are exactly 0). The
  // mean of the means is added back, so that the averages read in the user's
  // own zero; averaging the sets moved by the difference of the two at once
  // keeps one set exactly as it was read.
  std::vector<double> set_mean(sets.size(), 0.0);
  double mean_of_means = 0;
  for (std::size_t s = 0; s < sets.size(); ++s) {
    assert(sets[s].readings_mm.size() == z);
    for (std::size_t i = 0; i < z; ++i) set_mean[s] += sign * sets[s].readings_mm[i];
    set_mean[s] /= static_cast<double>(z);
    mean_of_means += set_mean[s];
  }
  mean_of_means /= static_cast<double>(sets.size());
  auto moved = [&](std::size_t s, std::size_t i) {
    return sign * sets[s].readings_mm[i] - set_mean[s];
  };
  auto shifted = [&](std::size_t s, std::size_t i) {
    return sign * sets[s].readings_mm[i] - (set_mean[s] - mean_of_means);
  };

  Averaged result;
  result.reading_mm.resize(z);
  result.sd_mm.assign(z, kNan);
  result.sem_mm.assign(z, kNan);
  result.n.resize(z);
  result.outliers.resize(z);
  std::vector<double> column(sets.size());
  for (std::size_t i = 0; i < z; ++i) {
    for (std::size_t s = 0; s < sets.size(); ++s) column[s] = moved(s, i);

    // With a MAD of 0 (more than half the readings equal) no reading is
    // flagged: the threshold would call every other reading an outlier.
    const double centre = median(column);
    std::vector<double> deviation(sets.size());
    for (std::size_t s = 0; s < sets.size(); ++s) deviation[s] = std::abs(column[s] - centre);
    const double mad = median(deviation);
    std::vector<double> kept;
    std::vector<double> kept_shifted;
    for (std::size_t s = 0; s < sets.size(); ++s) {
      const bool outlier = mad > 0 && deviation[s] > kOutlierMads * mad;
      if (outlier) result.outliers[i].push_back(static_cast<int>(s) + 1);
      if (!outlier || !options.drop_outliers) {
        kept.push_back(column[s]);
        kept_shifted.push_back(shifted(s, i));
      }
    }
    result.outlier_count += static_cast<int>(result.outliers[i].size());

    const std::size_t n = kept.size();
    result.n[i] = static_cast<int>(n);
    result.reading_mm[i] = combine(kept_shifted, options.average);
    if (n >= 2) {
      const double m = mean(kept);
      double squares = 0;
      for (double v : kept) squares += (v - m) * (v - m);
      result.sd_mm[i] = std::sqrt(squares / static_cast<double>(n - 1));
      result.sem_mm[i] = result.sd_mm[i] / std::sqrt(static_cast<double>(n));
    }
  }
  return result;
}

}  // namespace foucault::analysis::detail

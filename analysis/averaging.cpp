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

  // Each set moved by its own zero: a micrometer re-zeroed between sets then
  // changes nothing. The zero is the set's mean over the zones, its flagged
  // readings replaced by what the other readings predict, so that one slip
  // moves its own zone alone. The scatter is judged on these moved readings
  // (with one zone they are exactly 0). The mean of the zeros is added back,
  // so that the averages read in the user's own zero; averaging the sets
  // moved by the difference of the two at once keeps one set exactly as it
  // was read.
  std::vector<std::vector<double>> signed_mm(sets.size(), std::vector<double>(z));
  for (std::size_t s = 0; s < sets.size(); ++s) {
    assert(sets[s].readings_mm.size() == z);
    for (std::size_t i = 0; i < z; ++i) signed_mm[s][i] = sign * sets[s].readings_mm[i];
  }
  const Outliers flags = find_outliers(signed_mm);
  const std::vector<double>& set_zero = flags.zero_mm;
  double mean_of_zeros = 0;
  for (double zero : set_zero) mean_of_zeros += zero;
  mean_of_zeros /= static_cast<double>(sets.size());
  auto moved = [&](std::size_t s, std::size_t i) { return signed_mm[s][i] - set_zero[s]; };
  auto shifted = [&](std::size_t s, std::size_t i) {
    return signed_mm[s][i] - (set_zero[s] - mean_of_zeros);
  };

  Averaged result;
  result.reading_mm.resize(z);
  result.sd_mm.assign(z, kNan);
  result.sem_mm.assign(z, kNan);
  result.n.resize(z);
  result.outliers.resize(z);
  for (std::size_t i = 0; i < z; ++i) {
    std::vector<double> kept;
    std::vector<double> kept_shifted;
    for (std::size_t s = 0; s < sets.size(); ++s) {
      const bool outlier = flags.flagged[s][i] != 0;
      if (outlier) result.outliers[i].push_back(static_cast<int>(s) + 1);
      if (!outlier || !options.drop_outliers) {
        kept.push_back(moved(s, i));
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

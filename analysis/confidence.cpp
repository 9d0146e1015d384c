// The Monte Carlo confidence of the figures: the averaged readings disturbed
// by their own scatter, reduced again and again with the same reference.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "analysis/detail.h"
#include "analysis/model_reduction.h"
#include "parallel/pool.h"

namespace foucault::analysis::detail {
namespace {

// The noise floor draws from a stream of its own, so that it does not depend
// on how many deviates the figures' draws used.
constexpr std::uint64_t kNoiseFloorStream = 0x9E3779B97F4A7C15ull;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Draws reduced by one worker at a time: enough to repay a reduction's set-up.
constexpr std::size_t kDrawsPerBlock = 128;

// Whether every value is a number: a best-fit conic that does not exist
// (NaN) leaves no distribution to speak of.
bool defined(const std::vector<double>& values) {
  return !values.empty() &&
         std::none_of(values.begin(), values.end(), [](double v) { return std::isnan(v); });
}

// The mean, sample standard deviation and percentiles of the values, which
// it reorders.
Distribution distribution(std::vector<double>& values) {
  const double n = static_cast<double>(values.size());
  double sum = 0;
  for (double v : values) sum += v;
  const double mean = sum / n;
  double squares = 0;
  for (double v : values) squares += (v - mean) * (v - mean);
  if (!defined(values)) return {kNan, kNan, kNan, kNan};
  Distribution d;
  d.mean = mean;
  d.sd = values.size() > 1 ? std::sqrt(squares / (n - 1)) : 0;
  d.p05 = percentile(values, 0.05);
  d.p95 = percentile(values, 0.95);
  return d;
}

// The median wavefront RMS of a perfect mirror, x = T, read with the same
// scatter: the deviates drawn first in their stream's order, the draws then
// reduced in blocks on the pool.
double noise_floor(const Geometry& g, const std::vector<double>& sigma_mm, const Options& options) {
  const std::size_t draws = static_cast<std::size_t>(std::max(options.monte_carlo_draws, 0));
  const std::size_t z = static_cast<std::size_t>(g.zones);
  std::vector<double> xs(draws * z);
  NormalDeviate floor_normal(options.seed ^ kNoiseFloorStream);
  for (std::size_t d = 0; d < draws; ++d) {
    for (std::size_t i = 0; i < z; ++i) {
      xs[d * z + i] = g.theory_mm[i] + sigma_mm[i] * floor_normal();
    }
  }
  std::vector<double> rms(draws);
  parallel::parallel_for((draws + kDrawsPerBlock - 1) / kDrawsPerBlock, [&](std::size_t block) {
    ModelReduction profile(g, options.surface);
    const std::size_t end = std::min(draws, (block + 1) * kDrawsPerBlock);
    for (std::size_t d = block * kDrawsPerBlock; d < end; ++d) {
      profile.reduce(xs.data() + d * z);
      const double delta = profile.correction(options.reference);
      rms[d] = 2 * profile.figures(delta).rms_waves;
    }
  });
  return defined(rms) ? percentile(rms, 0.5) : kNan;
}

}  // namespace

// Two order statistics by selection rather than a whole sort: the draws are
// many and only a few of their quantiles are wanted.
double percentile(std::vector<double>& values, double p) {
  if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
  const double position = p * static_cast<double>(values.size() - 1);
  const std::size_t below = static_cast<std::size_t>(std::floor(position));
  const auto at = values.begin() + static_cast<std::ptrdiff_t>(below);
  std::nth_element(values.begin(), at, values.end());
  const double low = *at;
  if (below + 1 >= values.size()) return low;
  const double high = *std::min_element(at + 1, values.end());
  return low + (position - static_cast<double>(below)) * (high - low);
}

namespace {

// A mirror whose radius and zone radii are drawn within their uncertainty,
// the zones kept increasing, positive and within reach of the surface; the
// nominal mirror when a hundred draws in a row fail that.
Mirror drawn_mirror(const Mirror& nominal, NormalDeviate& normal) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    Mirror m = nominal;
    if (nominal.radius_sd_mm > 0) m.radius_of_curvature_mm += nominal.radius_sd_mm * normal();
    if (nominal.zones_sd_mm > 0) {
      for (double& r : m.zones_mm) r += nominal.zones_sd_mm * normal();
    }
    bool valid = m.radius_of_curvature_mm > 0 && !m.zones_mm.empty() && m.zones_mm.front() > 0;
    for (std::size_t i = 1; valid && i < m.zones_mm.size(); ++i) {
      valid = m.zones_mm[i] > m.zones_mm[i - 1];
    }
    if (valid && aperture_inner_radius(m) >= m.zones_mm.back()) valid = false;
    if (valid && m.effective_radius == EffectiveRadius::listed) {
      // Listed effective radii move with their zones.
      for (std::size_t i = 0; i < m.effective_radii_mm.size() && i < m.zones_mm.size(); ++i) {
        m.effective_radii_mm[i] += m.zones_mm[i] - nominal.zones_mm[i];
      }
    }
    if (valid && surface_exists(m)) return m;
  }
  return nominal;
}

}  // namespace

Confidence confidence(const Mirror& mirror, const Geometry& nominal,
                      const std::vector<double>& reading_mm, const std::vector<double>& sigma_mm,
                      const Options& options) {
  const bool lengths_drawn = mirror.radius_sd_mm > 0 || mirror.zones_sd_mm > 0;
  const Geometry& g = nominal;
  const std::size_t draws = static_cast<std::size_t>(std::max(options.monte_carlo_draws, 0));
  const std::size_t z = static_cast<std::size_t>(g.zones);
  Confidence c;
  c.draws = static_cast<int>(draws);
  c.seed = options.seed;

  std::vector<double> rms(draws);
  std::vector<double> pv(draws);
  std::vector<double> strehls(draws);
  std::vector<double> fits(draws);
  // Node by node, draw after draw; only for a band around the profile.
  const std::size_t band_nodes = options.node_band ? z + 1 : 0;
  std::vector<double> nodes(band_nodes * draws);

  // The deviates are drawn first, in the one stream's order, and the draws
  // reduced afterwards in blocks on the pool, each block with a reduction of
  // its own: the same numbers as one draw after the other, whatever the
  // number of cores. The lengths are drawn after the readings, and only when
  // uncertain, so that the readings' draws are the same with or without them.
  std::vector<double> xs(draws * z);
  std::vector<Mirror> drawn_mirrors;
  if (lengths_drawn) drawn_mirrors.reserve(draws);
  const auto draw_deviates = [&] {
    NormalDeviate normal(options.seed);
    for (std::size_t d = 0; d < draws; ++d) {
      for (std::size_t i = 0; i < z; ++i) xs[d * z + i] = reading_mm[i] + sigma_mm[i] * normal();
      if (lengths_drawn) drawn_mirrors.push_back(drawn_mirror(mirror, normal));
    }
  };
  const std::size_t blocks = (draws + kDrawsPerBlock - 1) / kDrawsPerBlock;
  const auto reduce_block = [&](std::size_t block) {
    // A drawn geometry has its own reduction (a zone drawn across the
    // obstruction's edge changes even the aperture's points).
    std::optional<ModelReduction> nominal_reduction;
    if (!lengths_drawn) nominal_reduction.emplace(g, options.surface);
    Geometry drawn;
    std::optional<ModelReduction> drawn_reduction;
    const std::size_t end = std::min(draws, (block + 1) * kDrawsPerBlock);
    for (std::size_t d = block * kDrawsPerBlock; d < end; ++d) {
      const double* x = xs.data() + d * z;
      if (lengths_drawn) {
        drawn = make_geometry(drawn_mirrors[d]);
        drawn_reduction.emplace(drawn, options.surface);
      }
      const Geometry& gd = lengths_drawn ? drawn : g;
      ModelReduction& profile = lengths_drawn ? *drawn_reduction : *nominal_reduction;
      profile.reduce(x);
      const double delta = profile.correction(options.reference);
      const ProfileFigures f = profile.figures(delta);
      rms[d] = 2 * f.rms_waves;
      pv[d] = 2 * f.pv_waves;
      strehls[d] = strehl(rms[d]);
      fits[d] = best_fit_conic(gd, x);
      for (std::size_t j = 0; j < band_nodes; ++j) {
        nodes[j * draws + d] = profile.node_height(j, delta);
      }
    }
  };
  // The noise floor draws from its own stream, beside the figures' draws.
  parallel::run_together(
      [&] {
        draw_deviates();
        parallel::parallel_for(blocks, reduce_block);
      },
      [&] { c.noise_floor_wavefront_rms_waves = noise_floor(g, sigma_mm, options); });
  c.wavefront_rms_waves = distribution(rms);
  c.wavefront_pv_waves = distribution(pv);
  c.strehl = distribution(strehls);
  c.best_fit_conic = distribution(fits);

  c.node_height_p05_waves.resize(band_nodes);
  c.node_height_p95_waves.resize(band_nodes);
  std::vector<double> node(draws);
  for (std::size_t j = 0; j < band_nodes; ++j) {
    std::copy_n(nodes.begin() + static_cast<std::ptrdiff_t>(j * draws), draws, node.begin());
    const bool numbers = defined(node);
    c.node_height_p05_waves[j] = numbers ? percentile(node, 0.05) : kNan;
    c.node_height_p95_waves[j] = numbers ? percentile(node, 0.95) : kNan;
  }
  return c;
}

}  // namespace foucault::analysis::detail

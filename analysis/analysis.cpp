// analyse() and history(): the averaged sets of a session turned into the
// zone table, the figures under the three references, the verdicts, the
// warnings and the confidence.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <numbers>

#include "analysis/detail.h"
#include "analysis/diffraction.h"
#include "analysis/model_reduction.h"
#include "analysis/surface.h"
#include "parallel/pool.h"

namespace foucault::analysis {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The thresholds of the warnings. Readings run the wrong way when the
// best-fit conic has the other sign than the target's, for a target far
// enough from a sphere (|b| >= 0.1) that the sign means something. A target
// within 0.05 of the paraboloid gives b_fit = -R / R_true for a wrong radius:
// -0.5 (within 0.15) when the focal length was given as the radius, -2
// (within 0.4) when twice the radius was.
constexpr double kReversedMinConic = 0.1;
constexpr double kParaboloidTolerance = 0.05;
constexpr double kFocalLengthFit = -0.5;
constexpr double kFocalLengthTolerance = 0.15;
constexpr double kDoubledFit = -2;
constexpr double kDoubledTolerance = 0.4;
constexpr int kFewZones = 3;
// No mirror of this size shows a zone this many Millies-Lacroix tolerances
// from the focus of the others: a typing slip (52 for 0.52) or a unit slip.
constexpr double kImplausibleTolerances = 20;

double inverse(double pv) { return pv > 0 ? 1 / pv : pv == 0 ? kInf : kNan; }

std::optional<double> defined(double value) {
  return std::isnan(value) ? std::nullopt : std::optional<double>(value);
}

ReferenceFigures reference_figures(detail::ModelReduction& p, Reference reference) {
  ReferenceFigures r;
  r.correction_mm = p.correction(reference);
  const detail::ProfileFigures f = p.figures(r.correction_mm);
  r.surface_pv_waves = f.pv_waves;
  r.wavefront_rms_waves = 2 * f.rms_waves;
  r.strehl = detail::strehl(r.wavefront_rms_waves);
  return r;
}

std::vector<Warning> warnings(const Mirror& mirror, double fit, const detail::Geometry& g,
                              int outliers, const std::vector<double>& error_mm, double ml_ratio) {
  std::vector<Warning> w;
  const double b = mirror.conic;
  if (std::abs(b) >= kReversedMinConic && fit * b < 0) {
    w.push_back({WarningCode::readings_reversed, fit, {}});
  }
  if (std::abs(b + 1) <= kParaboloidTolerance) {
    if (std::abs(fit - kFocalLengthFit) <= kFocalLengthTolerance) {
      w.push_back({WarningCode::radius_is_focal_length, fit, {}});
    }
    if (std::abs(fit - kDoubledFit) <= kDoubledTolerance) {
      w.push_back({WarningCode::radius_is_doubled, fit, {}});
    }
  }
  if (g.zones < kFewZones) w.push_back({WarningCode::few_zones, static_cast<double>(g.zones), {}});
  if (outliers > 0) w.push_back({WarningCode::outliers, static_cast<double>(outliers), {}});
  // When no focus brings every zone within the bound (the Millies-Lacroix
  // ratio beyond it), the zones beyond it at the focus most zones agree on,
  // the median of -e(i), are named: a slip then pulls no other zone with it.
  std::vector<double> foci;
  for (std::size_t i = 0; i < error_mm.size(); ++i) {
    if (g.visible[i]) foci.push_back(-error_mm[i]);
  }
  const double focus_mm = foci.empty() ? 0 : detail::median(foci);
  Warning implausible{WarningCode::implausible_readings, 0, {}};
  for (std::size_t i = 0; i < error_mm.size(); ++i) {
    if (!g.visible[i] || !std::isfinite(g.tolerance_mm[i])) continue;
    const double ratio = std::abs(error_mm[i] + focus_mm) / g.tolerance_mm[i];
    if (!(ml_ratio <= kImplausibleTolerances) && !(ratio <= kImplausibleTolerances)) {
      implausible.zones.push_back(static_cast<int>(i) + 1);
      implausible.value = std::max(implausible.value, ratio);
    }
  }
  if (!implausible.zones.empty()) w.push_back(std::move(implausible));
  return w;
}

}  // namespace

Analysis analyse(const Mirror& mirror, const std::vector<ReadingSet>& sets,
                 const Options& options) {
  assert(!sets.empty());
  const detail::Geometry g = detail::make_geometry(mirror);
  const std::size_t z = static_cast<std::size_t>(g.zones);
  const detail::Averaged averaged = detail::average_sets(sets, g.zones, options);
  detail::ModelReduction profile(g, options.surface);
  profile.reduce(averaged.reading_mm.data());

  Analysis a;
  a.average = options.average;
  a.reference = options.reference;
  a.surface_model = options.surface;
  a.by_edge = reference_figures(profile, Reference::edge);
  a.by_rms = reference_figures(profile, Reference::rms);
  a.by_pv = reference_figures(profile, Reference::pv);
  const ReferenceFigures& chosen = options.reference == Reference::edge ? a.by_edge
                                   : options.reference == Reference::pv ? a.by_pv
                                                                        : a.by_rms;
  const double delta = chosen.correction_mm;
  a.correction_mm = delta;

  a.airy_radius_mm = g.airy_radius_mm;
  a.node_radius_mm = g.node_radius_mm;
  a.node_height_waves.resize(z + 1);
  a.zones.resize(z);
  for (std::size_t j = 0; j <= z; ++j) {
    a.node_height_waves[j] = profile.node_height(j, delta);
  }
  a.couder_max_ratio = 0;
  for (std::size_t i = 0; i < z; ++i) {
    ZoneResult& zone = a.zones[i];
    zone.outer_radius_mm = g.node_radius_mm[i + 1];
    zone.effective_radius_mm = g.effective_mm[i];
    zone.reading_mm = averaged.reading_mm[i];
    zone.sd_mm = defined(averaged.sd_mm[i]);
    zone.sem_mm = defined(averaged.sem_mm[i]);
    zone.n = averaged.n[i];
    zone.outliers = averaged.outliers[i];
    zone.theoretical_mm = g.theory_mm[i];
    zone.error_mm = profile.error_mm()[i];
    zone.corrected_error_mm = zone.error_mm + delta;
    zone.height_waves = a.node_height_waves[i + 1];
    zone.ml_tolerance_mm = g.tolerance_mm[i];
    zone.hidden = !g.visible[i];
    if (zone.hidden) {
      zone.ta_over_airy = kNan;
      continue;
    }
    const double transverse_mm = g.k * zone.corrected_error_mm * g.effective_mm[i] / g.radius_mm;
    zone.ta_over_airy = transverse_mm / g.airy_radius_mm;
    // A ratio that is not finite is the largest of all: std::max would pass it over.
    const double ratio = std::abs(zone.ta_over_airy);
    if (!(ratio <= a.couder_max_ratio)) a.couder_max_ratio = ratio;
  }
  // A verdict passes only on a finite figure.
  a.couder_pass = std::isfinite(a.couder_max_ratio) && a.couder_max_ratio <= 1;

  const detail::ProfileFigures f = profile.figures(delta);
  a.surface = {f.pv_waves, f.rms_waves, inverse(f.pv_waves)};
  const double rms_w = 2 * f.rms_waves;
  const double marechal = 2 * std::numbers::pi * rms_w;
  a.wavefront = {2 * f.pv_waves,
                 rms_w,
                 inverse(2 * f.pv_waves),
                 detail::strehl(rms_w),
                 std::max(0.0, 1 - marechal * marechal),
                 kNan};
  a.wavefront.strehl_diffraction = strehl_diffraction(
      make_surface(mirror, a, options.surface), g.inner_radius_mm, mirror.zones_mm.back(), delta);

  a.best_fit_conic = detail::best_fit_conic(g, averaged.reading_mm.data());
  const detail::MilliesLacroix ml = detail::millies_lacroix(g, profile.error_mm());
  a.millies_lacroix_ratio = ml.ratio;
  a.millies_lacroix_correction_mm = ml.correction_mm;
  a.millies_lacroix_pass = std::isfinite(ml.ratio) && ml.ratio <= 1;
  int visible_outliers = 0;
  for (std::size_t i = 0; i < z; ++i) {
    if (g.visible[i]) visible_outliers += static_cast<int>(averaged.outliers[i].size());
  }
  a.warnings =
      warnings(mirror, a.best_fit_conic, g, visible_outliers, profile.error_mm(), ml.ratio);

  {
    // The same readings and reference under the other model.
    detail::ModelReduction other(
        g, options.surface == SurfaceModel::steps ? SurfaceModel::smooth : SurfaceModel::steps);
    other.reduce(averaged.reading_mm.data());
    const detail::ProfileFigures figures = other.figures(other.correction(options.reference));
    a.other_model = {2 * figures.pv_waves, 2 * figures.rms_waves,
                     detail::strehl(2 * figures.rms_waves)};
  }

  const bool stated_sd = std::any_of(
      sets.begin(), sets.end(), [](const ReadingSet& set) { return !set.readings_sd_mm.empty(); });
  if (options.monte_carlo_draws > 0 && (sets.size() >= 2 || options.reading_sd_mm || stated_sd)) {
    // The scatter of each averaged reading: its standard error, or the
    // given scatter of one reading over the square root of the readings
    // averaged.
    std::vector<double> sigma(z);
    for (std::size_t i = 0; i < z; ++i) {
      const double sem = averaged.sem_mm[i];
      sigma[i] = options.reading_sd_mm
                     ? *options.reading_sd_mm / std::sqrt(static_cast<double>(averaged.n[i]))
                     : (std::isnan(sem) ? 0 : sem);
    }
    if (stated_sd) {
      // Sets that state the standard error of their readings are drawn
      // with it; the others with the scatter of one reading (given, or the
      // zone's sample deviation). The mean of the n readings then has the
      // root of the summed variances over n.
      const double n = static_cast<double>(sets.size());
      for (std::size_t i = 0; i < z; ++i) {
        const double sd = averaged.sd_mm[i];
        const double one =
            options.reading_sd_mm ? *options.reading_sd_mm : (std::isnan(sd) ? 0 : sd);
        double variance = 0;
        for (const ReadingSet& set : sets) {
          const double s = set.readings_sd_mm.empty() ? one : set.readings_sd_mm[i];
          variance += s * s;
        }
        sigma[i] = std::sqrt(variance) / n;
      }
    }
    a.confidence = detail::confidence(mirror, g, averaged.reading_mm, sigma, options);
  }
  return a;
}

std::vector<HistoryEntry> history(const Mirror& mirror, std::span<const Session> sessions,
                                  const Options& options) {
  Options alike = options;
  alike.monte_carlo_draws = 0;
  // Each session on its own: all of them at once on the pool, in their order.
  std::vector<HistoryEntry> entries(sessions.size());
  parallel::parallel_for(sessions.size(), [&](std::size_t i) {
    const Session& session = sessions[i];
    HistoryEntry& e = entries[i];
    e.session = session.name;
    e.date = session.date;
    e.sets = static_cast<int>(session.sets.size());
    if (session.sets.empty()) {
      e.wavefront_pv_waves = e.wavefront_rms_waves = e.strehl = e.surface_lambda_over_n = kNan;
    } else {
      const Analysis a = analyse(mirror, session.sets, alike);
      e.wavefront_pv_waves = a.wavefront.pv_waves;
      e.wavefront_rms_waves = a.wavefront.rms_waves;
      e.strehl = a.wavefront.strehl;
      e.surface_lambda_over_n = a.surface.lambda_over_n;
      e.node_height_waves = a.node_height_waves;
    }
  });
  return entries;
}

}  // namespace foucault::analysis

// The margins: every headline figure reduced again on the same averaged
// readings with one length moved, then under each model and rule.
#include "analysis/margins.h"

#include <algorithm>
#include <cmath>

#include "analysis/detail.h"
#include "analysis/model_reduction.h"

namespace foucault::analysis {

namespace {

// Full reductions through headline_figures are compared with a nominal one, so the sensitivities
// are finite differences rather than derivatives. margins() takes the readings from the finished
// analysis and holds them fixed. For a moved length the path runs through moved, reducible and
// headline_figures to difference. The structural cases change the surface model and
// effective-radius rule instead, and their spread is set against the Monte Carlo band.
HeadlineFigures difference(const HeadlineFigures& a, const HeadlineFigures& b) {
  return {a.wavefront_pv_waves - b.wavefront_pv_waves,
          a.wavefront_rms_waves - b.wavefront_rms_waves,
          a.strehl - b.strehl,
          a.best_fit_conic - b.best_fit_conic,
          a.couder_max_ratio - b.couder_max_ratio,
          a.millies_lacroix_ratio - b.millies_lacroix_ratio};
}

// Whether the analysis can take this mirror: zones positive and increasing,
// an aperture left, a surface out to the last zone.
bool reducible(const Mirror& m) {
  // The negated comparisons also turn away NaN, which a plain <= 0 would let through.
  if (!(m.radius_of_curvature_mm > 0) || !(m.diameter_mm > 0) || m.zones_mm.empty()) return false;
  if (!(m.zones_mm.front() > 0)) return false;
  for (std::size_t i = 1; i < m.zones_mm.size(); ++i) {
    if (!(m.zones_mm[i] > m.zones_mm[i - 1])) return false;
  }
  if (m.obstruction_mm < 0 || aperture_inner_radius(m) >= m.zones_mm.back()) return false;
  if (m.effective_radius == EffectiveRadius::listed) {
    // A listed radius must lie in its own zone, bounds included. With zones 20 and 40 and 20
    // listed for the second, moving the first to 20.5 fails here, so margin_of tries 19.5.
    for (std::size_t i = 0; i < m.zones_mm.size(); ++i) {
      const double inner = i == 0 ? 0 : m.zones_mm[i - 1];
      if (m.effective_radii_mm[i] < inner || m.effective_radii_mm[i] > m.zones_mm[i]) return false;
    }
  }
  return surface_exists(m);
}

// The mirror with one length moved by `by`; listed effective radii move
// with their zone.
Mirror moved(const Mirror& nominal, MarginLength length, int zone, double by) {
  Mirror m = nominal;
  switch (length) {
    case MarginLength::radius_of_curvature:
      m.radius_of_curvature_mm += by;
      break;
    case MarginLength::diameter:
      m.diameter_mm += by;
      break;
    case MarginLength::zone_radius: {
      // Zones are numbered from 1 in a Margin, so zone 1 is index 0; the 0 passed for other
      // lengths never reaches this case.
      const std::size_t i = static_cast<std::size_t>(zone - 1);
      m.zones_mm[i] += by;
      if (m.effective_radius == EffectiveRadius::listed) m.effective_radii_mm[i] += by;
      break;
    }
    case MarginLength::obstruction:
      m.obstruction_mm += by;
      break;
    case MarginLength::source_offset:
      m.source_offset_mm += by;
      break;
  }
  return m;
}

Margin margin_of(const Mirror& mirror, const std::vector<double>& x, const Options& options,
                 const HeadlineFigures& nominal, MarginLength length, int zone, double step) {
  // A step back where a step forward makes no mirror.
  for (double by : {step, -step}) {
    const Mirror other = moved(mirror, length, zone, by);
    if (reducible(other))
      return {length, zone, by, difference(headline_figures(other, x, options), nominal)};
  }
  // Neither direction gives a reducible mirror, as when an obstruction of 0 steps back to -1. The
  // row is still returned, with NaN changes, so the order of the list holds.
  const double nan = std::nan("");
  return {length, zone, step, {nan, nan, nan, nan, nan, nan}};
}

}  // namespace

HeadlineFigures headline_figures(const Mirror& mirror, const std::vector<double>& reading_mm,
                                 const Options& options) {
  // The reduction keeps a reference to g, so g must outlive it.
  const detail::Geometry g = detail::make_geometry(mirror);
  detail::ModelReduction reduction(g, options.surface);
  reduction.reduce(reading_mm.data());
  // The correction is worked from the errors and heights that reduce() stores, so it has to follow
  // that call.
  const double delta = reduction.correction(options.reference);
  const detail::ProfileFigures f = reduction.figures(delta);
  HeadlineFigures h;
  // Reflection doubles a surface height error in the wavefront, hence the factor 2 here and on the
  // RMS.
  h.wavefront_pv_waves = 2 * f.pv_waves;
  h.wavefront_rms_waves = 2 * f.rms_waves;
  h.strehl = detail::strehl(h.wavefront_rms_waves);
  // This takes the readings directly, so neither the surface model nor the reference enters it.
  h.best_fit_conic = detail::best_fit_conic(g, reading_mm.data());
  const std::vector<double>& e = reduction.error_mm();
  for (std::size_t i = 0; i < e.size(); ++i) {
    if (!g.visible[i]) continue;
    // With k 1, a corrected error of 0.1 mm, an effective radius of 100, R of 2000 and an Airy
    // radius of 0.01, the ratio is 0.1 * 100 / 2000 / 0.01 = 0.5.
    const double ratio =
        std::abs(g.k * (e[i] + delta) * g.effective_mm[i] / g.radius_mm / g.airy_radius_mm);
    if (!(ratio <= h.couder_max_ratio)) h.couder_max_ratio = ratio;
  }
  h.millies_lacroix_ratio = detail::millies_lacroix(g, e).ratio;
  return h;
}

Margins margins(const Mirror& mirror, const Analysis& analysis, const Options& options) {
  std::vector<double> x;
  for (const ZoneResult& zone : analysis.zones) x.push_back(zone.reading_mm);
  Margins m;
  m.nominal = headline_figures(mirror, x, options);
  auto add = [&](MarginLength length, int zone, double step) {
    m.margins.push_back(margin_of(mirror, x, options, m.nominal, length, zone, step));
  };
  add(MarginLength::radius_of_curvature, 0, kRadiusStepMm);
  add(MarginLength::diameter, 0, kDiameterStepMm);
  for (std::size_t i = 0; i < mirror.zones_mm.size(); ++i) {
    add(MarginLength::zone_radius, static_cast<int>(i) + 1, kZoneStepMm);
  }
  add(MarginLength::obstruction, 0, kObstructionStepMm);
  add(MarginLength::source_offset, 0, kSourceOffsetStepMm);
  // Starting below zero lets a change of exactly 0 be picked; ties keep the earlier row, and a NaN
  // change fails the comparison and is passed over. Changes are compared as they stand, not per
  // millimetre, so a zone's 0.5 mm step counts against the 1 mm steps.
  double most = -1;
  for (std::size_t k = 0; k < m.margins.size(); ++k) {
    const double change = std::abs(m.margins[k].change.wavefront_rms_waves);
    if (change > most) {
      most = change;
      m.largest = k;
    }
  }

  const bool listed = mirror.effective_radius == EffectiveRadius::listed;
  double low = INFINITY;
  double high = -INFINITY;
  for (SurfaceModel model : {SurfaceModel::steps, SurfaceModel::smooth}) {
    // Two models by three rules give up to 6 cases, or 8 with listed radii.
    std::vector<EffectiveRadius> rules = {EffectiveRadius::mean, EffectiveRadius::rms,
                                          EffectiveRadius::carlin};
    if (listed) rules.push_back(EffectiveRadius::listed);
    for (EffectiveRadius rule : rules) {
      Mirror variant = mirror;
      variant.effective_radius = rule;
      Options alike = options;
      alike.surface = model;
      StructuralCase c{
          model, rule, model == options.surface && rule == mirror.effective_radius, {}};
      // A variant whose rule leaves no reducible mirror is dropped, so the list can be shorter and
      // may lack a chosen case.
      if (!reducible(variant)) continue;
      c.figures = headline_figures(variant, x, alike);
      low = std::min(low, c.figures.wavefront_rms_waves);
      high = std::max(high, c.figures.wavefront_rms_waves);
      m.structural.push_back(c);
    }
  }
  m.structural_spread_rms_waves = m.structural.empty() ? 0 : high - low;
  if (analysis.confidence) {
    const Distribution& d = analysis.confidence->wavefront_rms_waves;
    m.band_rms_waves = d.p95 - d.p05;
    // With p05 0.02 and p95 0.05 the band is 0.03, so a spread of 0.04 dominates. Without a
    // confidence result the band stays empty and the flag false.
    m.model_dominates = m.structural_spread_rms_waves > *m.band_rms_waves;
  }
  return m;
}

}  // namespace foucault::analysis

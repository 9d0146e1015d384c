// How sure each headline figure is of what was typed and of the model: its
// change for a stated change of each length, and the same figures under both
// models of the surface and the three effective-radius rules.
#pragma once

#include <optional>
#include <vector>

#include "analysis/analysis.h"

namespace foucault::analysis {

// The figures mirror makers quote first. The Strehl ratio is exp(-(2 pi
// sigma)^2) of the wavefront RMS sigma.
struct HeadlineFigures {
  double wavefront_pv_waves = 0;
  double wavefront_rms_waves = 0;
  double strehl = 0;
  double best_fit_conic = 0;
  double couder_max_ratio = 0;
  double millies_lacroix_ratio = 0;
};

enum class MarginLength { radius_of_curvature, diameter, zone_radius, obstruction, source_offset };

// The steps the margins are stated for.
inline constexpr double kRadiusStepMm = 1;
inline constexpr double kDiameterStepMm = 1;
inline constexpr double kZoneStepMm = 0.5;
inline constexpr double kObstructionStepMm = 1;
inline constexpr double kSourceOffsetStepMm = 1;

// The change of every headline figure when one length grows by its step, or
// shrinks by it where growing makes no mirror (a zone radius past its
// neighbour, an obstruction past the last zone): `step_mm` is then negative.
struct Margin {
  MarginLength length = MarginLength::radius_of_curvature;
  int zone = 0;  // 1-based, for a zone radius
  double step_mm = 0;
  HeadlineFigures change;
};

struct StructuralCase {
  SurfaceModel model = SurfaceModel::steps;
  EffectiveRadius rule = EffectiveRadius::mean;
  bool chosen = false;  // the model and rule of the report
  HeadlineFigures figures;
};

struct Margins {
  HeadlineFigures nominal;
  std::vector<Margin> margins;  // R, D, each zone radius, the obstruction, the source offset
  std::size_t largest = 0;      // the margin that moves the wavefront RMS most
  // Both models by the three rules (the listed radii, when the notebook
  // lists them, in place of none: its own case is the chosen one).
  std::vector<StructuralCase> structural;
  double structural_spread_rms_waves = 0;  // the largest less the smallest wavefront RMS
  // The 5-95 % band of the Monte Carlo's wavefront RMS, when it ran.
  std::optional<double> band_rms_waves;
  // The spread of the models beyond that band: the figures owe more to the
  // model than to the readings.
  bool model_dominates = false;
};

// The headline figures of averaged readings x(i) on this mirror.
HeadlineFigures headline_figures(const Mirror& mirror, const std::vector<double>& reading_mm,
                                 const Options& options);

// The margins of an analysis of `mirror` (its averaged readings).
Margins margins(const Mirror& mirror, const Analysis& analysis, const Options& options);

}  // namespace foucault::analysis

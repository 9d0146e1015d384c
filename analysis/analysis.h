// The analysis of Foucault readings in double precision: averaging several
// sets, the exact theory of any conic, the profile, its references and the
// figures mirror makers quote. Pure functions over plain structs: nothing here
// reads a file, writes output or knows the program's console.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/date_text.h"

namespace foucault::analysis {

// Where the light source is: moving with the knife (k = 1) or fixed (k = 1/2).
enum class Tester { moving, fixed };

// Where the reading of a zone applies between its inner and outer radius.
enum class EffectiveRadius { mean, rms, carlin, listed };

enum class Average { mean, median, trimmed };

// The choice of the correction: profile closed at the edge, least RMS, least PV.
enum class Reference { edge, rms, pv };

// A mirror, every length in millimetres.
struct Mirror {
  std::string name;
  double diameter_mm = 0;
  double radius_of_curvature_mm = 0;
  double conic = -1;  // b: 0 sphere, -1 paraboloid
  Tester tester = Tester::moving;
  double obstruction_mm = 0;     // diameter of the central obstruction
  std::vector<double> zones_mm;  // outer radii r(1) < ... < r(Z)
  EffectiveRadius effective_radius = EffectiveRadius::mean;
  std::vector<double> effective_radii_mm;  // used when effective_radius is `listed`
  double wavelength_nm = 560;
  // The uncertainty (one standard deviation) of the radius of curvature and
  // of each zone radius as measured; the confidence draws them too.
  double radius_sd_mm = 0;
  double zones_sd_mm = 0;
  // The diameter of the mirror's own central perforation, which the tester
  // sees (the obstruction is the telescope's: the tester does not).
  double hole_mm = 0;
  // The source's lateral distance from the knife's edge; either sign.
  double source_offset_mm = 0;
  // Whether that offset runs along the diameter read (the slit to one side
  // of the knife) rather than across it (below or above: the usual slit).
  bool source_beside = false;
  // A fixed source's axial distance from the vertex; without it, R.
  std::optional<double> source_distance_mm;
};

// One set of readings, one per zone, in millimetres, in the user's own zero.
struct ReadingSet {
  DateText date;  // as written: "2026-12-20T21:30:00", "2026-12-20" or "...Z"
  std::optional<double> angle_deg;
  std::string notes;
  std::vector<double> readings_mm;
  // Whether the micrometer was set to a new zero before this set; when not,
  // its zero is the one of the set before it (a rotated mirror read on one zero).
  bool rezeroed = true;
  // The standard error of each reading, when the set states it (readings
  // from photographs); empty otherwise. The confidence draws this set's
  // readings with it in place of the zone's scatter.
  std::vector<double> readings_sd_mm{};
};

// Sets that belong together: an explicitly named session, or a calendar day.
struct Session {
  std::string name;
  DateText date;  // the date of its earliest set
  std::vector<ReadingSet> sets;
};

// How the surface runs between the zones, which give one slope each: the
// model every figure, chart and image is drawn from (analysis/surface.h).
enum class SurfaceModel {
  steps,   // the slope error constant over each zone, the height linear between the nodes
  smooth,  // a monotone cubic of the slope error through the zones' effective radii
};

// The Monte Carlo draws come from std::mt19937_64 seeded with `seed` (the
// noise floor from one seeded with seed ^ 0x9E3779B97F4A7C15): its top 53 bits
// as a uniform deviate, Marsaglia's polar method for the normal ones, one per
// zone and draw, zone by zone. The figures are the same whatever the compiler.
struct Options {
  Average average = Average::mean;
  Reference reference = Reference::rms;
  bool flip = false;           // negate every reading first
  bool drop_outliers = false;  // leave flagged readings out of the average
  int monte_carlo_draws = 2000;
  std::uint64_t seed = 1;
  // The scatter of one set's readings; an average of n readings is drawn
  // with reading_sd / sqrt(n). Without it, with the zone's standard error.
  std::optional<double> reading_sd_mm;
  // Whether the confidence holds the percentiles of the profile's nodes, the
  // band a chart draws around the profile; a fifth of its time with ten zones.
  bool node_band = true;
  SurfaceModel surface = SurfaceModel::steps;
};

struct ZoneResult {
  double outer_radius_mm = 0;
  double effective_radius_mm = 0;
  double reading_mm = 0;          // x(i), averaged, in the user's zero
  std::optional<double> sd_mm;    // with two sets or more
  std::optional<double> sem_mm;   // with two sets or more
  int n = 0;                      // readings averaged
  std::vector<int> outliers;      // 1-based numbers, within the session, of flagged sets
  double theoretical_mm = 0;      // T(i), relative to zone 1
  double error_mm = 0;            // e(i) = T(i) - x(i)
  double corrected_error_mm = 0;  // e(i) + correction
  double height_waves = 0;        // surface height H at the outer radius
  double ta_over_airy = 0;        // TA(i) / rho
  double ml_tolerance_mm = 0;     // Millies-Lacroix t(i)
  // Wholly behind the central obstruction (r(i) <= a0): shown, but it takes
  // no part in TA / rho (NaN), the verdicts, the best-fit conic or the warnings.
  bool hidden = false;
};

struct SurfaceFigures {
  double pv_waves = 0;
  double rms_waves = 0;
  double lambda_over_n = 0;  // 1 / PV (infinite for a flat profile)
};

struct WavefrontFigures {
  double pv_waves = 0;
  double rms_waves = 0;
  double lambda_over_n = 0;
  double strehl = 0;           // exp(-(2 pi sigma)^2)
  double strehl_marechal = 0;  // 1 - (2 pi sigma)^2, never below 0
  // PSF(0) from the diffraction integral over the annulus a0 ... D/2, at the
  // chosen reference's focus, over that of the perfect mirror of the same
  // obstruction: valid at any aberration. NaN when the phase varies too fast
  // to integrate (readings far beyond any mirror's).
  double strehl_diffraction = 0;
};

// The wavefront RMS (waves) beyond which the approximations exp(-(2 pi
// sigma)^2) and 1 - (2 pi sigma)^2 no longer hold: the diffraction Strehl
// judges then.
inline constexpr double kStrehlApproximationLimitWaves = 0.15;

// The figures the same readings give under one reference.
struct ReferenceFigures {
  double correction_mm = 0;
  double surface_pv_waves = 0;
  double wavefront_rms_waves = 0;
  double strehl = 0;
};

enum class WarningCode {
  readings_reversed,       // b_fit and b of opposite signs, |b| >= 0.1
  radius_is_focal_length,  // target paraboloid and b_fit near -0.5
  radius_is_doubled,       // target paraboloid and b_fit near -2
  few_zones,               // fewer than 3 zones
  outliers,                // some readings were flagged
  implausible_readings,    // |e(i) + Delta| beyond 20 Millies-Lacroix tolerances
  diameter_in_inches,      // a millimetre notebook's diameter under 50 mm
  readings_in_inches,      // a millimetre notebook's readings fit only as inches
  readings_in_mm,          // an inch notebook's readings fit only as millimetres
  typing_slip,             // a flagged reading a power of ten off its zone
};

// The report turns a code into a sentence in its own language; `value` is the
// number the sentence quotes (b_fit, the zone count, the outlier count).
struct Warning {
  WarningCode code;
  double value = 0;
  std::vector<int> zones;  // the 1-based zones it is about, where it names them
  // A second number the sentence quotes, and the set it is about (1-based
  // within the session), where it has them.
  double second_value = 0;
  int set = 0;
};

// Over the draws: the mean, the sample standard deviation (n - 1) and the
// percentiles interpolated linearly between order statistics at p (n - 1).
// NaN throughout when the figure does not exist (a conic fitted to one zone).
struct Distribution {
  double mean = 0;
  double sd = 0;
  double p05 = 0;
  double p95 = 0;
};

struct Confidence {
  int draws = 0;
  std::uint64_t seed = 0;
  Distribution wavefront_rms_waves;
  Distribution wavefront_pv_waves;
  Distribution strehl;
  Distribution best_fit_conic;
  double noise_floor_wavefront_rms_waves = 0;
  // The 5th and 95th percentiles of the surface height at each node
  // r(0) = 0 ... r(Z), in waves, for the band around the profile; empty
  // when the options leave the band out.
  std::vector<double> node_height_p05_waves;
  std::vector<double> node_height_p95_waves;
};

// The wavefront figures of the same readings and reference under the model
// of the surface not chosen: how much the figures owe to the model.
struct OtherModelFigures {
  double wavefront_pv_waves = 0;
  double wavefront_rms_waves = 0;
  double strehl = 0;
};

struct Analysis {
  Average average = Average::mean;
  Reference reference = Reference::rms;
  SurfaceModel surface_model = SurfaceModel::steps;  // every figure below is under it
  OtherModelFigures other_model;
  double correction_mm = 0;  // Delta of the chosen reference
  std::vector<ZoneResult> zones;
  // The profile: nodes r(0) = 0, r(1) ... r(Z) and the surface height there.
  std::vector<double> node_radius_mm;
  std::vector<double> node_height_waves;
  SurfaceFigures surface;
  WavefrontFigures wavefront;
  ReferenceFigures by_edge;
  ReferenceFigures by_rms;
  ReferenceFigures by_pv;
  double best_fit_conic = 0;  // NaN when the zones' h(i)^2 do not spread (one zone)
  double airy_radius_mm = 0;
  // Couder is judged at the chosen reference's focus (correction_mm),
  // Millies-Lacroix at its own best focus (millies_lacroix_correction_mm);
  // neither counts a hidden zone.
  double couder_max_ratio = 0;  // the largest |TA / rho|
  bool couder_pass = false;
  double millies_lacroix_ratio = 0;
  double millies_lacroix_correction_mm = 0;
  bool millies_lacroix_pass = false;
  std::vector<Warning> warnings;
  std::optional<Confidence> confidence;  // with two sets or more, or a reading sd
};

struct HistoryEntry {
  std::string session;
  std::string date;
  int sets = 0;
  double wavefront_pv_waves = 0;
  double wavefront_rms_waves = 0;
  double strehl = 0;
  double surface_lambda_over_n = 0;
  std::vector<double> node_height_waves;  // its profile, for charts
};

// The effective radius h(i) of every zone: over r(i-1) ... r(i), or over the
// part outside the mirror's own hole, for a zone the hole partly takes. The
// telescope's obstruction is not on the tester: it changes no zone.
std::vector<double> effective_radii(const Mirror& mirror);

// The sag of the conic at height h; NaN where the surface does not exist.
double sag(double h_mm, double radius_of_curvature_mm, double conic);

// The knife reading of height h on this mirror's tester: the axial distance
// of the knife from the vertex less R, by exact ray geometry (tester's
// geometry in theory.cpp). A moving source on the knife gives -b z(h).
double theoretical_reading(const Mirror& mirror, double h_mm);

// Where the knife stands for height h: its axial distance from the vertex
// and its lateral distance from the axis, in the direction of the source's
// offset (0 without one).
struct KnifePosition {
  double lateral_mm = 0;
  double axial_mm = 0;
};
KnifePosition knife_position(const Mirror& mirror, double h_mm);

// Whether the readings follow the closed form -b z(h): a moving source on
// the knife. Every other tester is solved by rays.
bool closed_form_theory(const Mirror& mirror);

// The inner edge of the aperture a0: the larger of the mirror's own hole and
// the telescope's central obstruction, as a radius.
double aperture_inner_radius(const Mirror& mirror);

// The Millies-Lacroix tolerance on the reading of height h, R rho / (k h),
// given the mirror's Airy radius rho (k = 1 moving source, 1/2 fixed).
double millies_lacroix_tolerance(const Mirror& mirror, double airy_radius_mm, double h_mm);

// Whether the surface exists out to the last zone.
bool surface_exists(const Mirror& mirror);

// Reduces the sets of one session. Expects a mirror and sets that a reader
// has checked: radii increasing, within D/2, one finite reading per zone.
Analysis analyse(const Mirror& mirror, const std::vector<ReadingSet>& sets, const Options& options);

// Every session reduced alike (without Monte Carlo), in the order given.
std::vector<HistoryEntry> history(const Mirror& mirror, std::span<const Session> sessions,
                                  const Options& options);

}  // namespace foucault::analysis

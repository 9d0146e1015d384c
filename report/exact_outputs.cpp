// The Zernike and wavefront CSV files and the comparison with another test.
#include "report/exact_outputs.h"

#include <fmt/format.h>

#include <cmath>

#include "analysis/surface.h"
#include "report/command_steps.h"

namespace foucault::report {

// The nanometre columns are derived from the waves with the fit's own wavelength: 0.1 waves at 550
// nm is written as 55 nm. The two Fringe columns hold one index counted from 0 and from 1.
std::string zernike_csv(const Report& report) {
  const analysis::ZernikeFit& z = report.zernike;
  std::string out = "order,fringe_from_0,fringe_from_1,noll,peak_waves,peak_nm,rms_waves,rms_nm\n";
  for (const analysis::ZernikeTerm& t : z.terms) {
    out += fmt::format("{},{},{},{},{},{},{},{}\n", t.order, t.fringe, t.fringe + 1, t.noll,
                       t.peak_waves, t.peak_waves * z.wavelength_nm, t.rms_waves,
                       t.rms_waves * z.wavelength_nm);
  }
  return out;
}

// Rows run from the top of the mirror down, and from left to right within a row. `points` must be
// at least 2, because the spacing divides by points - 1.
std::string wavefront_csv(const Report& report, int points) {
  const analysis::Mirror& m = report.notebook.mirror;
  const analysis::Surface surface =
      analysis::make_surface(m, report.analysis, report.options.surface);
  const double inner = analysis::aperture_inner_radius(m);
  const double edge = m.diameter_mm / 2;
  const double outer = m.zones_mm.back();
  std::string out = "x_mm,y_mm,wavefront_waves\n";
  for (int j = 0; j < points; ++j) {
    // For a 200 mm mirror and 101 points, j = 0, 50 and 100 give y = 100, 0 and -100 mm, a step of
    // 2 mm.
    const double y = edge - 2 * edge * j / (points - 1);
    for (int i = 0; i < points; ++i) {
      const double x = -edge + 2 * edge * i / (points - 1);
      const double rho = std::hypot(x, y);
      // The outer limit is the last zone boundary, which need not be the mirror's edge. Points
      // exactly on either limit are kept.
      if (rho < inner || rho > outer) {
        out += fmt::format("{},{},NaN\n", x, y);
      } else {
        const double w =
            analysis::wavefront_waves(m, surface, rho, report.analysis.correction_mm, false);
        out += fmt::format("{},{},{}\n", x, y, w);
      }
    }
  }
  return out;
}

// Builds the comparison in a local and moves it into the report last, so a file that fails to read
// leaves the report unchanged.
void compare_with_interferometer(Report& report, const std::string& path) {
  InterferometerComparison c;
  c.source = path;
  c.list = notebook::read_zernike_list(path);
  const analysis::Mirror& m = report.notebook.mirror;
  const analysis::Surface surface =
      analysis::make_surface(m, report.analysis, report.options.surface);
  // The list says whether its null was kept; this report's terms follow it so that both describe
  // the same kind of wavefront.
  c.own = analysis::zernike_terms(m, surface, report.analysis.correction_mm, c.list.null_kept);
  c.result = analysis::compare_terms(c.own, {c.list.aperture_mm / 2, c.list.peak_nm});
  // NaN stands for a missing noise floor and makes the finite test below skip the verdict.
  c.own_uncertainty_waves = report.analysis.confidence
                                ? report.analysis.confidence->noise_floor_wavefront_rms_waves
                                : std::nan("");
  // The other test's uncertainty in this report's waves.
  c.other_uncertainty_waves =
      c.list.uncertainty_waves.value_or(0) * c.list.wavelength_nm / m.wavelength_nm;
  if (std::isfinite(c.own_uncertainty_waves) && std::isfinite(c.result.rms_difference_waves)) {
    // Independent uncertainties add in quadrature: 0.03 and 0.04 waves combine to 0.05, and a
    // difference of exactly that still agrees.
    const double combined = std::hypot(c.own_uncertainty_waves, c.other_uncertainty_waves);
    c.agree = c.result.rms_difference_waves <= combined;
  }
  report.interferometer = std::move(c);
}

// The comparison comes first, so a bad list stops the run before a CSV file is written. A later
// failure does not remove a file already written.
ExitStatus add_exact_outputs(Report& report, const ReportCommand& command, std::FILE* err) {
  if (!command.compare_zernike_path.empty()) {
    try {
      compare_with_interferometer(report, command.compare_zernike_path);
    } catch (const notebook::InputError& error) {
      std::fputs((std::string(error.what()) + "\n").c_str(), err);
      return ExitStatus::bad_input;
    }
  }
  if (!command.zernike_csv_path.empty()) {
    const ExitStatus written =
        write_command_file(command.zernike_csv_path, zernike_csv(report), err);
    if (written != ExitStatus::done) return written;
  }
  if (!command.wavefront_csv_path.empty()) {
    return write_command_file(command.wavefront_csv_path, wavefront_csv(report), err);
  }
  return ExitStatus::done;
}

}  // namespace foucault::report

// foucault-report ronchi-photos: the conic and the readings of the zones
// from photographs of the Ronchi test, with their uncertainty; the
// readings as a set of the notebook (printed or added to it), the
// wavefront figures of that set, and a page of the bands found and fitted.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "report/cli.h"
#include "report/ronchi_reading.h"
#include "report/texts.h"

namespace foucault::report {

struct RonchiPhotosCommand {
  std::string notebook_path;
  std::string frames_path;
  RonchiOptions ronchi;
  std::optional<double> lines_per_mm;
  std::optional<double> lines_per_inch;
  std::string disc_text;  // --disc X,Y,R
  bool json = false;
  bool append = false;
  std::string date;
  std::string session;
  std::string html_path;
  std::optional<Language> language;
};

CLI::App* add_ronchi_photos_options(CLI::App& app, RonchiPhotosCommand& command);

ExitStatus run_ronchi_photos(const RonchiPhotosCommand& command, Streams streams);

// The residuals of one photograph's bands: each half-period number with
// the edges on it and their RMS in pixels, in the order of the numbers.
struct BandResidual {
  int order = 0;
  int edges = 0;
  double rms_px = 0;
};
std::vector<BandResidual> band_residuals(const optics::FrameFit& fit, double px_per_mm);

// The page: each photograph with its found edges and the fitted bands
// drawn over it, the readings and the residuals.
std::string ronchi_page(const RonchiReading& reading, const analysis::Analysis& figures,
                        Language language, double mm_per_unit, const std::string& unit,
                        const std::string& frames_name);

}  // namespace foucault::report

// foucault-report star: what the eyepiece will show of the reduced session,
// as text, JSON, and the PNG images of the star test.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "analysis/analysis.h"
#include "analysis/surface.h"
#include "report/cli.h"
#include "report/journal_options.h"
#include "report/star.h"
#include "report/texts.h"

namespace foucault::report {

struct StarCommand {
  std::string notebook_path;
  JournalCommand journal;  // --journal [FILE] only
  std::string session;     // empty: the latest; "all": every set pooled
  analysis::Options analysis;
  analysis::SurfaceModel surface = analysis::SurfaceModel::steps;
  std::optional<double> wavelength_nm;
  double defocus_waves = kDefaultDefocusWaves;
  bool json = false;
  std::string png_inside, png_outside, png_focus;
  std::optional<double> scale;  // --scale: lambda f / D per pixel of the PNGs
  std::optional<Language> language;
};

// The largest defocus the images are drawn for, in waves.
constexpr double kMostDefocusWaves = 50;

CLI::App* add_star_options(CLI::App& app, StarCommand& command);

ExitStatus run_star(const StarCommand& command, Streams streams);

}  // namespace foucault::report

// foucault-report image: the picture the tester shows of a mirror, Foucault
// or Ronchi, written as a grey PNG.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "analysis/analysis.h"
#include "optics/tester_image.h"
#include "report/cli.h"
#include "report/journal_options.h"

namespace foucault::report {

inline constexpr int kSmallestImagePx = 64;
inline constexpr int kLargestImagePx = 4096;

struct ImageCommand {
  std::string pattern;  // "foucault" or "ronchi"
  std::string notebook_path;
  JournalCommand journal;
  std::string session;  // empty: the latest
  analysis::Options analysis;
  bool target = false;
  // Lengths as typed, in the notebook's units (millimetres for a journal).
  double at = 0;
  double slit = 0.05;
  bool slit_given = false;
  double cut = 0;
  optics::KnifeSide side = optics::KnifeSide::right;
  std::optional<double> lines_per_mm;
  std::optional<double> lines_per_inch;
  bool mask = false;
  int size_px = 512;
  std::string png_path;
};

// Adds the subcommand `image` and its options to the application.
CLI::App* add_image_options(CLI::App& app, ImageCommand& command);

// Reads the notebook (or the journal), reduces the session and writes the
// image; nothing is written unless the whole image is.
ExitStatus run_image(const ImageCommand& command, Streams streams);

}  // namespace foucault::report

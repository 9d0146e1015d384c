// foucault-report photos: zone readings from photographs of the knife-edge
// test, written as a set of the notebook (TOML or JSON), added to it, or
// with --rings, the report of a dense set of thin rings.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "report/cli.h"
#include "report/photo_reading.h"
#include "report/texts.h"

namespace foucault::report {

struct PhotosCommand {
  std::string notebook_path;
  std::string frames_path;
  PhotoOptions photo;
  std::string disc_text;  // --disc X,Y,R
  bool json = false;
  bool append = false;
  std::string date;     // --date, else now
  std::string session;  // --session NAME for the set written
  std::string html_path;
  std::optional<Language> language;
};

CLI::App* add_photos_options(CLI::App& app, PhotosCommand& command);

ExitStatus run_photos(const PhotosCommand& command, Streams streams);

// The [[set]] table of the readings, in the notebook's units, as appended.
std::string photo_set_toml(const PhotoReading& reading, double mm_per_unit, const std::string& date,
                           const std::string& session, const std::string& frames_name);

// The [[set]] table of any readings with their standard errors, in the
// notebook's units.
std::string reading_set_toml(const std::vector<double>& readings_mm,
                             const std::vector<double>& sd_mm, double mm_per_unit,
                             const std::string& date, const std::string& session,
                             const std::string& notes);

// Adds a [[set]] table at the end of the notebook, the rest of the file byte
// for byte, written whole or not at all: done, or bad_input once the fault is
// said on `err`.
ExitStatus append_set(const std::string& notebook_path, const std::string& set_toml,
                      std::FILE* err);

// The pieces a set is written with: a TOML string in quotes, whether a text
// is a TOML date or date-time, and the time now in UTC as one.
std::string toml_text(const std::string& text);
bool is_toml_date(const std::string& text);
std::string utc_now();

}  // namespace foucault::report

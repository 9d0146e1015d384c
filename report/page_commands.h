// The commands of foucault-report that write pages: --html (with --open) of
// the notebook report, and the subcommands mask and sheet.
#pragma once

#include <optional>
#include <string>

#include "report/cli.h"
#include "report/print/mask.h"
#include "report/print/mask_pdf.h"
#include "report/report.h"
#include "report/texts.h"

namespace foucault::report {

struct MaskCommand {
  MaskRequest request;
  std::string notebook_path;   // the mask of a notebook's zones, in place of the request
  bool request_given = false;  // whether any of --diameter, --focal-length, --zones, --layout was
  std::string svg_path;
  std::string pdf_path;
  Paper paper = Paper::a4;
  bool staggered = false;  // the second screen too
  std::optional<Language> language;
};

struct SheetCommand {
  std::string notebook_path;
  int sets = 0;
  std::string html_path;
  std::string pdf_path;  // --pdf: the sheet as a PDF, as the mask's
  std::optional<Language> language;
};

ExitStatus run_mask(const MaskCommand& command, Streams streams);
ExitStatus run_sheet(const SheetCommand& command, Streams streams);

// The report as an HTML page, with its star test and warnings.
std::string html_report_text(const Report& report, Language language);

// Writes the report as an HTML page to `path`; with `open`, shows it in the
// default browser and prints where it is.
ExitStatus write_html_report(const Report& report, Language language, const std::string& path,
                             bool open, Streams streams);

// Writes a whole file or nothing: into a temporary beside it, synced to the
// disc, then renamed over it. A folder, a device or a pipe at `path` is
// refused before anything is written; a symbolic link there is replaced by
// the regular file. Returns an empty string, or why it could not be written.
std::string write_whole_file(const std::string& path, const std::string& content);

}  // namespace foucault::report

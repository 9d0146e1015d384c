// The page commands: options, checks and the files they write.
#include "report/page_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "notebook/notebook.h"
#include "platform/files.h"
#include "report/command_output.h"
#include "report/command_steps.h"
#include "report/command_texts.h"
#include "report/exact_texts.h"
#include "report/html/html_report.h"
#include "report/open_page.h"
#include "report/print/sheet.h"
#include "report/star.h"
#include "report/star_texts.h"

namespace foucault::report {

namespace {

// Resolves the path against the current folder and folds "." and ".." by text alone, without
// looking at links: from /work, "out/../page.html" becomes "/work/page.html". When the system
// cannot resolve it, the path comes back as typed, so callers get no error to handle.
std::string absolute(const std::string& path) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  return error ? path : full.lexically_normal().string();
}

}  // namespace

namespace {

// Why a page cannot be written at `path`, before anything is written: only a
// new name, a regular file or a symbolic link (whose name then becomes a
// regular file, its target left as it was) can be replaced.
std::string unwritable_place(const std::string& path) {
  // Must come first: back() on an empty string is undefined.
  if (path.empty()) return "no file name";
  if (path.back() == '/') return "names a folder, not a file";
  switch (platform::file_kind(path)) {
    case platform::FileKind::none:  // a new name, or a folder that open reports
    case platform::FileKind::regular:
    case platform::FileKind::link:
      return "";
    case platform::FileKind::folder:
      return "is a folder, not a file";
    // Leaves the switch for the refusal below it, which also catches a kind that no case lists.
    case platform::FileKind::other:
      break;
  }
  return "is not a regular file (a device, a pipe or a socket)";
}

}  // namespace

// An empty result means success; other text is the reason, without the file's name, which callers
// such as export_notebook put in front. A refused place returns before replace_file is called.
std::string write_whole_file(const std::string& path, const std::string& content) {
  if (std::string refusal = unwritable_place(path); !refusal.empty()) return refusal;
  return platform::replace_file(path, content);
}

ExitStatus run_mask(const MaskCommand& command, Streams streams) {
  if (command.svg_path.empty() && command.pdf_path.empty()) {
    complain(streams.err,
             std::string(command_texts(language_of(command.language)).mask_needs_file));
    return ExitStatus::bad_command_line;
  }
  MaskOrError made;
  if (!command.notebook_path.empty()) {
    // The mask has one source: a notebook's own diameter and zones, or the request typed as
    // options. Both together are refused rather than letting one silently win.
    if (command.request_given) {
      complain(streams.err,
               "--diameter, --focal-length, --zones, --layout: the notebook gives the mask's "
               "diameter and zones; leave these out");
      return ExitStatus::bad_command_line;
    }
    const std::optional<notebook::Notebook> book =
        read_command_notebook(command.notebook_path, streams.err, language_of(command.language));
    if (!book) return ExitStatus::bad_input;
    made = mask_from_notebook(*book);
    // The status follows the source of the mask: one that cannot be made from a notebook is bad
    // input, one that cannot be made from typed options is a bad command line.
    if (!made.mask) {
      complain(streams.err, command.notebook_path + ": " + made.error);
      return ExitStatus::bad_input;
    }
  } else {
    // Zero stands for a diameter that was not given, so it is caught here, before make_mask sees
    // it.
    if (command.request.diameter_mm == 0) {
      complain(streams.err, "--diameter: needed, or a notebook to take the mask from");
      return ExitStatus::bad_command_line;
    }
    made = make_mask(command.request);
    if (!made.mask) {
      complain(streams.err, made.error);
      return ExitStatus::bad_command_line;
    }
  }
  const PageTexts& words = texts(language_of(command.language)).pages;
  // Holds one or two masks: the front is the plain one, and the back is the staggered one when
  // --staggered style output was asked for through the command.
  std::vector<Mask> screens = {*made.mask};
  if (command.staggered) screens.push_back(staggered_mask(*made.mask));
  // Everything is made before anything is written: a failure leaves no half.
  std::string pdf;
  if (!command.pdf_path.empty()) {
    std::string why;
    pdf = mask_pdf(screens, words, command.paper, why);
    // An empty result is the sign of failure, with the reason left in `why`; bytes of a PDF are
    // never empty.
    if (pdf.empty()) {
      complain(streams.err, command.pdf_path + ": cannot be drawn: " + why);
      return ExitStatus::bad_input;
    }
  }
  if (!command.svg_path.empty()) {
    // The second mask is passed by pointer into the vector, null when there is none, so nothing
    // may be added to `screens` before this call returns.
    const std::string svg =
        mask_svg(screens.front(), words, screens.size() > 1 ? &screens.back() : nullptr);
    if (const ExitStatus written = write_command_file(command.svg_path, svg, streams.err);
        written != ExitStatus::done) {
      return written;
    }
  }
  if (!command.pdf_path.empty()) return write_command_file(command.pdf_path, pdf, streams.err);
  return ExitStatus::done;
}

ExitStatus run_sheet(const SheetCommand& command, Streams streams) {
  if (command.html_path.empty() && command.pdf_path.empty()) {
    complain(streams.err,
             std::string(command_texts(language_of(command.language)).sheet_needs_file));
    return ExitStatus::bad_command_line;
  }
  const std::optional<notebook::Notebook> book =
      read_command_notebook(command.notebook_path, streams.err, language_of(command.language));
  if (!book) return ExitStatus::bad_input;
  const PageTexts& words = texts(language_of(command.language)).pages;
  // Everything is made before anything is written: a failure leaves no half.
  std::string pdf;
  if (!command.pdf_path.empty()) {
    std::string why;
    // Drawn before the HTML is written, so a sheet that cannot be drawn as a PDF ends the command
    // with no file touched.
    pdf = sheet_pdf(*book, command.sets, words, why);
    if (pdf.empty()) {
      complain(streams.err, command.pdf_path + ": cannot be drawn: " + why);
      return ExitStatus::bad_input;
    }
  }
  if (!command.html_path.empty()) {
    if (const ExitStatus written = write_command_file(
            command.html_path, sheet_html(*book, command.sets, words), streams.err);
        written != ExitStatus::done) {
      return written;
    }
  }
  if (!command.pdf_path.empty()) return write_command_file(command.pdf_path, pdf, streams.err);
  return ExitStatus::done;
}

std::string html_report_text(const Report& report, Language language) {
  // Filled by position, so these values must keep the order of HtmlReport's fields. The page
  // mostly points into `report` instead of copying it, and `report` must outlive it. The last
  // value is true when no Monte Carlo draws were asked for.
  HtmlReport page{report.source,
                  &report.notebook,
                  &report.session,
                  &report.analysis,
                  &report.history,
                  {},
                  report.options.monte_carlo_draws == 0};
  page.glass_to_remove = &report.glass_to_remove;
  page.history_earlier = report.history_earlier;
  page.tester_surface = report.tester_surface;
  // An optional part becomes a pointer to its value, or null when the report lacks it.
  page.comparison = report.comparison ? &*report.comparison : nullptr;
  page.astigmatism = report.astigmatism ? &*report.astigmatism : nullptr;
  // The star is computed only if this function is called. It captures `report` by reference, which
  // holds because the page is used up before this function returns.
  page.make_star = [&report] {
    return make_star_report(report.notebook.mirror, report.analysis, report.options.surface,
                            kDefaultDefocusWaves);
  };
  page.star_texts = &star_texts(language);
  page.margins = &report.margins;
  page.zernike = &report.zernike;
  page.interferometer = report.interferometer ? &*report.interferometer : nullptr;
  const Texts& words = texts(language);
  for (const analysis::Warning& warning : report.analysis.warnings) {
    page.warnings.push_back(warning_sentence(words, warning, report.options.drop_outliers,
                                             report.notebook.mirror.tester));
  }
  // Added after the loop, so this sentence comes last, behind the analysis's own warnings.
  if (report.margins.model_dominates) {
    page.warnings.emplace_back(exact_texts(words.pages.lang).model_dominates);
  }
  return html_report(page, words.pages);
}

ExitStatus write_html_report(const Report& report, Language language, const std::string& path,
                             bool open, Streams streams) {
  const std::string html = html_report_text(report, language);
  if (const ExitStatus written = write_command_file(path, html, streams.err);
      written != ExitStatus::done) {
    return written;
  }
  if (!open) return ExitStatus::done;
  // The browser is handed a full path, so the page is found whatever folder it starts in.
  const std::string where = absolute(path);
  print(streams.out, where + "\n");
  // Flushed before the browser is started, so the path is already visible while the call waits,
  // and comes ahead of an error message.
  std::fflush(streams.out);
  // A failure here still leaves the page on disk; only the exit status and the message tell that
  // it was not shown.
  if (const std::string error = open_in_browser(where); !error.empty()) {
    complain(streams.err, "the page is written but could not be shown: " + error);
    return ExitStatus::bad_input;
  }
  return ExitStatus::done;
}

}  // namespace foucault::report

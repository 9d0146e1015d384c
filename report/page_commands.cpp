// The page commands: options, checks and the files they write.
#include "report/page_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "notebook/notebook.h"
#include "report/command_output.h"
#include "report/command_steps.h"
#include "report/command_texts.h"
#include "report/html/html_report.h"
#include "report/open_page.h"
#include "report/print/sheet.h"
#include "report/star.h"
#include "report/star_texts.h"

namespace foucault::report {

namespace {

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
  if (path.empty()) return "no file name";
  if (path.back() == '/') return "names a folder, not a file";
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return "";  // a new name, or a folder that open reports
  if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) return "";
  if (S_ISDIR(info.st_mode)) return "is a folder, not a file";
  return "is not a regular file (a device, a pipe or a socket)";
}

}  // namespace

std::string write_whole_file(const std::string& path, const std::string& content) {
  if (std::string refusal = unwritable_place(path); !refusal.empty()) return refusal;
  const std::filesystem::path target(path);
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return std::strerror(errno);
  // mkstemp makes the file for its owner alone; a page is as readable as any file written.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string reason = std::strerror(n < 0 ? errno : EIO);
      close(fd);
      unlink(temporary.c_str());
      return reason;
    }
    written += static_cast<std::size_t>(n);
  }
  // On the disk before it takes the old file's place, so that a power cut
  // leaves the old file or the new one, never an empty one.
  // (EINVAL: a file system with nothing to sync.)
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  const int sync_errno = errno;
  if (close(fd) != 0 || !synced || std::rename(temporary.c_str(), path.c_str()) != 0) {
    if (!synced) errno = sync_errno;
    const std::string reason = std::strerror(errno);
    unlink(temporary.c_str());
    return reason;
  }
  // The new name itself made lasting; a folder that cannot be synced costs nothing more.
  if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return "";
}

ExitStatus run_mask(const MaskCommand& command, Streams streams) {
  if (command.svg_path.empty() && command.pdf_path.empty()) {
    complain(streams.err,
             std::string(command_texts(language_of(command.language)).mask_needs_file));
    return ExitStatus::bad_command_line;
  }
  MaskOrError made;
  if (!command.notebook_path.empty()) {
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
    if (!made.mask) {
      complain(streams.err, command.notebook_path + ": " + made.error);
      return ExitStatus::bad_input;
    }
  } else {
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
  std::vector<Mask> screens = {*made.mask};
  if (command.staggered) screens.push_back(staggered_mask(*made.mask));
  // Everything is made before anything is written: a failure leaves no half.
  std::string pdf;
  if (!command.pdf_path.empty()) {
    std::string why;
    pdf = mask_pdf(screens, words, command.paper, why);
    if (pdf.empty()) {
      complain(streams.err, command.pdf_path + ": cannot be drawn: " + why);
      return ExitStatus::bad_input;
    }
  }
  if (!command.svg_path.empty()) {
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

ExitStatus write_html_report(const Report& report, Language language, const std::string& path,
                             bool open, Streams streams) {
  HtmlReport page{report.source,
                  &report.notebook,
                  &report.session,
                  &report.analysis,
                  &report.history,
                  {},
                  report.options.monte_carlo_draws == 0};
  page.glass_to_remove = &report.glass_to_remove;
  page.tester_surface = report.tester_surface;
  page.comparison = report.comparison ? &*report.comparison : nullptr;
  page.astigmatism = report.astigmatism ? &*report.astigmatism : nullptr;
  const StarReport star = make_star_report(report.notebook.mirror, report.analysis,
                                           report.options.surface, kDefaultDefocusWaves);
  page.star = &star;
  page.star_texts = &star_texts(language);
  const Texts& words = texts(language);
  for (const analysis::Warning& warning : report.analysis.warnings) {
    page.warnings.push_back(warning_sentence(words, warning, report.options.drop_outliers,
                                             report.notebook.mirror.tester));
  }
  const std::string html = html_report(page, words.pages);
  if (const ExitStatus written = write_command_file(path, html, streams.err);
      written != ExitStatus::done) {
    return written;
  }
  if (!open) return ExitStatus::done;
  const std::string where = absolute(path);
  print(streams.out, where + "\n");
  std::fflush(streams.out);
  if (const std::string error = open_in_browser(where); !error.empty()) {
    complain(streams.err, "the page is written but could not be shown: " + error);
    return ExitStatus::bad_input;
  }
  return ExitStatus::done;
}

}  // namespace foucault::report

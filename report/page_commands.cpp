// The page commands: options, checks and the files they write.
#include "report/page_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "notebook/notebook.h"
#include "report/html/html_report.h"
#include "report/open_page.h"
#include "report/print/sheet.h"
#include "report/star.h"
#include "report/star_texts.h"

namespace foucault::report {

namespace {

void print(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

void complain(std::FILE* err, const std::string& message) {
  print(err, "foucault-report: " + message + "\n");
}

Language language_of(const std::optional<Language>& asked) {
  if (asked) return *asked;
  return language_from_locale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                              std::getenv("LANG"));
}

std::string absolute(const std::string& path) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  return error ? path : full.lexically_normal().string();
}

}  // namespace

std::string write_whole_file(const std::string& path, const std::string& content) {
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
  if (close(fd) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    unlink(temporary.c_str());
    return reason;
  }
  return "";
}

ExitStatus run_mask(const MaskCommand& command, Streams streams) {
  const MaskOrError made = make_mask(command.request);
  if (!made.mask) {
    complain(streams.err, made.error);
    return ExitStatus::bad_command_line;
  }
  const std::string svg = mask_svg(*made.mask, texts(language_of(command.language)).pages);
  if (const std::string error = write_whole_file(command.svg_path, svg); !error.empty()) {
    complain(streams.err, command.svg_path + ": cannot be written: " + error);
    return ExitStatus::bad_input;
  }
  return ExitStatus::done;
}

ExitStatus run_sheet(const SheetCommand& command, Streams streams) {
  notebook::Notebook book;
  try {
    book = notebook::read_notebook(command.notebook_path);
  } catch (const notebook::InputError& error) {
    print(streams.err, std::string(error.what()) + "\n");
    return ExitStatus::bad_input;
  }
  const std::string html =
      sheet_html(book, command.sets, texts(language_of(command.language)).pages);
  if (const std::string error = write_whole_file(command.html_path, html); !error.empty()) {
    complain(streams.err, command.html_path + ": cannot be written: " + error);
    return ExitStatus::bad_input;
  }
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
  const StarReport star = make_star_report(report.notebook.mirror, report.analysis,
                                           analysis::SurfaceModel::steps, kDefaultDefocusWaves);
  page.star = &star;
  page.star_texts = &star_texts(language);
  const Texts& words = texts(language);
  for (const analysis::Warning& warning : report.analysis.warnings) {
    page.warnings.push_back(warning_sentence(words, warning, report.options.drop_outliers));
  }
  const std::string html = html_report(page, words.pages);
  if (const std::string error = write_whole_file(path, html); !error.empty()) {
    complain(streams.err, path + ": cannot be written: " + error);
    return ExitStatus::bad_input;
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

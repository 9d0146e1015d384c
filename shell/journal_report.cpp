// Starting foucault-report on the journal without a shell.
#include "shell/journal_report.h"

#include <filesystem>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"

namespace foucault {

// Prepares and launches a report run in the background. The page path and the program found beside
// the running one go into a single argument vector, program first, which is then started as it
// stands. The page path given at the start must be the one inside that vector, because only its
// folders are made beforehand. No state is kept between calls.
std::vector<std::string> journal_report_arguments(const std::string& report_program,
                                                  const std::string& journal_path,
                                                  const std::string& page_path) {
  return {report_program, "--journal", journal_path, "--html", page_path, "--open"};
}

std::string journal_report_page(const char* xdg_cache_home, const char* home) {
  const std::optional<std::string> cache = platform::xdg_folder(xdg_cache_home, home, ".cache");
  // Without a cache folder the result is empty, never a bare "/foucault/report.html" at the root.
  return cache ? *cache + "/foucault/report.html" : "";
}

std::string journal_report_page() {
  const std::optional<std::string> cache = platform::cache_home();
#ifdef _WIN32
  return cache ? *cache + "\\foucault\\report.html" : "";
#else
  return cache ? *cache + "/foucault/report.html" : "";
#endif
}

std::string report_program_beside(const std::string& running_program) {
  std::error_code error;
  const std::filesystem::path beside = std::filesystem::path(running_program).parent_path() /
                                       platform::program_file_name("foucault-report");
  // An empty `running_program` has an empty parent, which would leave a bare name tested against
  // the current folder; hence the first test.
  if (!running_program.empty() && platform::is_program(beside.string())) return beside.string();
  return platform::program_file_name("foucault-report");
}

// `arguments` must not be empty: its first element is named in the failure text.
std::string start_journal_report(const std::vector<std::string>& arguments,
                                 const std::string& page_path) {
  // The cache folders, private to the user as the desktop's are.
  platform::create_private_folders(page_path);
  if (const std::string failure = platform::start_in_background(arguments); !failure.empty())
    return "cannot start " + arguments[0] + ": " + failure;
  return "";
}

}  // namespace foucault

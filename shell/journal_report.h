// Ctrl+R in the window: the HTML report of the journal's mirror, written by
// foucault-report and shown in the default browser, while the dialogue goes
// on.
#pragma once

#include <string>
#include <vector>

namespace foucault {

// The arguments that ask `report_program` for the page: --journal FILE
// --html PAGE --open, each its own argument, so that no file name is ever
// read by a shell.
std::vector<std::string> journal_report_arguments(const std::string& report_program,
                                                  const std::string& journal_path,
                                                  const std::string& page_path);

// Where the page goes: $XDG_CACHE_HOME/foucault/report.html
// (~/.cache/foucault/report.html when unset, empty or relative); nothing
// without a home folder.
std::string journal_report_page(const char* xdg_cache_home, const char* home);
// The same from the environment; on Windows, in %LOCALAPPDATA%.
std::string journal_report_page();

// The foucault-report installed beside the running program, else the one of
// the PATH.
std::string report_program_beside(const std::string& running_program);

// Starts the report (with the argument vector and no shell, its output thrown
// away, its messages to ours), making the page's folder first, and
// reaps it when it ends, without waiting for it. Returns an empty text, or
// why it could not start.
std::string start_journal_report(const std::vector<std::string>& arguments,
                                 const std::string& page_path);

}  // namespace foucault

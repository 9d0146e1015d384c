// Starting other programs: with an argument vector and no shell on either
// side, so that no character of an argument can become a command.
#pragma once

#include <string>
#include <vector>

namespace foucault::platform {

// Starts ARGUMENTS[0] (looked up on the PATH when it has no folder) with the
// rest as its arguments, its standard output thrown away, and does not wait
// for it. Empty, or why it could not be started.
std::string start_in_background(const std::vector<std::string>& arguments);

// Runs ARGUMENTS[0] (a path) with the rest as its arguments in this
// program's place, on the same standard input, output and error. On POSIX
// this process becomes it (execv) and the call returns only when it could
// not; Windows has no such call, so there it is started and waited for, a
// Ctrl+C left to it, and its exit status put in STATUS. Empty, or why it
// could not be started.
std::string run_in_place(const std::vector<std::string>& arguments, int& status);

// Shows the file at ABSOLUTE_PATH in the desktop's default browser (xdg-open;
// on Windows, the program associated with its type) and waits for it to be
// handed over. Empty, or why it could not be shown.
std::string open_in_browser(const std::string& absolute_path);

// The file name of the program NAME ("foucault-report") as it is on disk:
// with ".exe" on Windows.
std::string program_file_name(const std::string& name);

// Whether PATH is a program that can be started.
bool is_program(const std::string& path);

// The running program's own file (empty when the system does not tell).
std::string own_program_path();

}  // namespace foucault::platform

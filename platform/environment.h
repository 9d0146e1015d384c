// What the user's environment says: the data and cache folders of the
// desktop, the language, the console.
#pragma once

#include <optional>
#include <string>

namespace foucault::platform {

// A folder of the desktop's base directories: VALUE (of $XDG_DATA_HOME,
// $XDG_CACHE_HOME) when it is an absolute path, else HOME/UNDER_HOME (HOME
// taken as it is). Nothing without either.
std::optional<std::string> xdg_folder(const char* value, const char* home, const char* under_home);

// The user's data folder, in which the program keeps its folder "foucault":
// on POSIX $XDG_DATA_HOME, or ~/.local/share; on Windows %APPDATA%. Nothing
// when there is none.
std::optional<std::string> data_home();
// The user's cache folder: $XDG_CACHE_HOME or ~/.cache; %LOCALAPPDATA%.
std::optional<std::string> cache_home();

// The locale name that says the user's language, as LANG would ("fr_FR"):
// LANG itself where it is set; on Windows without it, the user's interface
// language. Null when nothing says.
std::optional<std::string> language_locale();

// Standard input and output in binary, so that a line ends in "\n" alone.
void binary_stdio();

// For a window program started from a console: its standard output and
// error go to that console, so that --help and the errors show.
void attach_parent_console();

}  // namespace foucault::platform

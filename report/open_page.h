// Shows a written page in the desktop's default browser (through xdg-open; on
// Windows, the program associated with its type).
#pragma once

#include <string>

namespace foucault::report {

// Starts `xdg-open PATH` directly, without a shell, so that no character of
// the name can become a command, and waits for it to hand the page over.
// Returns an empty string, or why the page could not be shown.
std::string open_in_browser(const std::string& absolute_path);

}  // namespace foucault::report

// Where the journal of reading sets lives unless told otherwise: the user's
// data folder of the desktop, $XDG_DATA_HOME/foucault/journal.jsonl. The
// window program writes there and foucault-report reads there, so both take
// it from here. Standard library and POSIX only: the program includes it too.
#pragma once

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace foucault::notebook {

// From the values of XDG_DATA_HOME and HOME (null when unset). A data home
// that is empty or relative does not count, as the desktop's rules say, and
// ~/.local/share is taken instead. Nothing without a home folder.
inline std::optional<std::string> journal_path_in(const char* xdg_data_home, const char* home) {
  std::string data_home;
  if (xdg_data_home != nullptr && xdg_data_home[0] == '/') {
    data_home = xdg_data_home;
  } else if (home != nullptr && home[0] != '\0') {
    data_home = std::string(home) + "/.local/share";
  } else {
    return std::nullopt;
  }
  while (data_home.size() > 1 && data_home.back() == '/') data_home.pop_back();
  if (data_home == "/") data_home.clear();
  return data_home + "/foucault/journal.jsonl";
}

// The same from the environment; without HOME, the home folder of the
// password database.
inline std::optional<std::string> default_journal_path() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    const passwd* entry = ::getpwuid(::getuid());
    home = entry != nullptr ? entry->pw_dir : nullptr;
  }
  return journal_path_in(std::getenv("XDG_DATA_HOME"), home);
}

}  // namespace foucault::notebook

// Where the journal of reading sets lives unless told otherwise: the user's
// data folder of the desktop, $XDG_DATA_HOME/foucault/journal.jsonl. The
// window program writes there and foucault-report reads there, so both take
// it from here. Standard library and the platform's folders only: the program
// includes it too. On Windows, %APPDATA%\foucault\journal.jsonl.
#pragma once

#include <optional>
#include <string>

#include "platform/environment.h"

namespace foucault::notebook {

// The journal's place in the data folder DATA_HOME, trailing separators
// dropped.
inline std::string journal_path_under(std::string data_home) {
#ifdef _WIN32
  while (data_home.size() > 1 && (data_home.back() == '/' || data_home.back() == '\\'))
    data_home.pop_back();
  return data_home + "\\foucault\\journal.jsonl";
#else
  while (data_home.size() > 1 && data_home.back() == '/') data_home.pop_back();
  if (data_home == "/") data_home.clear();
  return data_home + "/foucault/journal.jsonl";
#endif
}

// From the values of XDG_DATA_HOME and HOME (null when unset). A data home
// that is empty or relative does not count, as the desktop's rules say, and
// ~/.local/share is taken instead. Nothing without a home folder.
inline std::optional<std::string> journal_path_in(const char* xdg_data_home, const char* home) {
  const std::optional<std::string> data_home =
      platform::xdg_folder(xdg_data_home, home, ".local/share");
  if (!data_home) return std::nullopt;
  return journal_path_under(*data_home);
}

// The same from the environment: the user's data folder of the system
// (without HOME, the home folder of the password database).
inline std::optional<std::string> default_journal_path() {
  const std::optional<std::string> data_home = platform::data_home();
  if (!data_home) return std::nullopt;
  return journal_path_under(*data_home);
}

}  // namespace foucault::notebook

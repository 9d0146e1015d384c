// The environment on POSIX: the desktop's base directories, LANG.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/environment.h"

namespace foucault::platform {

namespace {

// HOME, or without it the home folder of the password database.
const char* home_folder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    const passwd* entry = ::getpwuid(::getuid());
    home = entry != nullptr ? entry->pw_dir : nullptr;
  }
  return home;
}

}  // namespace

std::optional<std::string> data_home() {
  return xdg_folder(std::getenv("XDG_DATA_HOME"), home_folder(), ".local/share");
}

std::optional<std::string> cache_home() {
  return xdg_folder(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"), ".cache");
}

std::optional<std::string> language_locale() {
  const char* lang = std::getenv("LANG");
  if (lang == nullptr) return std::nullopt;
  return std::string(lang);
}

void binary_stdio() {}

void attach_parent_console() {}

}  // namespace foucault::platform

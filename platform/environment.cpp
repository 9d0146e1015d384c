// What is the same on every system.
#include "platform/environment.h"

namespace foucault::platform {

std::optional<std::string> xdg_folder(const char* value, const char* home, const char* under_home) {
  if (value != nullptr && value[0] == '/') return std::string(value);
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/" + under_home;
  return std::nullopt;
}

}  // namespace foucault::platform

// The example notebook's place.
#include "report/program_place.h"

#include <filesystem>

#include "platform/process.h"

namespace foucault::report {

std::string example_notebook_path() {
#ifdef _WIN32
  const std::filesystem::path program = std::filesystem::u8path(platform::own_program_path());
  const std::u8string place =
      (program.parent_path() / "examples" / "200f6_paraboloid.toml").u8string();
  return std::string(place.begin(), place.end());
#else
  return FOUCAULT_EXAMPLES_DIR "/200f6_paraboloid.toml";
#endif
}

}  // namespace foucault::report

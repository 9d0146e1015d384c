// The example notebook's place.
#include "report/program_place.h"

#include "platform/process.h"

namespace foucault::report {

std::string example_notebook_path() {
#ifdef _WIN32
  const std::string program = platform::own_program_path();
  const std::size_t folder_end = program.find_last_of("\\/");
  // The folder keeps its last separator; a path without one gives an empty folder, and the result
  // is then relative to the working directory.
  const std::string folder =
      folder_end == std::string::npos ? "" : program.substr(0, folder_end + 1);
  return folder + "examples\\200f6_paraboloid.toml";
#else
  // The two literals are joined when compiled.
  return FOUCAULT_EXAMPLES_DIR "/200f6_paraboloid.toml";
#endif
}

}  // namespace foucault::report

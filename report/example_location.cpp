// The example notebook's place. The program's own path is the platform's;
// the rest is the same everywhere but for the installed layout.
#include "report/example_location.h"

#include <filesystem>
#include <system_error>

#include "platform/process.h"

namespace foucault::report {

namespace {

namespace fs = std::filesystem;

constexpr const char* kExampleName = "200f6_paraboloid.toml";

// Paths are UTF-8 text in the program, whatever the system's own encoding.
fs::path from_utf8(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

std::optional<fs::path> program_path() {
  const std::string own = platform::own_program_path();
  if (own.empty()) return std::nullopt;
  return from_utf8(own);
}

std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

std::optional<std::string> example_notebook_path() {
  std::error_code error;
  // An installed program is PREFIX/bin/foucault-report, its examples under
  // PREFIX/DOCDIR; on Windows the installer puts them in "examples" beside
  // the program, wherever the user installed it.
  if (std::optional<fs::path> program = program_path()) {
#ifdef _WIN32
    const fs::path installed = program->parent_path() / "examples" / kExampleName;
#else
    const fs::path installed =
        program->parent_path().parent_path() / FOUCAULT_INSTALL_DOCDIR / "examples" / kExampleName;
#endif
    if (fs::is_regular_file(installed, error)) return utf8(installed);
  }
  const fs::path sources = from_utf8(FOUCAULT_SOURCE_EXAMPLES_DIR) / kExampleName;
  if (fs::is_regular_file(sources, error)) return utf8(sources);
  return std::nullopt;
}

}  // namespace foucault::report

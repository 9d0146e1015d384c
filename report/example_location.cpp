// The example notebook's place. The program's own path is the platform's
// (/proc/self/exe here); the rest is the same everywhere.
#include "report/example_location.h"

#include <filesystem>
#include <system_error>

namespace foucault::report {

namespace {

namespace fs = std::filesystem;

constexpr const char* kExampleName = "200f6_paraboloid.toml";

std::optional<fs::path> program_path() {
  std::error_code error;
  fs::path path = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return path;
}

}  // namespace

std::optional<std::string> example_notebook_path() {
  std::error_code error;
  // An installed program is PREFIX/bin/foucault-report, its examples under
  // PREFIX/DOCDIR.
  if (std::optional<fs::path> program = program_path()) {
    const fs::path installed =
        program->parent_path().parent_path() / FOUCAULT_INSTALL_DOCDIR / "examples" / kExampleName;
    if (fs::is_regular_file(installed, error)) return installed.string();
  }
  const fs::path sources = fs::path(FOUCAULT_SOURCE_EXAMPLES_DIR) / kExampleName;
  if (fs::is_regular_file(sources, error)) return sources.string();
  return std::nullopt;
}

}  // namespace foucault::report

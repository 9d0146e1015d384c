// The notebook reader on arbitrary files: it either reads a notebook or
// refuses the file with an InputError naming the file and a place in it;
// any other exception, a crash or a hang is a fault.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "notebook/notebook.h"

namespace {

// One scratch file per process, rewritten for every input.
const std::string& scratch_path() {
  static const std::string path = [] {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr ? folder : "/tmp") + "/notebook-fuzz-" +
           std::to_string(::getpid()) + ".toml";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = scratch_path();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  try {
    foucault::notebook::read_notebook(path);
  } catch (const foucault::notebook::InputError& error) {
    if (error.file() != path || error.line() < 0 || error.column() < 0) std::abort();
    if (std::string(error.what()).rfind(path, 0) != 0) std::abort();
  }
  return 0;
}

// The notebook reader on arbitrary files: it either reads a notebook or
// refuses the file with an InputError naming the file and a place in it;
// any other exception, a crash or a hang is a fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/scratch_file.h"
#include "notebook/notebook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const foucault::fuzz::ScratchFile scratch("notebook-fuzz", ".toml");
  const std::string& path = scratch.write(data, size);
  try {
    foucault::notebook::read_notebook(path);
  } catch (const foucault::notebook::InputError& error) {
    if (error.file() != path || error.line() < 0 || error.column() < 0) std::abort();
    if (std::string(error.what()).rfind(path, 0) != 0) std::abort();
  }
  return 0;
}

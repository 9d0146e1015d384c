// The journal reader on arbitrary files: it either reads the notebook of the
// last mirror, with a warning naming the file and line of each line left
// out, or refuses the whole file with an InputError naming the file; any
// other exception, a crash or a hang is a fault.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "notebook/journal.h"

namespace {

// One scratch file per process, rewritten for every input.
const std::string& scratch_path() {
  static const std::string path = [] {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr ? folder : "/tmp") + "/journal-fuzz-" +
           std::to_string(::getpid()) + ".jsonl";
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
    const foucault::notebook::JournalReading reading = foucault::notebook::read_journal(path);
    int previous = 0;
    for (const foucault::notebook::JournalWarning& warning : reading.warnings) {
      if (warning.line <= previous || warning.message.rfind(path + ":", 0) != 0) std::abort();
      previous = warning.line;
    }
    if (reading.notebook.sessions.empty()) std::abort();
  } catch (const foucault::notebook::InputError& error) {
    if (error.file() != path || std::string(error.what()).rfind(path, 0) != 0) std::abort();
  }
  return 0;
}

// The journal reader on arbitrary files: it either reads the notebook of the
// last mirror, with a warning naming the file and line of each line left
// out, or refuses the whole file with an InputError naming the file; any
// other exception, a crash or a hang is a fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/scratch_file.h"
#include "notebook/journal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const foucault::fuzz::ScratchFile scratch("journal-fuzz", ".jsonl");
  const std::string& path = scratch.write(data, size);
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

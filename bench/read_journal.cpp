// The journal benchmarks' reader: the companion's journal reader on a file,
// in a process of its own, as the report reads it (every set kept), with the
// count of sessions printed.
#include <cstdio>
#include <exception>

#include "notebook/journal.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  try {
    // Left to the process's end: the reading alone is timed.
    const auto* reading =
        new foucault::notebook::JournalReading(foucault::notebook::read_journal(argv[1]));
    std::printf("%zu\n", reading->notebook.sessions.size());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}

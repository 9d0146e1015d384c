// The journal of reading sets the program appends to, read back as the
// notebook of one mirror: that of its latest line.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "notebook/notebook.h"

namespace foucault::notebook {

// A line left out, and why: "file:line: field: what is wrong".
struct JournalWarning {
  int line = 0;
  std::string message;
};

// One mirror of the journal (a combination of diameter, focal length, conic
// and zone radii), with how many of the lines taken are its sets.
struct JournalMirror {
  double diameter_mm = 0;
  double focal_length_mm = 0;
  double conic = 0;
  std::vector<double> zones_mm;
  std::size_t sets = 0;
  std::string last_time;  // its latest set's, local time, "2026-12-23T19:40:05"
};

struct JournalReading {
  Notebook notebook;
  std::vector<JournalWarning> warnings;  // in the order of the lines
  // Every mirror of the journal, numbered from 1 in the order of its first
  // set, so that a number stays the same as the journal grows.
  std::vector<JournalMirror> mirrors;
  std::size_t mirror = 0;  // the number of the notebook's mirror among them
};

// What the reader keeps of each line taken: its set, or only its count and
// time for the list of mirrors (JournalReading::mirrors), which then costs
// no memory however long the journal.
enum class JournalSets { kept, counted };

// A mirror number that the journal does not have.
class NoSuchMirror : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

// Reads the journal. A line that cannot be taken (cut short, a field missing
// or of the wrong type, another version, a value that is not finite, radii
// and readings that do not agree) is left out with a warning; a blank line is
// passed over. The mirror (diameter, focal length, conic and zone radii) is
// that of the last line taken, or the one numbered `mirror` (from 1, as in
// JournalReading::mirrors), and every set of that mirror is kept, grouped
// into sessions by the calendar day of its time in local time. Throws
// InputError when the file cannot be read (or is not a regular file, or is
// larger than 1 GB) or no line can be taken, and NoSuchMirror for a number
// beyond the journal's mirrors. With JournalSets::counted the notebook has
// the mirror but no session.
JournalReading read_journal(const std::string& path, std::size_t mirror = 0,
                            JournalSets sets = JournalSets::kept);

}  // namespace foucault::notebook

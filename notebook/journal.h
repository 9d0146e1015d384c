// The journal of reading sets the program appends to, read back as the
// notebook of one mirror: that of its latest line.
#pragma once

#include <string>
#include <vector>

#include "notebook/notebook.h"

namespace foucault::notebook {

// A line left out, and why: "file:line: field: what is wrong".
struct JournalWarning {
  int line = 0;
  std::string message;
};

struct JournalReading {
  Notebook notebook;
  std::vector<JournalWarning> warnings;  // in the order of the lines
};

// Reads the journal. A line that cannot be taken (cut short, a field missing
// or of the wrong type, another version, a value that is not finite, radii
// and readings that do not agree) is left out with a warning; a blank line is
// passed over. The mirror (diameter, focal length, conic and zone radii) is
// that of the last line taken, and every set of that mirror is kept, grouped
// into sessions by the calendar day of its time in local time. Throws
// InputError when the file cannot be read (or is not a regular file, or is
// larger than 1 GB) or no line can be taken.
JournalReading read_journal(const std::string& path);

}  // namespace foucault::notebook

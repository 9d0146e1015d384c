// A set of readings typed in the workbench's form, checked by the notebook's
// own reader before anything is written: the [[set]] table it adds, or the
// reader's message and the field it names.
#pragma once

#include <string>
#include <vector>

#include "analysis/analysis.h"

namespace foucault::report {

// The fields as typed, in the notebook's units.
struct TypedSet {
  std::vector<std::string> zones;  // one reading a zone, from the centre out
  std::string date;                // empty: now
  std::string session;             // empty: the day's
  std::string angle;               // degrees, or empty
  bool rezeroed = false;
};

struct CheckedSet {
  std::string table;    // the [[set]] table to append; empty when refused
  std::string field;    // the field refused: "zone3", "date", "session", "angle" or ""
  std::string message;  // why, in the reader's words
};

// Checks the set as the notebook would read it with the set added at its end
// (`name` and `text` the notebook's file and its text); `now` is the date
// taken when none is typed. A decimal comma is taken for a point.
CheckedSet check_typed_set(const std::string& name, const std::string& text, const TypedSet& typed,
                           const std::string& now);

// The same for a journal (`name`, its text `text`): the line the window
// would append for the mirror of the journal's latest line, timed `now`
// ("2026-12-23T18:40:05Z"), checked by the journal's reader with the line
// added. A journal keeps the moment of each set and groups its sessions by
// night: a date, session, angle or re-zeroing typed is refused.
CheckedSet check_typed_journal_line(const std::string& name, const std::string& text,
                                    const analysis::Mirror& mirror, const TypedSet& typed,
                                    const std::string& now);

}  // namespace foucault::report

// Adding sets of readings to the end of a notebook, the way a person would
// add them by hand: the text already there is kept byte for byte.
#pragma once

#include <string>
#include <string_view>

#include "analysis/analysis.h"

namespace foucault::notebook {

// Appends `sets_toml`, one or more [[set]] tables in the notebook's own
// units (as notebook_toml writes them), to the notebook at `path`.
//
// Under the notebook's lock (platform::FileLock, which every appender
// takes), so that appends at once each keep their sets: the notebook is read
// again, the new text is read back with the notebook's own reader together with the
// old, and only then does it replace the file (through a symbolic link to
// its target, the file's mode kept). When `mirror` is given, the notebook
// must still describe that mirror (it may have been edited since the sets
// were worked out for it).
//
// Throws InputError naming the notebook for anything that stops it: the
// notebook unreadable or not a regular file, the new text not a set that
// fits (its line and field), the result over kMaxNotebookBytes, the lock
// held for longer than a few seconds, or the file not written.
void append_sets(const std::string& path, std::string_view sets_toml,
                 const analysis::Mirror* mirror = nullptr);

}  // namespace foucault::notebook

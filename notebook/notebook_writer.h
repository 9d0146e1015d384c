// A notebook written out as TOML, the way a person would write it by hand:
// the mirror's data, then every set with its date and room for notes.
#pragma once

#include <string>
#include <string_view>

#include "notebook/notebook.h"

namespace foucault::notebook {

// The text of the notebook; read_notebook reads it back to the same mirror
// and sessions (the numbers with the fewest digits that read back the same).
std::string notebook_toml(const Notebook& notebook);

// The same under another opening comment, its lines each starting "# " and
// ending with a newline (the reader's own language).
std::string notebook_toml(const Notebook& notebook, std::string_view opening_comment);

// The opening comment of notebook_toml(notebook).
inline constexpr std::string_view kNotebookComment =
    "# A mirror notebook: the mirror, then its sets of knife readings. Name the\n"
    "# mirror, and write under each set what was done to the mirror before it.\n";

}  // namespace foucault::notebook

// A notebook written out as TOML, the way a person would write it by hand:
// the mirror's data, then every set with its date and room for notes.
#pragma once

#include <string>

#include "notebook/notebook.h"

namespace foucault::notebook {

// The text of the notebook; read_notebook reads it back to the same mirror
// and sessions (the numbers with the fewest digits that read back the same).
std::string notebook_toml(const Notebook& notebook);

}  // namespace foucault::notebook

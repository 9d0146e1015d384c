// Texts read from a notebook or a journal made safe for a terminal: a name
// typed in a shared notebook must never send escape sequences to the screen
// of the one who reads its report.
#pragma once

#include <string>
#include <string_view>

namespace foucault::notebook {

// The text with every control character shown as a visible escape: C0 and
// DEL as \x00 ... \x1f and \x7f, C1 (U+0080 ... U+009F) as \u0080 ...
// \u009f, and a byte that is not part of valid UTF-8 as \xNN. Every other
// character, accents and all, is kept as it is.
std::string visible_text(std::string_view text);

}  // namespace foucault::notebook

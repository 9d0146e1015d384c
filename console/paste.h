// Pasting into a line entry: the clipboard's first line typed as keys.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace foucault {

// The keys a text typed on the keyboard gives: one per code page 437
// character of the UTF-8 text, in order. Characters outside the code page
// are dropped, and so are control characters, which come from their key
// presses, never from text.
std::vector<std::string> text_keys(std::string_view utf8);

// The keys a paste of this UTF-8 text types: one per code page 437
// character of its first line, in order. Characters outside the code page
// and control characters are dropped, as the keyboard's text gives none;
// the line entry then takes or refuses each key as if it had been typed.
// Backends deliver these keys only while a line entry waits for a
// character; a paste anywhere else does nothing.
std::vector<std::string> paste_keys(std::string_view utf8);

}  // namespace foucault

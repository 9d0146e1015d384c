// Code page 437: the character set of the screen. The program's texts are
// written in UTF-8 in the source and converted once, so that every text is
// held and measured as one byte per displayed character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace foucault {

// The Unicode code point shown by each of the 256 characters.
char32_t cp437_to_unicode(std::uint8_t code);

// The code page 437 character for a code point, or -1 if it has none.
int unicode_to_cp437(char32_t code_point);

// Converts a UTF-8 text to code page 437; characters outside the code page
// are dropped. Malformed UTF-8 bytes are dropped too.
std::string cp437(std::string_view utf8);

// Converts a code page 437 text to UTF-8 (for text dumps and file names).
std::string cp437_to_utf8(std::string_view text);

}  // namespace foucault

// The 8 x 16 glyphs of the 256 characters of code page 437, generated at
// build time from a bitmap font (see tools/pcf_to_cp437.cpp).
#pragma once

#include <array>
#include <cstdint>

namespace foucault {

// One glyph: 16 rows from the top, bit 7 of each row the leftmost pixel.
using Glyph = std::array<std::uint8_t, 16>;

const std::array<Glyph, 256>& font_glyphs();

}  // namespace foucault

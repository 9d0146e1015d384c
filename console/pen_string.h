// The pen strings the program draws with: frames and the small signs the
// character set lacks. Console::draw_pen_string interprets them.
#pragma once

#include <string>
#include <string_view>

namespace foucault {

// A small lambda in colour 14, drawn from the pen position after a blind move.
inline constexpr std::string_view kLambdaGlyph =
    "c14 r1 d1 l2 bd1 br2 r1 d3 l1 g3 d1 br6 r1 u1 l1 u2 g1 u3 h2 d1";

// A blind move joined with the lambda glyph, as one pen string.
inline std::string lambda_at(std::string_view blind_move) {
  return std::string(blind_move) + std::string(kLambdaGlyph);
}

}  // namespace foucault

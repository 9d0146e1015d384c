// The window's icon: the 64 x 64 picture of the program's icon, built in from
// data/icons at build time.
#pragma once

#include <cstdint>

namespace foucault::sdl {

inline constexpr int kWindowIconSize = 64;

// 0xAARRGGBB words (SDL_PIXELFORMAT_ARGB8888), row by row from the top.
extern const std::uint32_t kWindowIconPixels[kWindowIconSize * kWindowIconSize];

}  // namespace foucault::sdl

// The title disc as the program keeps it: the square of the screen saved
// after draw_title_disc, computed once at build time by running that drawing
// (tools/title_image_table.cpp), since it is the same at every start.
#pragma once

#include <cstdint>

#include "console/console.h"

namespace foucault {

// The square of the screen that holds the disc, corners included.
inline constexpr Point kTitleImageFirstCorner{170, 50};
inline constexpr Point kTitleImageSecondCorner{470, 350};
inline constexpr int kTitleImageSize = 301;

// The saved pixels, two to a byte (the first in the high half), row by row;
// and the last point, in pixels, where the drawing leaves the pen.
extern const std::uint8_t kTitleImagePacked[(kTitleImageSize * kTitleImageSize + 1) / 2];
extern const double kTitleImageLastX;
extern const double kTitleImageLastY;

// The saved square as a block.
Block title_image();

}  // namespace foucault

// The pictures of the entry screens: the title disc, drawn in black at build
// time and kept, shown in greys behind the readings; and the cylinder of the form.
#include "graphics/title_picture.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/title_image.h"

namespace foucault {

namespace {

// Both tiles are two rows of four bit planes: checkerboards anchored to the
// screen. The light one gives attribute 7 where x + y is odd, the dark one
// attribute 8 where x + y is even.
std::string tile_of(const unsigned char (&bytes)[8]) {
  std::string tile;
  for (unsigned char byte : bytes) tile += static_cast<char>(byte);
  return tile;
}

constexpr unsigned char kLightCheckerBytes[8] = {85, 85, 85, 0, 170, 170, 170, 0};
constexpr unsigned char kDarkCheckerBytes[8] = {0, 0, 0, 170, 0, 0, 0, 85};

// The screen-oriented window of the entry screens: x 0..640, y -50..430 downward.
void set_form_window(Console& console) {
  console.set_window(0, 430, 640, -50, Orientation::screen);
}

}  // namespace

Block title_image() {
  Block block{kTitleImageSize, kTitleImageSize, {}};
  block.pixels.resize(static_cast<std::size_t>(kTitleImageSize) * kTitleImageSize);
  const std::size_t count = block.pixels.size();
  for (std::size_t i = 0; i + 1 < count; i += 2) {
    block.pixels[i] = static_cast<std::uint8_t>(kTitleImagePacked[i / 2] >> 4);
    block.pixels[i + 1] = static_cast<std::uint8_t>(kTitleImagePacked[i / 2] & 15);
  }
  if (count % 2 != 0)
    block.pixels[count - 1] = static_cast<std::uint8_t>(kTitleImagePacked[count / 2] >> 4);
  return block;
}

// The disc was drawn at build time (see title_image.h): the console is left
// as drawing it and going back to text mode leaves it.
void draw_title_picture(Console& console, ProgramState& state) {
  state.light_checker_tile = tile_of(kLightCheckerBytes);
  state.title_image = title_image();
  console.set_mode(ScreenMode::text);
  console.set_last_point(kTitleImageLastX, kTitleImageLastY);
}

void show_title_picture(Console& console, const ProgramState& state) {
  set_form_window(console);
  console.set_color(15);
  console.set_palette(1, 131586);  // R = G = B = 2
  console.set_palette(13, 2322);   // R = 18, G = 9, B = 0
  // Greys for attributes 2 to 12; 8.4 is held in single precision, so that
  // k = 2.5 and 5 give 20 and 41 rather than 21 and 42.
  constexpr float kGreyStep = 8.4f;
  for (double k = 1; k <= 6; k += 0.5) {
    const long g = static_cast<long>(std::floor(k * static_cast<double>(kGreyStep)));
    console.set_palette(static_cast<int>(2 * k), g + 256 * g + 65536 * g);
  }
  // The world point (170, 0) is the pixel (170, 50) the block was saved from.
  console.put_block({170, 0}, state.title_image, PutAction::xor_);
  console.set_color(9);
}

void draw_entry_form(Console& console, const ProgramState& state) {
  console.set_mode(ScreenMode::graphics);
  console.clear_screen();
  console.set_color(15);
  set_form_window(console);
  console.draw_ellipse({320, 200}, 150, EllipseOptions{.aspect = 0.5});
  console.draw_ellipse({320, 230}, 150, EllipseOptions{.start = 3.141, .aspect = 0.5});
  console.draw_line({169, 200}, {169, 230});
  console.draw_line({470, 200}, {470, 230});
  console.flood_fill_tiled({320, 280}, state.light_checker_tile, 15);
  const std::string dark_checker_tile = tile_of(kDarkCheckerBytes);
  console.flood_fill_tiled({320, 200}, dark_checker_tile, 15);
  console.draw_line({170, 200}, {469, 200}, LineOptions{.color = 14});
  console.set_color(7);
}

}  // namespace foucault

// The headless runner's PNG, read back with libpng: an indexed picture of
// four bits a pixel whose palette and pixels are the composed frame's.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "console/headless/screen_files.h"
#include "graphics/title_picture.h"
#include "tests/support/script_backend.h"

namespace foucault {
namespace {

struct ReadPng {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bit_depth = 0;  // as the file's header gives it
  int colour_type = 0;
  std::vector<png_color> palette;
  std::vector<std::uint8_t> pixels;  // one attribute a byte, row major
};

// Reads the file into `out` (pixels unpacked to a byte each); false on any
// libpng error. libpng jumps back here on errors: no object with a
// destructor is made between the jump point and the reading.
bool read_png(std::FILE* file, ReadPng& out, png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_png(png, info, PNG_TRANSFORM_PACKING, nullptr);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.colour_type = png_get_color_type(png, info);
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  out.palette.assign(colours, colours + count);
  png_bytepp rows = png_get_rows(png, info);
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  for (png_uint_32 y = 0; y < out.height; ++y) {
    for (png_uint_32 x = 0; x < out.width; ++x) out.pixels[y * out.width + x] = rows[y][x];
  }
  return true;
}

ReadPng write_and_read(const Screen& screen) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("foucault-png-test-" + std::to_string(::getpid()) + ".png");
  EXPECT_EQ(write_screen_png(screen, path.string()), "");
  ReadPng result;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return result;
  // The header's bit depth, which the unpacking on reading turns into 8:
  // the signature, the chunk's length and name, width and height come first.
  unsigned char header[25] = {};
  EXPECT_EQ(std::fread(header, 1, sizeof header, file), sizeof header);
  result.bit_depth = header[24];
  std::rewind(file);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  EXPECT_TRUE(read_png(file, result, png, info));
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  std::filesystem::remove(path);
  return result;
}

TEST(ScreenPng, AnIndexedPictureOfFourBitsWithTheFramesPaletteAndPixels) {
  // The entry form with the title picture in greys (a changed palette), and
  // the introduction in text mode.
  testing::ScriptedRun form;
  draw_title_picture(form.console, form.state);
  draw_entry_form(form.console, form.state);
  show_title_picture(form.console, form.state);
  testing::ScriptedRun text;
  text.console.set_color(14);
  text.console.print_text("Foucault \x82\xE0", EndLine::yes);

  for (const Screen* screen : {&form.console.screen(), &text.console.screen()}) {
    SCOPED_TRACE(screen->mode() == ScreenMode::text ? "text mode" : "graphics mode");
    const IndexedFrame frame = screen->compose();
    const ReadPng png = write_and_read(*screen);
    EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.bit_depth, 4);
    ASSERT_EQ(png.width, static_cast<png_uint_32>(frame.width));
    ASSERT_EQ(png.height, static_cast<png_uint_32>(frame.height));
    ASSERT_EQ(png.palette.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
      EXPECT_EQ(png.palette[i].red, component_to_8bit(frame.palette[i].r)) << i;
      EXPECT_EQ(png.palette[i].green, component_to_8bit(frame.palette[i].g)) << i;
      EXPECT_EQ(png.palette[i].blue, component_to_8bit(frame.palette[i].b)) << i;
    }
    EXPECT_TRUE(png.pixels == frame.pixels);
  }
}

}  // namespace
}  // namespace foucault

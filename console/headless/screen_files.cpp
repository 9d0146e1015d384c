// PNG, text and tone files of the headless runner.
#include "console/headless/screen_files.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace foucault {
namespace {

constexpr int kPngCompressionLevel = 2;

std::string open_error(const std::string& path) {
  return "cannot write " + path + ": " + std::strerror(errno);
}

// Ten significant digits, shortest form; a point, never the locale's comma.
std::string format_number(double value) {
  char buffer[64];
  const std::to_chars_result written =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 10);
  return std::string(buffer, written.ptr);
}

// Encodes the screen's picture into the open file: nullptr, or what went
// wrong. libpng reports its errors by a long jump back into this function,
// which therefore holds no object with a destructor.
const char* encode_png(std::FILE* file, const Screen& screen) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return "libpng failed to start";
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "libpng error";
  }
  png_init_io(png, file);
  // Sixteen attributes fit four bits a pixel. Rows of a screen repeat long
  // runs of one attribute, which a fast deflate level finds nearly as well
  // as a slow one; filters only blur the runs of an indexed picture.
  png_set_IHDR(png, info, static_cast<png_uint_32>(kScreenWidth),
               static_cast<png_uint_32>(screen.height()), 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, kPngCompressionLevel);
  // A row is 320 bytes: an 8 KB window reaches 25 rows back, and the small
  // tables keep deflate's memory at about 64 KB instead of 256 KB.
  png_set_compression_window_bits(png, 13);
  png_set_compression_mem_level(png, 6);
  png_color colours[16];
  for (int i = 0; i < 16; ++i) {
    const Rgb6& colour = screen.palette()[static_cast<std::size_t>(i)];
    colours[i].red = component_to_8bit(colour.r);
    colours[i].green = component_to_8bit(colour.g);
    colours[i].blue = component_to_8bit(colour.b);
  }
  png_set_PLTE(png, info, colours, 16);
  png_write_info(png, info);
  static_assert(kScreenWidth % 2 == 0);
  std::array<std::uint8_t, kScreenWidth> line;
  std::array<std::uint8_t, kScreenWidth / 2> packed;
  for (int y = 0; y < screen.height(); ++y) {
    screen.compose_row(y, line.data());
    for (std::size_t x = 0; x < packed.size(); ++x) {
      packed[x] = static_cast<std::uint8_t>(((line[2 * x] & 15u) << 4) | (line[2 * x + 1] & 15u));
    }
    png_write_row(png, packed.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return nullptr;
}

}  // namespace

std::string write_screen_png(const Screen& screen, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return open_error(path);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, &std::fclose);
  if (const char* failure = encode_png(file, screen)) {
    return "cannot write " + path + ": " + failure;
  }
  if (std::fflush(file) != 0) return open_error(path);
  return {};
}

std::string write_screen_text(const Screen& screen, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  if (!out) return open_error(path);
  for (const std::string& line : screen.text_lines()) out << line << '\n';
  out.flush();
  if (!out) return open_error(path);
  return {};
}

std::string write_tones(const std::vector<RecordedTone>& tones, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  if (!out) return open_error(path);
  for (const RecordedTone& tone : tones) {
    out << format_number(tone.freq_hz) << ' ' << format_number(tone.duration_ticks) << '\n';
  }
  out.flush();
  if (!out) return open_error(path);
  return {};
}

}  // namespace foucault

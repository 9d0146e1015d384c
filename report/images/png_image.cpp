// PNG encoding into memory with libpng, and the base64 of data addresses.
#include "report/images/png_image.h"

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace foucault::report {

namespace {

void append_to_string(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

void flush_nothing(png_structp) {}

// The PNG of a picture whose row r is row(r), asked for in order.
template <typename Row>
std::string encode(int width, int height, const Row& row_at) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) throw std::bad_alloc();
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    // Writing to memory fails only when memory does.
    png_destroy_write_struct(&png, &info);
    throw std::bad_alloc();
  }
  png_set_write_fn(png, &out, append_to_string, flush_nothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // One filter (each row less the one above) and runs only: a third of the
  // time of libpng's adaptive filters and full deflate, for files a third
  // larger, on the smooth shading of the optics' images.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_compression_strategy(png, Z_RLE);
  png_write_info(png, info);
  for (int row = 0; row < height; ++row) png_write_row(png, row_at(row));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

std::string grey_png(const optics::Image& image) {
  return grey_png(optics::GreyImage{image.width, image.height, optics::grey_levels(image)});
}

std::string grey_png(const optics::GreyImage& image) {
  const auto width = static_cast<std::size_t>(image.width);
  return encode(image.width, image.height, [&image, width](int row) {
    return image.level.data() + static_cast<std::size_t>(row) * width;
  });
}

std::string tester_png(const analysis::Mirror& mirror, const analysis::Surface* surface,
                       const optics::TesterSetup& setup) {
  optics::GreyImage image;
  std::string out;
  // Each row encoded as soon as it and those above it are drawn: libpng's
  // errors jump back within the thread that encodes.
  optics::draw_tester_grey_image(
      mirror, surface, setup, image, [&image, &out](const optics::RowsDrawn& drawn) {
        const auto width = static_cast<std::size_t>(image.width);
        out = encode(image.width, image.height, [&](int row) {
          drawn.wait(row);
          return image.level.data() + static_cast<std::size_t>(row) * width;
        });
      });
  return out;
}

std::string png_data_address(const std::string& png_bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = "data:image/png;base64,";
  out.reserve(out.size() + (png_bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < png_bytes.size(); i += 3) {
    const auto a = static_cast<std::uint8_t>(png_bytes[i]);
    const auto b = static_cast<std::uint8_t>(png_bytes[i + 1]);
    const auto c = static_cast<std::uint8_t>(png_bytes[i + 2]);
    out += kAlphabet[a >> 2];
    out += kAlphabet[((a & 3) << 4) | (b >> 4)];
    out += kAlphabet[((b & 15) << 2) | (c >> 6)];
    out += kAlphabet[c & 63];
  }
  if (i < png_bytes.size()) {
    const auto a = static_cast<std::uint8_t>(png_bytes[i]);
    const bool two = i + 1 < png_bytes.size();
    const auto b = two ? static_cast<std::uint8_t>(png_bytes[i + 1]) : std::uint8_t{0};
    out += kAlphabet[a >> 2];
    out += kAlphabet[((a & 3) << 4) | (b >> 4)];
    out += two ? kAlphabet[(b & 15) << 2] : '=';
    out += '=';
  }
  return out;
}

}  // namespace foucault::report

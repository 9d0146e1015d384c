// Build-time tool: reads a PNG and writes a C++ array of its pixels as
// 0xAARRGGBB words, row by row from the top, for the window's icon.
//
//   png_to_pixels <in.png> <out.cpp> <size>
//
// Exits non-zero with a message when the PNG cannot be read or is not
// size x size pixels.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: png_to_pixels <in.png> <out.cpp> <size>\n";
    return 2;
  }
  const std::string in_path = argv[1];
  const std::string out_path = argv[2];
  const int size = std::atoi(argv[3]);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, in_path.c_str()) == 0) {
    std::cerr << "png_to_pixels: " << in_path << ": " << image.message << "\n";
    return 1;
  }
  if (static_cast<int>(image.width) != size || static_cast<int>(image.height) != size) {
    std::cerr << "png_to_pixels: " << in_path << ": " << image.width << " x " << image.height
              << " pixels, expected " << size << " x " << size << "\n";
    png_image_free(&image);
    return 1;
  }
  image.format = PNG_FORMAT_BGRA;  // straight alpha, 8 bits a channel
  std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
    std::cerr << "png_to_pixels: " << in_path << ": " << image.message << "\n";
    return 1;
  }

  std::ofstream out(out_path);
  out << "// Generated at build time from " << in_path << " by png_to_pixels.\n"
      << "#include \"console/sdl/window_icon.h\"\n\n"
      << "namespace foucault::sdl {\n\n"
      << "const std::uint32_t kWindowIconPixels[kWindowIconSize * kWindowIconSize] = {\n";
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    // Spelled out from the bytes, so the words are right on any host.
    const std::uint32_t argb = static_cast<std::uint32_t>(bytes[i + 3]) << 24 |
                               static_cast<std::uint32_t>(bytes[i + 2]) << 16 |
                               static_cast<std::uint32_t>(bytes[i + 1]) << 8 | bytes[i];
    char word[16];
    std::snprintf(word, sizeof word, "0x%08X,", static_cast<unsigned>(argb));
    out << (i % 32 == 0 ? "    " : " ") << word << (i % 32 == 28 ? "\n" : "");
  }
  out << "};\n\n}  // namespace foucault::sdl\n";
  if (!out) {
    std::cerr << "png_to_pixels: cannot write " << out_path << "\n";
    return 1;
  }
  return 0;
}

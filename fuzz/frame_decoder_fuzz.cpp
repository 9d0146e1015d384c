// Frame decoding on arbitrary bytes: a frame is decoded row by row, every
// row in order and of the header's width, or refused with a PhotoError
// naming it; any other exception, a crash, a hang or a large allocation is
// a fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "photos/frame_decoder.h"
#include "photos/frame_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    const foucault::photos::FrameHeader header = foucault::photos::frame_header(bytes, "frame");
    // Frames of many megapixels are valid but slow to fuzz; the header
    // check alone covers them.
    if (static_cast<long long>(header.width) * header.height > 4'000'000) return 0;
    int next = 0;
    float sum = 0;
    foucault::photos::decode_frame(bytes, "frame", 2.2, [&](int row, const float* luminance) {
      if (row != next++) std::abort();
      sum += luminance[0] + luminance[header.width - 1];
    });
    if (next != header.height || !(sum >= 0)) std::abort();
  } catch (const foucault::photos::PhotoError& error) {
    if (std::string(error.what()).rfind("frame: ", 0) != 0) std::abort();
  }
  return 0;
}

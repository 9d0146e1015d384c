// Photographs of the mirror, decoded: PNG (8 or 16 bit, grey or colour) with
// libpng and JPEG with libjpeg-turbo, turned row by row into linear
// luminance, so that no whole frame need be held in memory.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace foucault::photos {

enum class FrameFormat { png, jpeg };

// A frame larger than this is refused from its header, before any pixel
// is decoded: no knife-edge photograph needs more, and a forged header
// could otherwise claim gigabytes.
inline constexpr long long kMaxFramePixels = 100'000'000;

struct FrameHeader {
  FrameFormat format = FrameFormat::png;
  int width = 0;
  int height = 0;
};

// The format and size from the first bytes of a file (a PNG's IHDR, a
// JPEG's start-of-frame marker). Throws PhotoError, naming `name`, for data
// that is neither, a header cut short, or a size of zero or over
// kMaxFramePixels.
FrameHeader frame_header(std::string_view bytes, const std::string& name);

// The header of the file at `path`, reading only as far as it. Throws
// PhotoError for a file that is missing or unreadable, and as above.
FrameHeader read_frame_header(const std::string& path);

// Receives each row from the top: `row` its number, `luminance` its width
// values, linear, 0 black to 1 the largest sample.
using RowSink = std::function<void(int row, const float* luminance)>;

// Decodes a whole frame from its bytes. Colour becomes luminance with the
// Rec. 709 weights on the linearised channels; each sample v (0 ... 1) is
// linearised as v^gamma. Throws PhotoError for a frame that is damaged or
// cut short (even after some rows were given to `sink`).
//
// With `reduce` 2, 4 or 8, a JPEG is decoded at that fraction of its size
// in each direction (the library's scaled inverse transform, much quicker
// than the whole: each output pixel the mean of a block of the frame's),
// its rows ceil(width / reduce) wide; a PNG is always decoded whole.
void decode_frame(std::string_view bytes, const std::string& name, double gamma,
                  const RowSink& sink, int reduce = 1);

// Reads the file at `path` and decodes it. Throws PhotoError.
void decode_frame_file(const std::string& path, double gamma, const RowSink& sink, int reduce = 1);

// The whole file's bytes. Throws PhotoError.
std::string read_frame_bytes(const std::string& path);

}  // namespace foucault::photos

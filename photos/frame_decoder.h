// Photographs of the mirror, decoded: PNG (8 or 16 bit, grey or colour) with
// libpng and JPEG with libjpeg-turbo, turned row by row into linear
// luminance, so that no whole frame need be held in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "photos/exif.h"

namespace foucault::photos {

enum class FrameFormat { png, jpeg };

// A frame larger than this is refused from its header, before any pixel
// is decoded: no knife-edge photograph needs more, and a forged header
// could otherwise claim gigabytes.
inline constexpr long long kMaxFramePixels = 100'000'000;

// Nor wider or taller than this many pixels (a JPEG's own limit is 65535).
inline constexpr int kMaxFrameSide = 100'000;

// Nor a file larger than this, whatever its header says.
inline constexpr std::uint64_t kMaxFrameBytes = std::uint64_t{1} << 30;

// What one frame's decoder may hold beyond a row: the whole coefficients
// of a progressive JPEG, the whole rows of an interlaced PNG.
inline constexpr std::uint64_t kMaxDecoderBytes = std::uint64_t{1} << 30;

// A progressive JPEG of more scans than this is refused as it is read:
// encoders write ten or so, and each scan costs a pass over the frame.
inline constexpr int kMaxJpegScans = 64;

struct FrameHeader {
  FrameFormat format = FrameFormat::png;
  int width = 0;
  int height = 0;
  // What the decoder will hold for the whole frame (see kMaxDecoderBytes),
  // charged before a pixel is decoded.
  std::uint64_t held_bytes = 0;
  // The bytes a file of this header may have, at least and at most: an
  // entropy-coded frame needs a bit for each block, deflate compresses no
  // more than 1032 to 1, and neither grows much beyond its raw samples
  // (with room for the camera's own blocks and previews).
  std::uint64_t least_bytes = 0;
  std::uint64_t most_bytes = kMaxFrameBytes;
  std::uint64_t file_bytes = 0;  // the file's size, where it was read from one
  ExifTags exif;                 // the camera's tags, where the header gives them
};

// The format and size from the first bytes of a file (a PNG's IHDR, a
// JPEG's start-of-frame marker), and the EXIF tags before them. Throws
// PhotoError, naming `name`, for data that is neither, a header cut short,
// a size of zero or over kMaxFramePixels or kMaxFrameSide, a decoder that
// would hold over kMaxDecoderBytes, or a CMYK JPEG.
FrameHeader frame_header(std::string_view bytes, const std::string& name);

// The header of the file at `path`, a regular file, reading only as far as
// it. Throws PhotoError for a file that is missing, unreadable, not a
// regular file (a pipe, a device), of a size its header does not allow
// (too short for its pixels, or followed by more than a frame has), and as
// above.
FrameHeader read_frame_header(const std::string& path);

// Receives each row from the top: `row` its number, `luminance` its width
// values, linear, 0 black to 1 the largest sample.
using RowSink = std::function<void(int row, const float* luminance)>;

// The columns [from, to) of a row that a sink reads: the decoder converts
// only those to luminance, the rest of the row holding no set value.
struct ColumnSpan {
  int from = 0;
  int to = 0;
};
// One span a row, from the top; none: every column of every row.
using ColumnSpans = std::vector<ColumnSpan>;

// Decodes a whole frame from its bytes. Colour becomes luminance with the
// Rec. 709 weights on the linearised channels; each sample v (0 ... 1) is
// linearised as v^gamma. Throws PhotoError for a frame that is damaged or
// cut short (even after some rows were given to `sink`).
//
// With `reduce` 2, 4 or 8, a JPEG is decoded at that fraction of its size
// in each direction (the library's scaled inverse transform, much quicker
// than the whole: each output pixel the mean of a block of the frame's),
// its rows ceil(width / reduce) wide; a PNG is always decoded whole.
//
// With `wanted`, only its columns of each row are given values.
void decode_frame(std::string_view bytes, const std::string& name, double gamma,
                  const RowSink& sink, int reduce = 1, const ColumnSpans* wanted = nullptr);

// Reads the file at `path` (checked as read_frame_header does) and decodes
// it. Throws PhotoError.
void decode_frame_file(const std::string& path, double gamma, const RowSink& sink, int reduce = 1,
                       const ColumnSpans* wanted = nullptr);

// The whole file's bytes, at most as many as its header allows. Throws
// PhotoError.
std::string read_frame_bytes(const std::string& path);

}  // namespace foucault::photos

// Decoding frames through libpng and libjpeg-turbo, row by row. Both
// libraries report errors by a long jump: each decoder keeps everything
// that must outlive the jump in objects made before it, and turns the
// library's message into a PhotoError once it has cleaned up.
#include "photos/frame_decoder.h"

#include <jpeglib.h>
#include <png.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "photos/frame_list.h"

namespace foucault::photos {

namespace {

// Rec. 709 luminance weights of linear red, green and blue.
constexpr float kRed = 0.2126f;
constexpr float kGreen = 0.7152f;
constexpr float kBlue = 0.0722f;

// The bytes a header may need: a JPEG's start-of-frame comes after its
// application segments, each at most 64 KB; a longer run is read whole.
constexpr std::size_t kHeaderBytes = 256 * 1024;

// Reads two bytes, high byte first, without a bounds check: the caller must have made sure that at
// + 2 does not pass the end. The casts through unsigned char matter where char is signed, since
// 0xFF would otherwise widen to a negative number. The bytes 0x07 0x80 give 7 * 256 + 128 = 1920.
unsigned be16(std::string_view b, std::size_t at) {
  return static_cast<unsigned>(static_cast<unsigned char>(b[at])) << 8 |
         static_cast<unsigned char>(b[at + 1]);
}

std::uint32_t be32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(be16(b, at)) << 16 | be16(b, at + 2);
}

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};

// Input shorter than the signature is no error: substr from 0 just returns fewer bytes, which
// compare unequal.
bool is_png(std::string_view bytes) { return bytes.substr(0, 8) == kPngSignature; }
bool is_jpeg(std::string_view bytes) {
  return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xD8 &&
         static_cast<unsigned char>(bytes[2]) == 0xFF;
}

// Thrown by parse_header when the bytes end before the image size, as distinct from a PhotoError
// for bytes that are wrong. frame_header turns it into a PhotoError; read_frame_header may instead
// read the whole file and try again.
struct CutShort {};

// Finds the format and size without a decoder, so that an oversized frame is refused before any
// row buffer is allocated. `name` serves the messages alone.
FrameHeader parse_header(std::string_view b, const std::string& name) {
  FrameHeader h;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (is_png(b)) {
    h.format = FrameFormat::png;
    // The size ends at byte 24: 8 of signature, 4 of chunk length, 4 of chunk type, then width at
    // 16 and height at 20.
    if (b.size() < 24) throw CutShort{};
    if (b.substr(12, 4) != "IHDR") throw PhotoError(name + ": a damaged PNG (no IHDR first)");
    width = be32(b, 16);
    height = be32(b, 20);
  } else if (is_jpeg(b)) {
    h.format = FrameFormat::jpeg;
    // Past the two-byte start marker. From here the loop steps from segment to segment, and `at`
    // grows on every round, so it ends at a frame header, an error or the end of the bytes.
    std::size_t at = 2;
    for (;;) {
      if (at >= b.size()) throw CutShort{};
      if (static_cast<unsigned char>(b[at]) != 0xFF) {
        throw PhotoError(name + ": a damaged JPEG (no marker where one should be)");
      }
      while (at < b.size() && static_cast<unsigned char>(b[at]) == 0xFF) ++at;
      if (at >= b.size()) throw CutShort{};
      const unsigned marker = static_cast<unsigned char>(b[at++]);
      // These markers stand alone with no length field, so the next marker follows directly.
      if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
      if (marker == 0xD9 || marker == 0xDA) {
        throw PhotoError(name + ": a damaged JPEG (no frame header before the image data)");
      }
      if (at + 2 > b.size()) throw CutShort{};
      const unsigned length = be16(b, at);
      // The length counts its own two bytes, so a smaller one contradicts itself and would leave
      // `at` inside the length field.
      if (length < 2) throw PhotoError(name + ": a damaged JPEG (a segment of no length)");
      const bool frame =
          marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (frame) {
        // From `at` lie the length (2 bytes), the sample precision (1), the height (2) and the
        // width (2). For 00 11 08 04 38 07 80 the height is 0x0438 = 1080 and the width 0x0780 =
        // 1920.
        if (at + 7 > b.size()) throw CutShort{};
        height = be16(b, at + 3);
        width = be16(b, at + 5);
        break;
      }
      // This may land beyond the end of the bytes; the check at the top of the loop then reports
      // the cut.
      at += length;
    }
  } else {
    throw PhotoError(name + ": not a PNG or JPEG image");
  }
  if (width == 0 || height == 0) throw PhotoError(name + ": an image of no pixels");
  // Two 32-bit sides multiply without overflow in 64 bits unsigned.
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
  if (pixels > static_cast<std::uint64_t>(kMaxFramePixels)) {
    throw PhotoError(name + ": " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels, over the 100 megapixels a frame may have");
  }
  // Neither side is zero, so neither exceeds the pixel count just checked against the limit.
  h.width = static_cast<int>(width);
  h.height = static_cast<int>(height);
  return h;
}

// The linear value of each sample value of `levels` levels.
std::vector<float> linear_table(std::size_t levels, double gamma) {
  // The table maps 0 to 0 and the top level to 1 for a positive gamma, and needs at least two
  // levels, as `top` is a divisor. With 256 levels and gamma 2.2, sample 128 becomes (128 /
  // 255)^2.2, about 0.22.
  std::vector<float> table(levels);
  const double top = static_cast<double>(levels - 1);
  for (std::size_t v = 0; v < levels; ++v) {
    table[v] = static_cast<float>(std::pow(static_cast<double>(v) / top, gamma));
  }
  return table;
}

// ---- PNG ----

struct PngInput {
  std::string_view bytes;
  std::size_t at = 0;
};

struct PngFailure {
  std::array<char, 200> message{};
};

// Feeds libpng from memory. `at` never passes the size, so the subtraction cannot wrap, and
// comparing with what remains avoids an overflow in at + count. png_error does not return, so the
// copy runs only when enough bytes are left.
void png_read_bytes(png_structp png, png_bytep out, png_size_t count) {
  auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
  if (count > in->bytes.size() - in->at) png_error(png, "the file is cut short");
  std::memcpy(out, in->bytes.data() + in->at, count);
  in->at += count;
}

// libpng requires its error handler not to return, hence the jump back to png_decode. The message
// is copied first, cut to fit the array, and passed through "%s" so that a percent sign in it is
// not read as a format.
void png_fail(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message.data(), failure->message.size(), "%s", message);
  png_longjmp(png, 1);
}

// Warnings are dropped and decoding goes on; without a handler of its own libpng would print them
// to stderr.
void png_warn(png_structp, png_const_charp) {}

// What the decoding needs across the long jump, made before it.
struct PngState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngInput input;
  PngFailure failure;
  std::vector<unsigned char> rows;  // one row, or the whole image when interlaced
  std::vector<float> out;
  std::vector<float> table;
  std::vector<png_bytep> pointers;
  png_uint_32 expected_width = 0;
  png_uint_32 expected_height = 0;
  // Runs on every way out, including an exception from the sink. libpng accepts a null png here,
  // and info may be null when its creation failed.
  ~PngState() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

// Returns false after a libpng error, its message in the state.
bool png_decode(PngState& s, double gamma, const RowSink& sink) {
  // A libpng error comes back here a second time with a nonzero value. Locals set since the first
  // pass may then be indeterminate, so this path reads none of them and leaves the cleaning up to
  // PngState.
  if (setjmp(png_jmpbuf(s.png))) return false;
  png_set_read_fn(s.png, &s.input, png_read_bytes);
  // parse_header has already bounded the pixel count, so libpng's smaller default limit on a side
  // is lifted: a long, narrow frame is not refused.
  png_set_user_limits(s.png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_read_info(s.png, s.info);
  const png_uint_32 width = png_get_image_width(s.png, s.info);
  const png_uint_32 height = png_get_image_height(s.png, s.info);
  // The rows must be as wide as the header said: the caller sized for it.
  if (width != s.expected_width || height != s.expected_height) {
    png_error(s.png, "the image is not the size its header gives");
  }
  const int colour = png_get_color_type(s.png, s.info);
  // These conversions leave whole samples of 8 or 16 bits in one grey or three colour channels.
  // Palette indexes say nothing of brightness, and small grey depths are stretched to the full
  // range, so that a 1-bit white becomes 255.
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s.png);
  if (colour == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(s.png, s.info) < 8) {
    png_set_expand_gray_1_2_4_to_8(s.png);
  }
  // Alpha is discarded, not blended: a transparent pixel counts with its stored colour.
  png_set_strip_alpha(s.png);
  const int passes = png_set_interlace_handling(s.png);
  // Must follow all the conversions and the interlace request; the depth, channels and row size
  // read below then describe the converted rows, for which the buffers are sized.
  png_read_update_info(s.png, s.info);
  const int depth = png_get_bit_depth(s.png, s.info);
  const int channels = png_get_channels(s.png, s.info);
  const std::size_t row_bytes = png_get_rowbytes(s.png, s.info);
  s.table = linear_table(depth == 16 ? 65536 : 256, gamma);
  s.out.resize(width);
  // An interlaced image completes its rows only over several passes, so none can be delivered
  // until the whole image is stored.
  const std::size_t stored_rows = passes > 1 ? height : 1;
  s.rows.resize(row_bytes * stored_rows);
  const auto deliver = [&](png_uint_32 y, const unsigned char* row) {
    for (png_uint_32 x = 0; x < width; ++x) {
      float v[3];
      for (int c = 0; c < channels && c < 3; ++c) {
        // 16-bit samples are stored high byte first. In 16-bit colour, green (c = 1) of pixel x =
        // 2 starts at (2 * 3 + 1) * 2 = 14.
        const std::size_t at = (static_cast<std::size_t>(x) * static_cast<std::size_t>(channels) +
                                static_cast<std::size_t>(c)) *
                               (depth == 16 ? 2 : 1);
        const unsigned sample =
            depth == 16 ? (static_cast<unsigned>(row[at]) << 8 | row[at + 1]) : row[at];
        v[c] = s.table[sample];
      }
      // The weights hold for linear light, so the table comes first. They add up to 1, so white
      // stays 1.
      s.out[x] = channels >= 3 ? kRed * v[0] + kGreen * v[1] + kBlue * v[2] : v[0];
    }
    // The same buffer serves every row, so the sink must use or copy the values before it returns.
    sink(static_cast<int>(y), s.out.data());
  };
  if (passes > 1) {
    s.pointers.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) s.pointers[y] = s.rows.data() + row_bytes * y;
    png_read_image(s.png, s.pointers.data());
    for (png_uint_32 y = 0; y < height; ++y) deliver(y, s.pointers[y]);
  } else {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(s.png, s.rows.data(), nullptr);
      deliver(y, s.rows.data());
    }
  }
  // Reads the chunks after the image data. An error here still fails the frame, although the sink
  // has by then had every row.
  png_read_end(s.png, nullptr);
  return true;
}

void decode_png(std::string_view bytes, const std::string& name, double gamma, const RowSink& sink,
                const FrameHeader& header) {
  PngState s;
  s.expected_width = static_cast<png_uint_32>(header.width);
  s.expected_height = static_cast<png_uint_32>(header.height);
  s.input.bytes = bytes;
  // The address of `failure` is what png_get_error_ptr later hands to png_fail.
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s.failure, png_fail, png_warn);
  if (s.png == nullptr) throw PhotoError(name + ": out of memory");
  s.info = png_create_info_struct(s.png);
  if (s.info == nullptr) throw PhotoError(name + ": out of memory");
  // The exception is thrown here, after the jump has ended in png_decode, so it does not pass
  // through libpng's C frames.
  if (!png_decode(s, gamma, sink)) {
    throw PhotoError(name + ": a damaged PNG (" + std::string(s.failure.message.data()) + ")");
  }
}

// ---- JPEG ----

struct JpegErrors {
  // Must stay the first member: the library knows only a pointer to the manager, and the handlers
  // cast it back to the whole JpegErrors.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  std::array<char, JMSG_LENGTH_MAX> message{};
};

// Takes the place of the library's default handler, which ends the process. Like png_fail it must
// not return.
void jpeg_fail(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message.data());
  std::longjmp(errors->jump, 1);
}

// A warning (data cut short, a corrupt stretch) is kept: the frame is then
// refused once decoded, rather than measured with made-up grey.
void jpeg_note(j_common_ptr cinfo, int level) {
  // Negative levels are warnings; the others are trace messages. Only the first warning's text is
  // kept, while the count goes on.
  if (level >= 0) return;
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  if (cinfo->err->num_warnings++ == 0) {
    (*cinfo->err->format_message)(cinfo, errors->message.data());
  }
}

struct JpegState {
  jpeg_decompress_struct cinfo{};
  JpegErrors errors{};
  // Set once the decompressor has been created, so that the destructor does not destroy one whose
  // creation failed.
  bool made = false;
  JDIMENSION expected_width = 0;
  JDIMENSION expected_height = 0;
  std::vector<unsigned char> row;
  std::vector<float> out;
  std::vector<float> table;
  ~JpegState() {
    if (made) jpeg_destroy_decompress(&cinfo);
  }
};

bool jpeg_decode(JpegState& s, std::string_view bytes, double gamma, const RowSink& sink,
                 int reduce) {
  // Set before the decompressor is created, since creation itself can report an error through
  // jpeg_fail.
  if (setjmp(s.errors.jump)) return false;
  jpeg_create_decompress(&s.cinfo);
  s.made = true;
  // The library reads `bytes` in place, so they must stay alive until decoding ends.
  jpeg_mem_src(&s.cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&s.cinfo, TRUE);
  // The rows must be as wide as the header said: the caller sized for it.
  if (s.cinfo.image_width != s.expected_width || s.cinfo.image_height != s.expected_height) {
    std::snprintf(s.errors.message.data(), s.errors.message.size(),
                  "the image is not the size its header gives");
    // Uses the same message buffer as jpeg_fail, so decode_jpeg reports both alike.
    return false;
  }
  const bool colour = s.cinfo.num_components >= 3;
  // The library cannot convert four-component CMYK to RGB, so such a frame ends in jpeg_fail when
  // decompression starts.
  s.cinfo.out_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
  s.cinfo.scale_num = 1;
  // Takes effect only if set between reading the header and starting. The output sides are rounded
  // up: 1001 pixels at a reduction of 2 give 501, so rows and widths must be taken from the output
  // fields, not from the header.
  s.cinfo.scale_denom = static_cast<unsigned>(reduce);
  jpeg_start_decompress(&s.cinfo);
  const JDIMENSION width = s.cinfo.output_width;
  const int channels = s.cinfo.output_components;
  s.row.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(channels));
  s.out.resize(width);
  s.table = linear_table(256, gamma);
  while (s.cinfo.output_scanline < s.cinfo.output_height) {
    // Read before the scanline call, which advances the counter.
    const int y = static_cast<int>(s.cinfo.output_scanline);
    JSAMPROW rows[1] = {s.row.data()};
    jpeg_read_scanlines(&s.cinfo, rows, 1);
    const unsigned char* p = s.row.data();
    if (channels >= 3) {
      for (JDIMENSION x = 0; x < width; ++x, p += channels) {
        s.out[x] = kRed * s.table[p[0]] + kGreen * s.table[p[1]] + kBlue * s.table[p[2]];
      }
    } else {
      for (JDIMENSION x = 0; x < width; ++x) s.out[x] = s.table[p[x]];
    }
    sink(y, s.out.data());
  }
  jpeg_finish_decompress(&s.cinfo);
  return true;
}

void decode_jpeg(std::string_view bytes, const std::string& name, double gamma, const RowSink& sink,
                 int reduce, const FrameHeader& header) {
  JpegState s;
  s.expected_width = static_cast<JDIMENSION>(header.width);
  s.expected_height = static_cast<JDIMENSION>(header.height);
  // jpeg_std_error fills in all the default handlers, so the two replacements must come after it;
  // and err must be set before the decompressor is created.
  s.cinfo.err = jpeg_std_error(&s.errors.manager);
  s.errors.manager.error_exit = jpeg_fail;
  s.errors.manager.emit_message = jpeg_note;
  if (!jpeg_decode(s, bytes, gamma, sink, reduce)) {
    throw PhotoError(name + ": a damaged JPEG (" + std::string(s.errors.message.data()) + ")");
  }
  // Decoding ran to its end, so the sink has already had all the rows when this throws; its caller
  // must discard them.
  if (s.errors.manager.num_warnings > 0) {
    throw PhotoError(name + ": a damaged JPEG (" + std::string(s.errors.message.data()) + ")");
  }
}

// Returns the whole file for a limit of 0, otherwise at most its first `limit` bytes.
std::string read_some(const std::string& path, std::size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PhotoError(path + ": cannot be read: " + std::strerror(errno));
  std::string bytes;
  if (limit == 0) {
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
  } else {
    bytes.resize(limit);
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    // A shorter file fills only part of the buffer; read_frame_header relies on the trimmed size
    // to tell that it has seen the whole file.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) throw PhotoError(path + ": cannot be read");
  return bytes;
}

}  // namespace

FrameHeader frame_header(std::string_view bytes, const std::string& name) {
  try {
    return parse_header(bytes, name);
  } catch (const CutShort&) {
    throw PhotoError(name + ": the file is cut short before its image size");
  }
}

FrameHeader read_frame_header(const std::string& path) {
  const std::string first = read_some(path, kHeaderBytes);
  try {
    return parse_header(first, path);
  } catch (const CutShort&) {
    // Fewer bytes than asked for means the file ended there, and reading more cannot help. If the
    // buffer was filled, the size may lie further on, as after five 64 KB segments, and the whole
    // file is read below.
    if (first.size() < kHeaderBytes) {
      throw PhotoError(path + ": the file is cut short before its image size");
    }
  }
  return frame_header(read_some(path, 0), path);
}

void decode_frame(std::string_view bytes, const std::string& name, double gamma,
                  const RowSink& sink, int reduce) {
  // Parsed before either decoder starts, so the limit on pixels holds for both, and each decoder
  // checks its library's size against this one.
  const FrameHeader header = frame_header(bytes, name);
  if (header.format == FrameFormat::png) {
    // `reduce` is not passed on: a PNG arrives at full size whatever reduction was asked for.
    decode_png(bytes, name, gamma, sink, header);
  } else {
    // Any reduction other than 2, 4 or 8 means full size, so 3 is treated as 1.
    decode_jpeg(bytes, name, gamma, sink, reduce == 2 || reduce == 4 || reduce == 8 ? reduce : 1,
                header);
  }
}

std::string read_frame_bytes(const std::string& path) { return read_some(path, 0); }

void decode_frame_file(const std::string& path, double gamma, const RowSink& sink, int reduce) {
  // The temporary string lives until the whole call has returned, so the view of it stays valid
  // throughout the decoding.
  decode_frame(read_frame_bytes(path), path, gamma, sink, reduce);
}

}  // namespace foucault::photos

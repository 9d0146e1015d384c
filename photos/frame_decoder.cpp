// Decoding frames through libpng and libjpeg-turbo, row by row. Both
// libraries report errors by a long jump: each decoder keeps everything
// that must outlive the jump in objects made before it, and turns the
// library's message into a PhotoError once it has cleaned up.
#include "photos/frame_decoder.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "notebook/input_file.h"
#include "notebook/notebook.h"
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

std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

// Room in a file for what is not the image: the camera's tags, a colour
// profile, a preview or two.
constexpr std::uint64_t kFileRoom = std::uint64_t{16} << 20;

// The PNG's chunks before its image data: the eXIf block, if any.
void png_chunks(std::string_view b, FrameHeader& h) {
  std::size_t at = 8;
  while (at + 8 <= b.size()) {
    const std::uint32_t length = be32(b, at);
    const std::string_view type = b.substr(at + 4, 4);
    if (type == "IDAT" || type == "IEND") return;
    if (length > b.size() - at - 8) return;
    if (type == "eXIf") h.exif = exif_tags(b.substr(at + 8, length));
    at += 12 + static_cast<std::size_t>(length);
  }
}

FrameHeader parse_header(std::string_view b, const std::string& name) {
  FrameHeader h;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Filled in once the size is checked.
  std::uint64_t samples_per_pixel = 1;  // as decoded for holding
  std::uint64_t raw_bytes_per_row_pixel_bits = 8;
  bool interlaced = false;
  bool huffman = true;
  bool progressive = false;
  std::vector<std::pair<unsigned, unsigned>> sampling;  // a JPEG's H, V per component
  if (is_png(b)) {
    h.format = FrameFormat::png;
    if (b.size() < 29) throw CutShort{};
    if (b.substr(12, 4) != "IHDR") throw PhotoError(name + ": a damaged PNG (no IHDR first)");
    width = be32(b, 16);
    height = be32(b, 20);
    const unsigned depth = static_cast<unsigned char>(b[24]);
    const unsigned colour = static_cast<unsigned char>(b[25]);
    interlaced = b[28] != 0;
    const unsigned channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
    raw_bytes_per_row_pixel_bits = channels * depth;
    // Palette and colour rows are held as RGB, grey with or without alpha as grey.
    samples_per_pixel = (colour == 2 || colour == 3 || colour == 6 ? 3 : 1) * (depth == 16 ? 2 : 1);
    png_chunks(b, h);
  } else if (is_jpeg(b)) {
    h.format = FrameFormat::jpeg;
    std::size_t at = 2;
    for (;;) {
      if (at >= b.size()) throw CutShort{};
      if (static_cast<unsigned char>(b[at]) != 0xFF) {
        throw PhotoError(name + ": a damaged JPEG (no marker where one should be)");
      }
      while (at < b.size() && static_cast<unsigned char>(b[at]) == 0xFF) ++at;
      if (at >= b.size()) throw CutShort{};
      const unsigned marker = static_cast<unsigned char>(b[at++]);
      if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
      if (marker == 0xD9 || marker == 0xDA) {
        throw PhotoError(name + ": a damaged JPEG (no frame header before the image data)");
      }
      if (at + 2 > b.size()) throw CutShort{};
      const unsigned length = be16(b, at);
      if (length < 2) throw PhotoError(name + ": a damaged JPEG (a segment of no length)");
      if (marker == 0xE1 && at + length <= b.size() && length >= 8 &&
          b.substr(at + 2, 6) == std::string_view("Exif\0\0", 6)) {
        h.exif = exif_tags(b.substr(at + 8, length - 8));
      }
      const bool frame =
          marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (frame) {
        if (at + 8 > b.size()) throw CutShort{};
        height = be16(b, at + 3);
        width = be16(b, at + 5);
        const unsigned components = static_cast<unsigned char>(b[at + 7]);
        if (components == 4) {
          throw PhotoError(name +
                           ": a CMYK JPEG (a printer's four inks), not a grey or colour "
                           "photograph; save the frame as RGB or grey");
        }
        if (components == 0 || at + 8 + 3 * components > b.size() || 8 + 3 * components > length) {
          throw PhotoError(name + ": a damaged JPEG (its frame header is cut short)");
        }
        for (unsigned c = 0; c < components; ++c) {
          const unsigned factors = static_cast<unsigned char>(b[at + 9 + 3 * c]);
          sampling.emplace_back(std::max(1u, factors >> 4), std::max(1u, factors & 15u));
        }
        samples_per_pixel = components >= 3 ? 3 : 1;
        huffman = marker < 0xC8;
        progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
        break;
      }
      at += length;
    }
  } else {
    throw PhotoError(name + ": not a PNG or JPEG image");
  }
  if (width == 0 || height == 0) throw PhotoError(name + ": an image of no pixels");
  if (width > static_cast<std::uint32_t>(kMaxFrameSide) ||
      height > static_cast<std::uint32_t>(kMaxFrameSide)) {
    throw PhotoError(name + ": " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels, over the " + std::to_string(kMaxFrameSide) +
                     " pixels a side may have");
  }
  // Two 32-bit sides multiply without overflow in 64 bits unsigned.
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
  if (pixels > static_cast<std::uint64_t>(kMaxFramePixels)) {
    throw PhotoError(name + ": " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels, over the 100 megapixels a frame may have");
  }
  h.width = static_cast<int>(width);
  h.height = static_cast<int>(height);
  if (h.format == FrameFormat::png) {
    const std::uint64_t raw = height * (ceil_div(width * raw_bytes_per_row_pixel_bits, 8) + 1);
    h.least_bytes = raw / 1032;
    h.most_bytes = raw + raw / 64 + kFileRoom;
    if (interlaced) h.held_bytes = pixels * samples_per_pixel + height * sizeof(void*);
  } else {
    unsigned h_max = 1;
    unsigned v_max = 1;
    for (const auto& [hs, vs] : sampling) {
      h_max = std::max(h_max, hs);
      v_max = std::max(v_max, vs);
    }
    std::uint64_t blocks = 0;
    std::uint64_t first_blocks = 0;
    for (const auto& [hs, vs] : sampling) {
      const std::uint64_t n =
          ceil_div(ceil_div(width * hs, h_max), 8) * ceil_div(ceil_div(height * vs, v_max), 8);
      if (first_blocks == 0) first_blocks = n;
      blocks += n;
    }
    // Every block's DC difference takes one Huffman code, a bit at least;
    // arithmetic coding can take less.
    h.least_bytes = huffman ? first_blocks / 8 : 0;
    h.most_bytes = 4 * pixels * sampling.size() + kFileRoom;
    if (progressive) h.held_bytes = blocks * 64 * 2;
  }
  h.most_bytes = std::min(h.most_bytes, kMaxFrameBytes);
  if (h.held_bytes > kMaxDecoderBytes) {
    throw PhotoError(name + ": " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels " + (h.format == FrameFormat::png ? "interlaced" : "progressive") +
                     ", which would take " + std::to_string(h.held_bytes >> 20) +
                     " MB to decode, over the " + std::to_string(kMaxDecoderBytes >> 20) +
                     " MB a frame may");
  }
  return h;
}

// A file's size against what its header allows.
void check_file_size(const FrameHeader& h, std::uint64_t bytes, const std::string& name) {
  const std::string size = std::to_string(h.width) + " x " + std::to_string(h.height);
  if (bytes < h.least_bytes) {
    throw PhotoError(name + ": " + std::to_string(bytes) + " bytes, too few for the " + size +
                     " pixels its header declares (at least " + std::to_string(h.least_bytes) +
                     "): the file is cut short or forged");
  }
  if (bytes > h.most_bytes) {
    throw PhotoError(name + ": " + std::to_string(bytes) + " bytes, more than a " + size +
                     " frame can have (" + std::to_string(h.most_bytes) +
                     " at most): something else follows the image");
  }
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

// The columns of row y to convert, within the row's width.
std::pair<unsigned, unsigned> columns(const ColumnSpans* wanted, unsigned y, unsigned width) {
  if (wanted == nullptr || y >= wanted->size()) return {0, width};
  const ColumnSpan& span = (*wanted)[y];
  const unsigned from = static_cast<unsigned>(std::clamp(span.from, 0, static_cast<int>(width)));
  const unsigned to = static_cast<unsigned>(std::clamp(span.to, 0, static_cast<int>(width)));
  return {from, std::max(from, to)};
}

// ---- PNG ----

// The most a chunk other than the image data may make libpng allocate.
constexpr png_alloc_size_t kPngChunkBytes = png_alloc_size_t{8} << 20;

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
bool png_decode(PngState& s, double gamma, const RowSink& sink, const ColumnSpans* wanted) {
  if (setjmp(png_jmpbuf(s.png))) return false;
  png_set_read_fn(s.png, &s.input, png_read_bytes);
  png_set_user_limits(s.png, static_cast<png_uint_32>(kMaxFrameSide),
                      static_cast<png_uint_32>(kMaxFrameSide));
  // No chunk but the image's is needed: texts, colour profiles, palettes
  // of suggestions and the camera's tags are skipped unread (a chunk that
  // claims gigabytes then costs nothing), and no chunk's buffer may grow
  // beyond a few megabytes.
  static constexpr png_byte kIgnored[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0hIST\0";
  png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, kIgnored,
                              static_cast<int>((sizeof kIgnored - 1) / 5));
  png_set_chunk_malloc_max(s.png, kPngChunkBytes);
  png_set_chunk_cache_max(s.png, 1000);
  png_read_info(s.png, s.info);
  const png_uint_32 width = png_get_image_width(s.png, s.info);
  const png_uint_32 height = png_get_image_height(s.png, s.info);
  // The rows must be as wide as the header said: the caller sized for it.
  if (width != s.expected_width || height != s.expected_height) {
    png_error(s.png, "the image is not the size its header gives");
  }
  const int colour = png_get_color_type(s.png, s.info);
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s.png);
  if (colour == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(s.png, s.info) < 8) {
    png_set_expand_gray_1_2_4_to_8(s.png);
  }
  png_set_strip_alpha(s.png);
  const int passes = png_set_interlace_handling(s.png);
  png_read_update_info(s.png, s.info);
  const int depth = png_get_bit_depth(s.png, s.info);
  const int channels = png_get_channels(s.png, s.info);
  const std::size_t row_bytes = png_get_rowbytes(s.png, s.info);
  s.table = linear_table(depth == 16 ? 65536 : 256, gamma);
  s.out.resize(width);
  const std::size_t stored_rows = passes > 1 ? height : 1;
  s.rows.resize(row_bytes * stored_rows);
  const auto deliver = [&](png_uint_32 y, const unsigned char* row) {
    const auto [from, to] = columns(wanted, y, width);
    for (png_uint_32 x = from; x < to; ++x) {
      float v[3];
      for (int c = 0; c < channels && c < 3; ++c) {
        const std::size_t at = (static_cast<std::size_t>(x) * static_cast<std::size_t>(channels) +
                                static_cast<std::size_t>(c)) *
                               (depth == 16 ? 2 : 1);
        const unsigned sample =
            depth == 16 ? (static_cast<unsigned>(row[at]) << 8 | row[at + 1]) : row[at];
        v[c] = s.table[sample];
      }
      s.out[x] = channels >= 3 ? kRed * v[0] + kGreen * v[1] + kBlue * v[2] : v[0];
    }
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
  png_read_end(s.png, nullptr);
  return true;
}

void decode_png(std::string_view bytes, const std::string& name, double gamma, const RowSink& sink,
                const FrameHeader& header, const ColumnSpans* wanted) {
  PngState s;
  s.expected_width = static_cast<png_uint_32>(header.width);
  s.expected_height = static_cast<png_uint_32>(header.height);
  s.input.bytes = bytes;
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s.failure, png_fail, png_warn);
  if (s.png == nullptr) throw PhotoError(name + ": out of memory");
  s.info = png_create_info_struct(s.png);
  if (s.info == nullptr) throw PhotoError(name + ": out of memory");
  if (!png_decode(s, gamma, sink, wanted)) {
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

// A warning (data cut short, a corrupt stretch) stops the frame at once:
// it is refused rather than measured with made-up grey, and a damaged file
// costs no more than its first fault.
void jpeg_note(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  ++cinfo->err->num_warnings;
  (*cinfo->err->format_message)(cinfo, errors->message.data());
  std::longjmp(errors->jump, 1);
}

// Called as each scan of a progressive frame is taken in: the scans beyond
// kMaxJpegScans are not.
void jpeg_scans(j_common_ptr cinfo) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (decompress->input_scan_number <= kMaxJpegScans) return;
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  std::snprintf(errors->message.data(), errors->message.size(),
                "more than %d scans, the most a frame may have", kMaxJpegScans);
  std::longjmp(errors->jump, 1);
}

struct JpegState {
  jpeg_decompress_struct cinfo{};
  JpegErrors errors{};
  jpeg_progress_mgr progress{};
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
                 int reduce, const ColumnSpans* wanted) {
  if (setjmp(s.errors.jump)) return false;
  jpeg_create_decompress(&s.cinfo);
  s.made = true;
  // Past this the library refuses (it has no disk to spill to) rather than
  // allocate: a frame's coefficients are charged before they are decoded.
  s.cinfo.mem->max_memory_to_use = static_cast<long>(kMaxDecoderBytes + (std::uint64_t{64} << 20));
  s.progress.progress_monitor = jpeg_scans;
  s.cinfo.progress = &s.progress;
  jpeg_mem_src(&s.cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&s.cinfo, TRUE);
  // The rows must be as wide as the header said: the caller sized for it.
  if (s.cinfo.image_width != s.expected_width || s.cinfo.image_height != s.expected_height) {
    std::snprintf(s.errors.message.data(), s.errors.message.size(),
                  "the image is not the size its header gives");
    return false;
  }
  if (s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK) {
    std::snprintf(s.errors.message.data(), s.errors.message.size(), "cmyk");
    return false;
  }
  const bool colour = s.cinfo.num_components >= 3;
  s.cinfo.out_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
  s.cinfo.scale_num = 1;
  s.cinfo.scale_denom = static_cast<unsigned>(reduce);
  jpeg_start_decompress(&s.cinfo);
  const JDIMENSION width = s.cinfo.output_width;
  const int channels = s.cinfo.output_components;
  // With columns wanted, the library's inverse transform and colour
  // conversion are cropped to them (jpeg_crop_scanline): widened by an
  // iMCU each side, so that no wanted column is one the upsampling takes
  // as an edge of the image.
  JDIMENSION first = 0;
  JDIMENSION decoded = width;
  if (wanted != nullptr) {
    unsigned lo = width;
    unsigned hi = 0;
    for (unsigned y = 0; y < s.cinfo.output_height; ++y) {
      const auto [from, to] = columns(wanted, y, width);
      if (from < to) {
        lo = std::min(lo, from);
        hi = std::max(hi, to);
      }
    }
    const unsigned margin = static_cast<unsigned>(s.cinfo.max_h_samp_factor) * DCTSIZE;
    if (lo >= hi) hi = lo = 0;
    first = lo > margin ? lo - margin : 0;
    decoded = std::min(width, hi + margin) - first;
    if (first > 0 || decoded < width) jpeg_crop_scanline(&s.cinfo, &first, &decoded);
  }
  s.row.resize(static_cast<std::size_t>(decoded) * static_cast<std::size_t>(channels));
  s.out.resize(width);
  s.table = linear_table(256, gamma);
  while (s.cinfo.output_scanline < s.cinfo.output_height) {
    const int y = static_cast<int>(s.cinfo.output_scanline);
    JSAMPROW rows[1] = {s.row.data()};
    jpeg_read_scanlines(&s.cinfo, rows, 1);
    const auto [from, to] = columns(wanted, static_cast<unsigned>(y), width);
    const unsigned char* p =
        s.row.data() + static_cast<std::size_t>(std::max(from, first) - first) * channels;
    const float* table = s.table.data();
    float* out = s.out.data();
    if (channels >= 3) {
      for (JDIMENSION x = from; x < to; ++x, p += 3) {
        out[x] = kRed * table[p[0]] + kGreen * table[p[1]] + kBlue * table[p[2]];
      }
    } else {
      for (JDIMENSION x = from; x < to; ++x, ++p) out[x] = table[*p];
    }
    sink(y, s.out.data());
  }
  jpeg_finish_decompress(&s.cinfo);
  return true;
}

void decode_jpeg(std::string_view bytes, const std::string& name, double gamma, const RowSink& sink,
                 int reduce, const FrameHeader& header, const ColumnSpans* wanted) {
  JpegState s;
  s.expected_width = static_cast<JDIMENSION>(header.width);
  s.expected_height = static_cast<JDIMENSION>(header.height);
  s.cinfo.err = jpeg_std_error(&s.errors.manager);
  s.errors.manager.error_exit = jpeg_fail;
  s.errors.manager.emit_message = jpeg_note;
  if (!jpeg_decode(s, bytes, gamma, sink, reduce, wanted)) {
    if (std::string_view(s.errors.message.data()) == "cmyk") {
      throw PhotoError(name +
                       ": a CMYK JPEG (a printer's four inks), not a grey or colour "
                       "photograph; save the frame as RGB or grey");
    }
    throw PhotoError(name + ": a damaged JPEG (" + std::string(s.errors.message.data()) + ")");
  }
  if (s.errors.manager.num_warnings > 0) {
    throw PhotoError(name + ": a damaged JPEG (" + std::string(s.errors.message.data()) + ")");
  }
}

}  // namespace

FrameHeader frame_header(std::string_view bytes, const std::string& name) {
  try {
    FrameHeader h = parse_header(bytes, name);
    h.file_bytes = bytes.size();
    check_file_size(h, h.file_bytes, name);
    return h;
  } catch (const CutShort&) {
    throw PhotoError(name + ": the file is cut short before its image size");
  }
}

namespace {

notebook::InputFile open_frame(const std::string& path) {
  try {
    return notebook::InputFile(path, kMaxFrameBytes, "a frame");
  } catch (const notebook::InputError& error) {
    throw PhotoError(error.what());
  }
}

}  // namespace

FrameHeader read_frame_header(const std::string& path) {
  notebook::InputFile file = open_frame(path);
  const std::uint64_t size = file.size_when_opened();
  std::string first;
  try {
    first = file.some(kHeaderBytes);
  } catch (const notebook::InputError& error) {
    throw PhotoError(error.what());
  }
  FrameHeader h;
  try {
    h = parse_header(first, path);
  } catch (const CutShort&) {
    if (first.size() < kHeaderBytes) {
      throw PhotoError(path + ": the file is cut short before its image size");
    }
    // A header beyond many application segments: the whole file, within
    // the cap, then.
    try {
      first += file.rest();
    } catch (const notebook::InputError& error) {
      throw PhotoError(error.what());
    }
    h = frame_header(first, path);
  }
  h.file_bytes = size;
  check_file_size(h, size, path);
  return h;
}

void decode_frame(std::string_view bytes, const std::string& name, double gamma,
                  const RowSink& sink, int reduce, const ColumnSpans* wanted) {
  const FrameHeader header = frame_header(bytes, name);
  if (header.format == FrameFormat::png) {
    decode_png(bytes, name, gamma, sink, header, wanted);
  } else {
    decode_jpeg(bytes, name, gamma, sink, reduce == 2 || reduce == 4 || reduce == 8 ? reduce : 1,
                header, wanted);
  }
}

std::string read_frame_bytes(const std::string& path) {
  const FrameHeader h = read_frame_header(path);
  try {
    // A file that grew since its header was read is held to the same bound.
    return notebook::InputFile(path, static_cast<std::size_t>(h.most_bytes), "a frame of its size")
        .rest();
  } catch (const notebook::InputError& error) {
    throw PhotoError(error.what());
  }
}

void decode_frame_file(const std::string& path, double gamma, const RowSink& sink, int reduce,
                       const ColumnSpans* wanted) {
  decode_frame(read_frame_bytes(path), path, gamma, sink, reduce, wanted);
}

}  // namespace foucault::photos

// Build-time tool: reads a gzip-compressed PCF bitmap font and writes the
// C++ table of the 8 x 16 glyphs of the 256 characters of code page 437.
//
//   pcf_to_cp437 <font.pcf.gz> <out.cpp>
//
// Exits non-zero with a message when the font cannot be read, a glyph does
// not fit an 8 x 16 cell, or a character of the code page is missing.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/cp437.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// Table types and format bits of the PCF file.
constexpr std::uint32_t kAccelerators = 1u << 1;
constexpr std::uint32_t kMetrics = 1u << 2;
constexpr std::uint32_t kBitmaps = 1u << 3;
constexpr std::uint32_t kBdfEncodings = 1u << 5;
constexpr std::uint32_t kBdfAccelerators = 1u << 8;
constexpr std::uint32_t kFormatMask = 0xFFFFFF00u;
constexpr std::uint32_t kCompressedMetrics = 0x00000100u;
constexpr std::uint32_t kGlyphPadMask = 3u;
constexpr std::uint32_t kByteMask = 1u << 2;  // set: most significant byte first
constexpr std::uint32_t kBitMask = 1u << 3;   // set: most significant bit first
constexpr std::uint32_t kScanUnitShift = 4;

struct FontError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

Bytes read_gzip(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) throw FontError("cannot open " + path);
  Bytes data;
  std::array<std::uint8_t, 65536> chunk{};
  for (;;) {
    const int n = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()));
    if (n < 0) {
      gzclose(file);
      throw FontError("cannot decompress " + path);
    }
    if (n == 0) break;
    data.insert(data.end(), chunk.begin(), chunk.begin() + n);
  }
  gzclose(file);
  return data;
}

// Reads the integers of one table in the byte order its format names.
class Reader {
 public:
  Reader(const Bytes& data, std::size_t offset, bool big_endian)
      : data_(data), pos_(offset), big_endian_(big_endian) {}

  std::uint32_t u32() {
    const std::uint32_t a = byte(), b = byte(), c = byte(), d = byte();
    return big_endian_ ? (a << 24 | b << 16 | c << 8 | d) : (d << 24 | c << 16 | b << 8 | a);
  }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  std::uint16_t u16() {
    const std::uint32_t a = byte(), b = byte();
    return static_cast<std::uint16_t>(big_endian_ ? (a << 8 | b) : (b << 8 | a));
  }
  std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
  std::uint8_t u8() { return static_cast<std::uint8_t>(byte()); }
  std::size_t position() const { return pos_; }
  void skip(std::size_t n) { pos_ += n; }

 private:
  std::uint32_t byte() {
    if (pos_ >= data_.size()) throw FontError("truncated font file");
    return data_[pos_++];
  }

  const Bytes& data_;
  std::size_t pos_;
  bool big_endian_;
};

struct Table {
  std::uint32_t format = 0;
  std::uint32_t offset = 0;
};

struct Metric {
  int left_bearing = 0;
  int right_bearing = 0;
  int ascent = 0;
  int descent = 0;
};

struct Font {
  std::vector<Metric> metrics;
  std::vector<std::size_t> bitmap_offsets;  // into bitmaps
  Bytes bitmaps;                            // normalised: MSB bit first, bytes in screen order
  int row_bytes_pad = 1;                    // rows are padded to this many bytes
  int font_ascent = 0;
  int font_descent = 0;
  int min_byte2 = 0, max_byte2 = 0, min_byte1 = 0, max_byte1 = 0;
  std::vector<std::uint16_t> glyph_index;  // 0xFFFF: no glyph
};

// Positions the reader after the format word of a table and returns the format.
Reader open_table(const Bytes& data, const Table& table, std::uint32_t& format) {
  // The format word itself is always least significant byte first.
  Reader head(data, table.offset, false);
  format = head.u32();
  if (format != table.format) throw FontError("table format does not match the table of contents");
  return Reader(data, head.position(), (format & kByteMask) != 0);
}

void read_metrics(const Bytes& data, const Table& table, Font& font) {
  std::uint32_t format = 0;
  Reader in = open_table(data, table, format);
  if ((format & kFormatMask) == kCompressedMetrics) {
    const int count = in.i16();
    for (int i = 0; i < count; ++i) {
      Metric m;
      m.left_bearing = in.u8() - 0x80;
      m.right_bearing = in.u8() - 0x80;
      in.skip(1);  // character width
      m.ascent = in.u8() - 0x80;
      m.descent = in.u8() - 0x80;
      font.metrics.push_back(m);
    }
  } else {
    const std::int32_t count = in.i32();
    for (std::int32_t i = 0; i < count; ++i) {
      Metric m;
      m.left_bearing = in.i16();
      m.right_bearing = in.i16();
      in.i16();  // character width
      m.ascent = in.i16();
      m.descent = in.i16();
      in.u16();  // attributes
      font.metrics.push_back(m);
    }
  }
}

void read_bitmaps(const Bytes& data, const Table& table, Font& font) {
  std::uint32_t format = 0;
  Reader in = open_table(data, table, format);
  const std::int32_t count = in.i32();
  if (count < 0) throw FontError("bad glyph count");
  for (std::int32_t i = 0; i < count; ++i) {
    font.bitmap_offsets.push_back(in.u32());
  }
  std::array<std::uint32_t, 4> sizes{};
  for (std::uint32_t& size : sizes) size = in.u32();
  const std::uint32_t pad_index = format & kGlyphPadMask;
  const std::size_t size = sizes[pad_index];
  const std::size_t start = in.position();
  if (start + size > data.size()) throw FontError("truncated bitmap table");
  font.bitmaps.assign(data.begin() + static_cast<std::ptrdiff_t>(start),
                      data.begin() + static_cast<std::ptrdiff_t>(start + size));
  font.row_bytes_pad = 1 << pad_index;

  // Bring the bits into screen order: leftmost pixel in bit 7 of the first byte.
  if ((format & kBitMask) == 0) {
    for (std::uint8_t& b : font.bitmaps) {
      std::uint8_t reversed = 0;
      for (int bit = 0; bit < 8; ++bit) {
        if (b & (1u << bit)) reversed = static_cast<std::uint8_t>(reversed | (0x80u >> bit));
      }
      b = reversed;
    }
  }
  // When the byte order differs from the bit order, the bytes of each scan
  // unit are stored reversed.
  const bool msb_bytes = (format & kByteMask) != 0;
  const bool msb_bits = (format & kBitMask) != 0;
  const std::size_t unit = std::size_t{1} << ((format >> kScanUnitShift) & 3u);
  if (msb_bytes != msb_bits && unit > 1) {
    for (std::size_t i = 0; i + unit <= font.bitmaps.size(); i += unit) {
      for (std::size_t a = i, b = i + unit - 1; a < b; ++a, --b) {
        std::swap(font.bitmaps[a], font.bitmaps[b]);
      }
    }
  }
}

void read_encodings(const Bytes& data, const Table& table, Font& font) {
  std::uint32_t format = 0;
  Reader in = open_table(data, table, format);
  font.min_byte2 = in.i16();
  font.max_byte2 = in.i16();
  font.min_byte1 = in.i16();
  font.max_byte1 = in.i16();
  in.i16();  // default character
  if (font.max_byte2 < font.min_byte2 || font.max_byte1 < font.min_byte1) {
    throw FontError("bad encoding ranges");
  }
  const std::size_t count = static_cast<std::size_t>(font.max_byte2 - font.min_byte2 + 1) *
                            static_cast<std::size_t>(font.max_byte1 - font.min_byte1 + 1);
  for (std::size_t i = 0; i < count; ++i) font.glyph_index.push_back(in.u16());
}

void read_accelerators(const Bytes& data, const Table& table, Font& font) {
  std::uint32_t format = 0;
  Reader in = open_table(data, table, format);
  in.skip(8);  // flags and padding
  font.font_ascent = in.i32();
  font.font_descent = in.i32();
}

Font read_font(const Bytes& data) {
  if (data.size() < 8 || data[0] != 1 || data[1] != 'f' || data[2] != 'c' || data[3] != 'p') {
    throw FontError("not a PCF font");
  }
  Reader toc(data, 4, false);
  const std::uint32_t table_count = toc.u32();
  std::optional<Table> metrics, bitmaps, encodings, accelerators, bdf_accelerators;
  for (std::uint32_t i = 0; i < table_count; ++i) {
    const std::uint32_t type = toc.u32();
    Table table;
    table.format = toc.u32();
    toc.u32();  // size
    table.offset = toc.u32();
    if (type == kMetrics) metrics = table;
    if (type == kBitmaps) bitmaps = table;
    if (type == kBdfEncodings) encodings = table;
    if (type == kAccelerators) accelerators = table;
    if (type == kBdfAccelerators) bdf_accelerators = table;
  }
  if (!metrics || !bitmaps || !encodings) {
    throw FontError("the font lacks its metrics, bitmaps or encodings table");
  }
  Font font;
  read_metrics(data, *metrics, font);
  read_bitmaps(data, *bitmaps, font);
  read_encodings(data, *encodings, font);
  if (bdf_accelerators) {
    read_accelerators(data, *bdf_accelerators, font);
  } else if (accelerators) {
    read_accelerators(data, *accelerators, font);
  } else {
    for (const Metric& m : font.metrics) {
      font.font_ascent = std::max(font.font_ascent, m.ascent);
      font.font_descent = std::max(font.font_descent, m.descent);
    }
  }
  if (font.metrics.size() != font.bitmap_offsets.size()) {
    throw FontError("metrics and bitmaps disagree on the glyph count");
  }
  return font;
}

std::optional<std::size_t> glyph_for(const Font& font, char32_t code_point) {
  const int byte1 = static_cast<int>(code_point >> 8);
  const int byte2 = static_cast<int>(code_point & 0xFF);
  if (code_point > 0xFFFF || byte1 < font.min_byte1 || byte1 > font.max_byte1 ||
      byte2 < font.min_byte2 || byte2 > font.max_byte2) {
    return std::nullopt;
  }
  const std::size_t slot = static_cast<std::size_t>(byte1 - font.min_byte1) *
                               static_cast<std::size_t>(font.max_byte2 - font.min_byte2 + 1) +
                           static_cast<std::size_t>(byte2 - font.min_byte2);
  const std::uint16_t index = font.glyph_index[slot];
  if (index == 0xFFFF || index >= font.metrics.size()) return std::nullopt;
  return index;
}

std::array<std::uint8_t, kCellHeight> cell_glyph(const Font& font, std::size_t index,
                                                 char32_t code_point) {
  const Metric& m = font.metrics[index];
  const int width = m.right_bearing - m.left_bearing;
  const int height = m.ascent + m.descent;
  const int row_bytes =
      (width + 8 * font.row_bytes_pad - 1) / (8 * font.row_bytes_pad) * font.row_bytes_pad;
  // The baseline sits where the font's ascent puts it in a cell of the
  // font's height, that cell centred vertically in the 16 rows.
  const int top =
      (kCellHeight - (font.font_ascent + font.font_descent)) / 2 + font.font_ascent - m.ascent;
  std::array<std::uint8_t, kCellHeight> rows{};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t at =
          font.bitmap_offsets[index] + static_cast<std::size_t>(y * row_bytes + x / 8);
      if (at >= font.bitmaps.size()) throw FontError("glyph bitmap outside the bitmap table");
      if ((font.bitmaps[at] & (0x80u >> (x % 8))) == 0) continue;
      const int cx = m.left_bearing + x;
      const int cy = top + y;
      if (cx < 0 || cx >= kCellWidth || cy < 0 || cy >= kCellHeight) {
        std::ostringstream message;
        message << "the glyph of U+" << std::hex << std::uppercase
                << static_cast<unsigned>(code_point) << " does not fit an 8 x 16 cell";
        throw FontError(message.str());
      }
      rows[static_cast<std::size_t>(cy)] =
          static_cast<std::uint8_t>(rows[static_cast<std::size_t>(cy)] | (0x80u >> cx));
    }
  }
  return rows;
}

std::string hex_byte(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

std::string generate(const Font& font, const std::string& font_path) {
  std::ostringstream out;
  out << "// Generated by pcf_to_cp437 from " << font_path << ": do not edit.\n"
      << "#include \"console/font.h\"\n\n"
      << "namespace foucault {\n\n"
      << "const std::array<Glyph, 256>& font_glyphs() {\n"
      << "  static constexpr std::array<Glyph, 256> glyphs = {{\n";
  for (unsigned code = 0; code < 256; ++code) {
    std::array<std::uint8_t, kCellHeight> rows{};
    const char32_t code_point = foucault::cp437_to_unicode(static_cast<std::uint8_t>(code));
    // NUL shows as a blank cell.
    if (code != 0) {
      const std::optional<std::size_t> index = glyph_for(font, code_point);
      if (!index) {
        std::ostringstream message;
        message << "the font has no glyph for U+" << std::hex << std::uppercase
                << static_cast<unsigned>(code_point) << " (code page 437 character "
                << hex_byte(code) << ")";
        throw FontError(message.str());
      }
      rows = cell_glyph(font, *index, code_point);
    }
    out << "      {{";
    for (std::size_t y = 0; y < rows.size(); ++y) {
      out << (y == 0 ? "" : ", ") << hex_byte(rows[y]);
    }
    out << "}},  // " << hex_byte(code) << "\n";
  }
  out << "  }};\n"
      << "  return glyphs;\n"
      << "}\n\n"
      << "}  // namespace foucault\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: pcf_to_cp437 <font.pcf.gz> <out.cpp>\n";
    return 2;
  }
  try {
    const Font font = read_font(read_gzip(argv[1]));
    const std::string text = generate(font, argv[1]);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      std::remove(argv[2]);
      std::cerr << "pcf_to_cp437: cannot write " << argv[2] << "\n";
      return 1;
    }
  } catch (const FontError& error) {
    std::cerr << "pcf_to_cp437: " << argv[1] << ": " << error.what() << "\n";
    return 1;
  }
  return 0;
}

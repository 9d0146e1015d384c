/*
 * Assembles PNG chunks and a TIFF block as raw byte strings and splices them into finished images.
 * PNG fields go big-endian through be32, TIFF fields little-endian through le16 and le32. The two
 * splicing functions cut at fixed offsets without parsing, so the PNG must begin with its
 * signature and IHDR, and the JPEG with its SOI.
 */
#include "tests/support/frame_bytes.h"

#include <cmath>

namespace foucault::testing {

namespace {

std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    // 0u - (c & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

std::string le16(unsigned v) { return {static_cast<char>(v & 255), static_cast<char>(v >> 8)}; }
std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// One 12-byte directory entry.
std::string entry(unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value) {
  std::string e = le16(tag) + le16(type) + le32(count);
  // A type 3 value fills only the first two bytes of the four-byte field, so the padding follows
  // it.
  return e + (type == 3 ? le16(value) + le16(0) : le32(value));
}

}  // namespace

std::string be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

std::string png_chunk(const std::string& type, const std::string& data) {
  // The length counts the data alone, while the CRC covers type and data.
  return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crc32(type + data));
}

std::string with_png_chunk(const std::string& png, const std::string& chunk) {
  // Signature 8, length and type 8, IHDR data 13, CRC 4: the cut falls at byte 33.
  const std::size_t after_ihdr = 8 + 8 + 13 + 4;
  return png.substr(0, after_ihdr) + chunk + png.substr(after_ihdr);
}

std::string exif_block(int orientation, std::optional<double> exposure_s) {
  // IFD0 at 8: two entries (12 bytes each), its count and next offset.
  const std::uint32_t ifd0 = 8;
  // 8 + 2 + 24 + 4 = 38, and the values then start at 38 + 2 + 48 + 4 = 92. Both hold only with
  // two entries in IFD0, the case with an exposure.
  const std::uint32_t exif_ifd = ifd0 + 2 + 2 * 12 + 4;
  const std::uint32_t values = exif_ifd + 2 + 4 * 12 + 4;
  std::string t = "II*";
  t += '\0';
  t += le32(ifd0);
  t += le16(exposure_s ? 2 : 1);
  t += entry(0x0112, 3, 1, static_cast<std::uint32_t>(orientation));
  if (exposure_s) t += entry(0x8769, 4, 1, exif_ifd);
  t += le32(0);
  if (!exposure_s) return t;
  t += le16(4);
  t += entry(0x829A, 5, 1, values);
  t += entry(0x829D, 5, 1, values + 8);
  t += entry(0x8827, 3, 1, 100);
  t += entry(0xA402, 3, 1, 0);
  t += le32(0);
  // An exposure of 0.01 s becomes 10000 / 1000000.
  t += le32(static_cast<std::uint32_t>(std::lround(*exposure_s * 1e6))) + le32(1000000);
  t += le32(8) + le32(1);
  return t;
}

std::string with_jpeg_exif(const std::string& jpeg, const std::string& tiff) {
  // The explicit size 6 keeps the two zero bytes, at which a plain C string would end.
  const std::string body = std::string("Exif\0\0", 6) + tiff;
  // The segment length counts its own two bytes but not the marker.
  const std::size_t length = body.size() + 2;
  std::string segment = "\xFF\xE1";
  segment += static_cast<char>(length >> 8);
  segment += static_cast<char>(length & 255);
  return jpeg.substr(0, 2) + segment + body + jpeg.substr(2);
}

}  // namespace foucault::testing

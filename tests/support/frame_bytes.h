// Test helpers that write the parts of image files by hand: PNG chunks
// with their CRC, and an EXIF block with the tags a camera writes, put into
// a PNG or a JPEG made by the frame maker.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace foucault::testing {

// The big-endian bytes of `value`.
std::string be32(std::uint32_t value);

// A PNG chunk: its length, type, data and CRC.
std::string png_chunk(const std::string& type, const std::string& data);

// The PNG with `chunk` put just after its IHDR.
std::string with_png_chunk(const std::string& png, const std::string& chunk);

// A little-endian TIFF block with IFD0's Orientation and, when an exposure
// time is given, an EXIF directory with ExposureTime (as 1/1000000 s
// units), FNumber 8, ISO 100 and ExposureMode 0 (automatic).
std::string exif_block(int orientation, std::optional<double> exposure_s = std::nullopt);

// The JPEG with an APP1 "Exif" segment holding `tiff` after its SOI.
std::string with_jpeg_exif(const std::string& jpeg, const std::string& tiff);

}  // namespace foucault::testing

// What a camera writes about a photograph in its EXIF block (a TIFF
// directory): how the frame is to be turned for showing, and how it was
// exposed. Read from a JPEG's APP1 segment or a PNG's eXIf chunk.
#pragma once

#include <optional>
#include <string_view>

namespace foucault::photos {

struct ExifTags {
  // 1 as stored; 3 turned half a turn; 6 to be turned a quarter turn
  // clockwise to show it; 8 anticlockwise; 2, 4, 5, 7 the same mirrored.
  int orientation = 1;
  std::optional<double> exposure_s;  // ExposureTime
  std::optional<double> f_number;    // FNumber
  std::optional<double> iso;         // PhotographicSensitivity
  std::optional<int> exposure_mode;  // 0 auto, 1 manual, 2 auto bracket
};

// The tags of a TIFF block ("II*\0" or "MM\0*" and its directories). Every
// offset is checked against the block; a tag out of range, of the wrong
// type, or a block that does not parse is left out, never trusted.
ExifTags exif_tags(std::string_view tiff);

}  // namespace foucault::photos

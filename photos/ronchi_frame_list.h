// The list of photographs of a Ronchi test: a CSV of file names, the
// grating's micrometer reading for each, in millimetres or inches, and
// optionally the direction across the grating's lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "photos/frame_list.h"

namespace foucault::photos {

struct RonchiFrameEntry {
  std::string path;  // as resolved: relative names are taken from the list's folder
  double offset_mm = 0;
  std::optional<double> axis_deg;  // the list's axis_deg column, where it has one
  int line = 0;
};

// Parses a header "file,offset_mm" or "file,offset_in", optionally followed
// by ",axis_deg", then one row per photograph. Throws PhotoError naming the
// line and field of the first fault.
std::vector<RonchiFrameEntry> parse_ronchi_frame_list(std::string_view text,
                                                      const std::string& list_path);

// Reads and parses the list at `path`. Throws PhotoError.
std::vector<RonchiFrameEntry> read_ronchi_frame_list(const std::string& path);

}  // namespace foucault::photos

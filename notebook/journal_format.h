// The journal's line: its version and the names of its fields, for the
// program that writes it and the companion that reads it. A line is one
// JSON object, {"version": 1, "time": "2026-12-23T18:40:05Z",
// "diameter_mm": 200, "focal_length_mm": 1200, "conic": -1,
// "zones_mm": [...], "readings_mm": [...]}. Of the standard library alone:
// the program includes it too.
#pragma once

namespace foucault::notebook::journal_format {

// The version written, and the only one read.
inline constexpr int kVersion = 1;

inline constexpr char kVersionKey[] = "version";
// The moment the set was typed, in UTC: "2026-12-23T18:40:05Z".
inline constexpr char kTimeKey[] = "time";
inline constexpr char kDiameterKey[] = "diameter_mm";
inline constexpr char kFocalLengthKey[] = "focal_length_mm";
inline constexpr char kConicKey[] = "conic";
// The zones' outer radii, from the centre out, and the reading of each.
inline constexpr char kZonesKey[] = "zones_mm";
inline constexpr char kReadingsKey[] = "readings_mm";

}  // namespace foucault::notebook::journal_format

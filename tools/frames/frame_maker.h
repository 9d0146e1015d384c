// Photographs of the knife-edge test made from the tester's images, for the
// tests, the benchmark and the README's worked example: a run of frames
// through the knife positions, with the faults of a real camera added on
// demand (noise, vignetting, a gamma curve, JPEG), and their frame list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/surface.h"

namespace foucault::frames {

enum class FrameFormat { png8, png16, jpeg };

struct FrameRun {
  analysis::Mirror mirror;
  const analysis::Surface* surface = nullptr;  // nullptr: the perfect mirror (X = T)
  int width = 512;
  int height = 512;
  double centre_x_px = 256;
  double centre_y_px = 256;
  double radius_px = 215;        // of D/2
  std::vector<double> knife_mm;  // one frame at each
  bool mask = true;              // through the zone screen
  double window_deg = 15;
  double slit_mm = 0.05;
  double noise = 0;  // standard deviation of a normal noise, in full scale
  // The light runs as 1 - v ... 1 + v from the left edge to the right,
  // exposed so that 1 + v is `exposure` of full scale: below it, as a
  // careful photographer exposes, no pixel reaches the top and clips.
  double vignetting = 0;
  double exposure = 0.9;
  double gamma = 1;  // values written as v^(1/gamma)
  FrameFormat format = FrameFormat::png8;
  int jpeg_quality = 85;
  std::uint64_t seed = 1;
};

// Knife positions from `from` to `to` in steps of `step` (both ends).
std::vector<double> knife_steps(double from_mm, double to_mm, double step_mm);

// Writes the frames frame_000.png (or .jpg) ... and frames.csv into
// `folder`, which must exist; returns the list's path. Throws
// std::runtime_error when a file cannot be written.
std::string write_frame_run(const FrameRun& run, const std::string& folder);

// Encoders for the tests' own frames: 8 or 16-bit samples, 1 (grey) or 3
// (RGB) channels, row-major; 16-bit samples are given as values 0 ... 65535.
std::string encode_png(int width, int height, int channels, int bit_depth,
                       const std::vector<std::uint16_t>& samples);
std::string encode_jpeg(int width, int height, int channels,
                        const std::vector<std::uint8_t>& samples, int quality);

}  // namespace foucault::frames

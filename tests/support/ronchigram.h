// Ronchigrams for the tests, made by exact ray tracing and kept apart from
// the program's own first-order model: a source on the axis moving with the
// grating, each ray from it reflected by the conic's exact normal (plus a
// surface error) and followed to the grating's plane, the slit's image
// averaged over the grating's square wave, each pixel the mean of 3 x 3
// rays; then a camera's faults (vignetting, noise, gamma, JPEG).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace foucault::testing {

struct RonchiMirror {
  double radius_mm = 2400;  // of curvature
  double diameter_mm = 200;
  double conic = -1;
  // A height added to the surface (mm, toward the grating) at (x, y), and
  // its gradient.
  std::function<double(double x, double y)> error_height;
  std::function<std::pair<double, double>(double x, double y)> error_gradient;
};

struct RonchiShot {
  double offset_mm = 0;  // from the first zone's centre of curvature (+ beyond it)
  double axis_deg = 0;   // the direction across the grating's lines
  double phase_mm = 0;   // where a clear line's middle stands
  double lines_per_mm = 100 / 25.4;
  double slit_mm = 0.05;
  int width = 800;
  int height = 600;
  double centre_x_px = 400;
  double centre_y_px = 300;
  double radius_px = 260;
  double noise = 0.02;      // of full scale
  double vignetting = 0.2;  // light from 1 - v to 1 + v across the frame
  double gamma = 2.2;       // written as v^(1/gamma)
  int jpeg_quality = 85;    // 0: an 8-bit PNG
  std::uint64_t seed = 1;
  int supersample = 3;  // rays per pixel in each direction
};

// Where the normal at (rho, 0) crosses the axis, less the radius: the
// null, in mm, of the moving-source Foucault test on the horizontal
// diameter.
double ring_null_mm(const RonchiMirror& mirror, double rho_mm);

// The encoded photograph.
std::string ronchigram(const RonchiMirror& mirror, const RonchiShot& shot, double zone1_mm);

}  // namespace foucault::testing

// Readings from Ronchi photographs: the photographs listed in a CSV decoded
// side by side, the disc found, the band edges of each found, and the
// grating's model fitted to them twice: with the conic free, and with the
// zones' readings free under the surface model.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "optics/image.h"
#include "optics/photometry.h"
#include "optics/ronchi_fit.h"
#include "photos/ronchi_frame_list.h"

namespace foucault::report {

struct RonchiOptions {
  double gamma = 1;
  std::optional<optics::Disc> disc;  // --disc, else found on the photographs
  double axis_deg = 0;               // across the lines, for rows without their own
  double lines_per_mm = 100 / 25.4;
  analysis::SurfaceModel surface = analysis::SurfaceModel::smooth;
  int rings = 0;          // N rings of equal width in place of the zones
  bool previews = false;  // keep each photograph, reduced, for the page
};

// Photographs at least this wide have their disc found on a copy reduced
// by 4 in each direction.
inline constexpr int kRonchiReducedWidth = 2000;

// The photographs decoded at once, at most, each on a thread of its own;
// and the most pixels of a run that are kept between finding the disc and
// finding the edges (some 200 MB of luminance): a longer run is decoded
// again.
inline constexpr std::size_t kRonchiMostAtOnce = 4;
inline constexpr double kRonchiKeptPixels = 50e6;

// The photographs, reduced to at most this width for the page.
inline constexpr int kRonchiPreviewWidth = 640;

// A photograph's bands fit no surface when their edges miss the fitted
// model by more than this part of a half-period, root mean square: a
// tenth of a band's width, some ten times what noise and a camera give.
inline constexpr double kMostPhaseResidual = 0.1;

struct RonchiPhoto {
  photos::RonchiFrameEntry entry;
  int width = 0;
  int height = 0;
  optics::Disc disc;
  double axis_deg = 0;
  std::vector<optics::BandEdge> edges;
  optics::Image preview;     // reduced; empty unless asked for
  double preview_scale = 1;  // photograph pixels per preview pixel
};

// The conic of one grating direction's photographs.
struct Meridian {
  double axis_deg = 0;
  std::vector<int> photos;
  double conic = 0;
  double conic_sd = 0;
};

// Two grating directions 90 degrees apart on one micrometer's zero: the
// shift of the fitted offsets between them is the difference of the two
// meridians' radii of curvature, Delta R = k delta.
struct RonchiAstigmatism {
  double delta_mm = 0;
  double delta_sd_mm = 0;
  double pv_waves = 0;  // D^2 |Delta R| / (4 R^2) / lambda
  double pv_sd_waves = 0;
  double rms_waves = 0;  // PV / (2 sqrt 6)
};

struct RonchiReading {
  analysis::Mirror mirror;  // the notebook's, or the rings as its zones
  bool disc_found = false;
  std::vector<RonchiPhoto> photos;
  optics::RonchiSetup setup;
  optics::RonchiFit conic_fit;
  optics::RonchiFit readings_fit;
  // The readings-equivalent set in the micrometer's own zero (the typed
  // offsets' mean less the fitted ones'), and their standard errors.
  std::vector<double> readings_mm;
  std::vector<double> readings_sd_mm;
  std::vector<Meridian> meridians;  // with two directions
  std::optional<RonchiAstigmatism> astigmatism;
};

// Reads the list and its photographs and fits them. Throws
// photos::PhotoError with one message for whatever cannot be taken: the
// list, a photograph (missing, cut short, not an image, over 100
// megapixels), no disc found, too few bands, bands that fit no surface.
RonchiReading read_ronchi_photographs(const analysis::Mirror& mirror, const std::string& frames_csv,
                                      const RonchiOptions& options);

}  // namespace foucault::report

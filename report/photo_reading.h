// Zone readings from a run of photographs: the frames listed in a CSV read
// side by side on the machine's cores, each streamed row by row into the
// sums of the zone windows, the nulls found and put on the notebook's scale.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "optics/image.h"
#include "optics/photometry.h"
#include "photos/frame_decoder.h"
#include "photos/frame_list.h"

namespace foucault::report {

struct PhotoOptions {
  double gamma = 1;
  std::optional<optics::Disc> disc;  // --disc, else found on the frames
  double axis_deg = 0;
  double window_deg = 15;
  std::string flat_path;     // a frame with the knife withdrawn
  int rings = 0;             // N thin rings from the centre to the edge in place of the zones
  int threads = 0;           // 0: the cores the process may run on
  bool first_frame = false;  // keep the first frame, reduced, for the page
};

// The disc is found on the brightest value of each pixel over at most this
// many frames, spread evenly over the knife positions (the first and the
// last among them), so that finding it costs a fraction of the run.
inline constexpr int kDiscFrames = 5;

// Each window is measured in this many rings, each on its own scale.
inline constexpr int kWindowParts = 4;

// JPEG frames at least this wide are searched for the disc at a quarter of
// their size (the decoder's scaled transform): the disc is then still over
// 250 pixels across and found to a tenth of a frame pixel or so, and the
// search costs a small part of the run.
inline constexpr int kReducedDiscWidth = 2000;

// The first frame, reduced to at most this width for the page.
inline constexpr int kPreviewWidth = 640;

struct ZoneNull {
  optics::WindowCurves curves;  // one value per frame, in the list's order
  std::vector<double> contrast;
  optics::NullFit fit;  // its knife_mm the root of the line through the pixels' contrast
  // The sampling of the windows at pixel centres: the pixels' mean of the
  // theory less the annulus's, taken from the root to give the null of the
  // whole window.
  double sampling_mm = 0;
  double null_mm = 0;     // fit.knife_mm - sampling_mm
  double offset_mm = 0;   // T(h(i)) - Tbar(i)
  double reading_mm = 0;  // null_mm + offset_mm
  // Why the null was not found, when the frames tell (clipping); empty
  // when they only do not bracket it.
  std::string cause;
  double complement_rms = 0;  // how far its windows miss L + R = 1 (optics::ZoneNullFit)
};

struct PhotoReading {
  std::vector<photos::FrameEntry> frames;
  photos::FrameHeader header;
  optics::Disc disc;         // on the frames as shown (after their EXIF orientation)
  optics::Disc stored_disc;  // on the frames as stored, where the pixels are read
  bool disc_found = false;   // found on the frames rather than given
  analysis::Mirror mirror;   // the notebook's, or the rings as its zones
  double axis_deg = 0;       // the windows' axis and half-angle, as measured
  double window_deg = 15;
  std::vector<ZoneNull> zones;
  // What the reading noticed and made up for: a line each, for the user.
  std::vector<std::string> warnings;
  optics::Image first_frame;     // reduced, as shown; empty unless asked for
  double first_frame_scale = 1;  // frame pixels per preview pixel
};

// Reads the frame list and its frames for `mirror`. Throws
// photos::PhotoError with one message for whatever cannot be taken: the
// list, a frame (missing, cut short, not an image, another size, over 100
// megapixels), fewer than 3 frames, no disc found.
PhotoReading read_photographs(const analysis::Mirror& mirror, const std::string& frames_csv,
                              const PhotoOptions& options);

// The zones whose frames do not bracket their null, each on one line with
// the knife positions it would need; empty when every null was found.
std::vector<std::string> unbracketed_zones(const PhotoReading& reading, double mm_per_unit,
                                           const std::string& unit);

}  // namespace foucault::report

// The run of photographs read on the pool: headers first (sizes checked
// before any pixel), the disc on a few frames, then each frame decoded once
// into the window sums. A worker holds one frame's file and one row at a
// time, so the memory does not grow with the frames or their number.
#include "report/photo_reading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <numbers>
#include <thread>
#include <utility>

#include "notebook/notebook.h"
#include "optics/frame_geometry.h"
#include "parallel/pool.h"

namespace foucault::report {

namespace {

// Runs job(i) for i in 0 ... count - 1 on `threads` workers (0: the pool's);
// the error of the lowest i that failed is thrown again once every worker
// has stopped.
template <typename Job>
void on_every_core(std::size_t count, int threads, const Job& job) {
  parallel::parallel_for(count, job, threads > 0 ? static_cast<unsigned>(threads) : 0u);
}

// How the first frames' brightness may differ before it is taken for a
// change of exposure: the EXIF's own rounding of times and stops.
constexpr double kExposureTolerance = 0.01;

// How far the windows' sum may vary over the frames (RMS, as a part of
// it) before the light is taken to change: noise and a camera's curve leave
// it under 1 %.
constexpr double kLeastChangingLight = 0.03;

// Advice on knife positions is given up to this many times the run's own
// reach (or a millimetre, whichever is more).
constexpr double kPlausibleReaches = 5;
constexpr double kLeastPlausibleReachMm = 1;

// The memory the frames being decoded at once may take between them.
constexpr std::uint64_t kFramesMemory = std::uint64_t{2} << 30;

// The sample a JPEG frame is taken as clipped from (of 255): a saturated
// stretch decodes to its top.
constexpr double kJpegClipSample = 255;

// A pixel whose brightest value over the frames stays below this part of
// the windows' bright level is taken as lit by no frame.
constexpr double kUnlitFraction = 0.2;
// A window with less of its pixels lit than this is taken as unlit by the
// knife's run, not by the screen.
constexpr double kLeastLitShare = 0.2;

// The rim: the rays it must be seen on, how far from round it may look
// (pixels, or a part of the radius), and how blurred.
constexpr int kLeastRimRays = 40;
constexpr double kLeastRimShare = 0.75;
constexpr double kRimSpreadPx = 1.5;
constexpr double kRimSpreadFraction = 0.006;
constexpr double kBlurredRimPx = 3.5;
constexpr double kBlurredRimFraction = 0.01;

// The windows: how much longer than wide before their direction is taken,
// how far it may turn from the axis, and how far their centre may lie from
// the mirror's (pixels, or millimetres on the mirror).
constexpr double kLeastElongation = 1.8;
constexpr double kAxisToleranceDeg = 6;
constexpr double kScreenShiftPx = 0.5;
constexpr double kScreenShiftMm = 0.3;

// The bars between the windows: how near a zone's boundary (a part of the
// radius) a gap must lie to be its bar, how many are needed to scale the
// disc by, how far one may miss the scale the others give (pixels), and
// how far they must move the rim (pixels, or a part of the radius) before
// the disc is scaled by them.
constexpr double kBarMatchFraction = 0.05;
constexpr std::size_t kLeastBars = 2;
constexpr double kBarMissPx = 1.5;
constexpr double kBarMovedPx = 0.5;
constexpr double kBarMovedFraction = 0.003;

// A window part on a frame with more of its pixels than this clipped is
// not used on that frame; a part with fewer frames left is not used.
constexpr double kClippedNoted = 0.05;
constexpr std::size_t kLeastUnclippedFrames = 4;
// The frames a warning names before it counts the rest.
constexpr std::size_t kFramesNamed = 3;

std::string pixels_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::string base_name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The frame as stored and as shown, by its EXIF orientation: points,
// directions and images between the two.
struct FrameTurn {
  int orientation = 1;
  int stored_width = 0;
  int stored_height = 0;

  double ws() const { return stored_width; }
  double hs() const { return stored_height; }

  // A direction shown (x right, y down) as stored.
  void stored_direction(double dx, double dy, double& sx, double& sy) const {
    switch (orientation) {
      case 2:
        sx = -dx;
        sy = dy;
        return;
      case 3:
        sx = -dx;
        sy = -dy;
        return;
      case 4:
        sx = dx;
        sy = -dy;
        return;
      case 5:
        sx = dy;
        sy = dx;
        return;
      case 6:
        sx = dy;
        sy = -dx;
        return;
      case 7:
        sx = -dy;
        sy = -dx;
        return;
      case 8:
        sx = -dy;
        sy = dx;
        return;
      default:
        sx = dx;
        sy = dy;
        return;
    }
  }
  optics::Disc stored_disc(const optics::Disc& shown) const {
    const double x = shown.x_px;
    const double y = shown.y_px;
    optics::Disc d = shown;
    switch (orientation) {
      case 2:
        d.x_px = ws() - x;
        d.y_px = y;
        break;
      case 3:
        d.x_px = ws() - x;
        d.y_px = hs() - y;
        break;
      case 4:
        d.x_px = x;
        d.y_px = hs() - y;
        break;
      case 5:
        d.x_px = y;
        d.y_px = x;
        break;
      case 6:
        d.x_px = y;
        d.y_px = hs() - x;
        break;
      case 7:
        d.x_px = ws() - y;
        d.y_px = hs() - x;
        break;
      case 8:
        d.x_px = ws() - y;
        d.y_px = x;
        break;
      default:
        break;
    }
    return d;
  }
  optics::Disc displayed_disc(const optics::Disc& stored) const {
    const double x = stored.x_px;
    const double y = stored.y_px;
    optics::Disc d = stored;
    switch (orientation) {
      case 2:
        d.x_px = ws() - x;
        d.y_px = y;
        break;
      case 3:
        d.x_px = ws() - x;
        d.y_px = hs() - y;
        break;
      case 4:
        d.x_px = x;
        d.y_px = hs() - y;
        break;
      case 5:
        d.x_px = y;
        d.y_px = x;
        break;
      case 6:
        d.x_px = hs() - y;
        d.y_px = x;
        break;
      case 7:
        d.x_px = hs() - y;
        d.y_px = ws() - x;
        break;
      case 8:
        d.x_px = y;
        d.y_px = ws() - x;
        break;
      default:
        break;
    }
    return d;
  }
  // An angle anticlockwise from the horizontal, shown, as stored.
  double stored_axis_deg(double shown_deg) const {
    const double a = shown_deg * std::numbers::pi / 180;
    double sx = 0;
    double sy = 0;
    stored_direction(std::cos(a), -std::sin(a), sx, sy);
    return std::atan2(-sy, sx) * 180 / std::numbers::pi;
  }
  // And back.
  double displayed_angle_deg(double stored_deg) const {
    const double a = stored_deg * std::numbers::pi / 180;
    // The turns are quarter turns and mirrors, orthogonal: the map's
    // columns are the images of the two unit axes, its inverse their rows.
    double ex = 0, ey = 0, fx = 0, fy = 0;
    stored_direction(1, 0, ex, ey);
    stored_direction(0, 1, fx, fy);
    // stored = M shown, M orthogonal: shown = M^T stored.
    const double sx = std::cos(a);
    const double sy = -std::sin(a);
    const double dx = ex * sx + ey * sy;
    const double dy = fx * sx + fy * sy;
    return std::atan2(-dy, dx) * 180 / std::numbers::pi;
  }
  // The preview, stored, as shown.
  optics::Image displayed(const optics::Image& stored) const {
    optics::Image out;
    const bool swap = orientation >= 5;
    out.width = swap ? stored.height : stored.width;
    out.height = swap ? stored.width : stored.height;
    out.value.assign(stored.value.size(), 0.0);
    const FrameTurn small{orientation, stored.width, stored.height};
    for (int r = 0; r < out.height; ++r) {
      for (int c = 0; c < out.width; ++c) {
        const optics::Disc at = small.stored_disc({c + 0.5, r + 0.5, 1});
        const int sc = std::clamp(static_cast<int>(std::floor(at.x_px)), 0, stored.width - 1);
        const int sr = std::clamp(static_cast<int>(std::floor(at.y_px)), 0, stored.height - 1);
        out.value[static_cast<std::size_t>(r) * static_cast<std::size_t>(out.width) +
                  static_cast<std::size_t>(c)] = stored.at(sc, sr);
      }
    }
    return out;
  }
};

std::string knife_text(double mm, double mm_per_unit) {
  char text[32];
  std::snprintf(text, sizeof text, mm_per_unit == 1 ? "%.2f" : "%.4f", mm / mm_per_unit);
  return text;
}

}  // namespace

PhotoReading read_photographs(const analysis::Mirror& mirror, const std::string& frames_csv,
                              const PhotoOptions& options) {
  PhotoReading result;
  result.frames = photos::read_frame_list(frames_csv);
  const std::size_t n = result.frames.size();
  if (n < 3) {
    throw photos::PhotoError(frames_csv + ": " + std::to_string(n) +
                             " frames; at least 3 are needed to fit a null");
  }

  // Every header before any pixel: a frame of another size or too large
  // stops the run before it has cost anything.
  std::vector<photos::FrameHeader> headers(n);
  on_every_core(n, options.threads, [&](std::size_t i) {
    headers[i] = photos::read_frame_header(result.frames[i].path);
  });
  result.header = headers.front();
  for (std::size_t i = 1; i < n; ++i) {
    if (headers[i].width != result.header.width || headers[i].height != result.header.height) {
      throw photos::PhotoError(
          result.frames[i].path + ": " + std::to_string(headers[i].width) + " x " +
          std::to_string(headers[i].height) + " pixels, but " + result.frames[0].path + " has " +
          std::to_string(result.header.width) + " x " + std::to_string(result.header.height) +
          ": every frame must be the same size");
    }
  }
  const int width = result.header.width;
  const int height = result.header.height;

  // As many frames at once as the memory allows: each worker holds one
  // frame's file and what its decoder keeps of the frame.
  std::uint64_t per_frame = 0;
  for (const photos::FrameHeader& h : headers) {
    per_frame = std::max(per_frame, h.file_bytes + h.held_bytes);
  }
  int workers = options.threads > 0 ? options.threads : static_cast<int>(parallel::allowed_cores());
  if (per_frame > 0) {
    workers = static_cast<int>(std::clamp<std::uint64_t>(kFramesMemory / per_frame, 1,
                                                         static_cast<std::uint64_t>(workers)));
  }

  // The light each frame was given, from its EXIF: an automatic exposure
  // changes it from frame to frame, and every window with it.
  std::vector<double> exposure_scale(n + 1, 1.0);
  {
    std::vector<double> light;
    for (const photos::FrameHeader& h : headers) {
      if (!h.exif.exposure_s) break;
      const double f = h.exif.f_number.value_or(1);
      light.push_back(*h.exif.exposure_s * h.exif.iso.value_or(100) / (f * f));
    }
    if (light.size() == n) {
      const auto [low, high] = std::minmax_element(light.begin(), light.end());
      if (*high > *low * (1 + kExposureTolerance)) {
        for (std::size_t i = 0; i < n; ++i) exposure_scale[i] = light.front() / light[i];
        const bool automatic = std::any_of(headers.begin(), headers.end(), [](const auto& h) {
          return h.exif.exposure_mode && *h.exif.exposure_mode == 0;
        });
        result.warnings.push_back(
            std::string("the frames' exposures differ") +
            (automatic ? " (their EXIF says the exposure was automatic)" : "") + ", by " +
            pixels_text(*high / *low) +
            " times from least to most; each frame's brightness is divided by its own "
            "exposure (time x ISO / f-number squared). A fixed exposure, or --flat, is surer");
      }
    }
  }
  const auto check_rows = [&](const std::string& path, int row) {
    if (row < 0 || row >= height) throw photos::PhotoError(path + ": a damaged image");
  };

  // The mirror read: the notebook's zones, or N rings of equal width.
  result.mirror = mirror;
  result.axis_deg = options.axis_deg;
  result.window_deg = options.window_deg;
  const double semi_mm = mirror.diameter_mm / 2;
  if (options.rings > 0) {
    result.mirror.zones_mm.clear();
    result.mirror.effective_radii_mm.clear();
    double inner = 0;
    for (int j = 1; j <= options.rings; ++j) {
      const double outer = semi_mm * j / options.rings;
      result.mirror.zones_mm.push_back(outer);
      result.mirror.effective_radii_mm.push_back(optics::window_radius_mm(inner, outer));
      inner = outer;
    }
    result.mirror.effective_radius = analysis::EffectiveRadius::listed;
  }

  // The frames as the camera means them to be shown: --disc, --axis-deg
  // and what is reported are in that frame; the pixels are read as stored.
  const int orientation = result.header.exif.orientation;
  for (std::size_t i = 1; i < n; ++i) {
    if (headers[i].exif.orientation != orientation) {
      throw photos::PhotoError(result.frames[i].path +
                               ": turned otherwise than the first frame (its EXIF orientation " +
                               std::to_string(headers[i].exif.orientation) + ", not " +
                               std::to_string(orientation) + "); take every frame alike");
    }
  }
  const FrameTurn turn{orientation, width, height};
  const double stored_axis_deg = turn.stored_axis_deg(options.axis_deg);

  // The brightest value of each pixel over frames spread over the knife
  // positions: each window is fully lit at one end of the run or the
  // other.
  std::vector<std::size_t> by_knife(n);
  for (std::size_t i = 0; i < n; ++i) by_knife[i] = i;
  std::stable_sort(by_knife.begin(), by_knife.end(), [&](std::size_t a, std::size_t b) {
    return result.frames[a].knife_mm < result.frames[b].knife_mm;
  });
  std::vector<std::size_t> sample;
  const std::size_t take = std::min<std::size_t>(n, kDiscFrames);
  for (std::size_t j = 0; j < take; ++j) {
    const std::size_t at = take == 1 ? 0 : j * (n - 1) / (take - 1);
    if (sample.empty() || sample.back() != by_knife[at]) sample.push_back(by_knife[at]);
  }
  const int reduce =
      result.header.format == photos::FrameFormat::jpeg && width >= kReducedDiscWidth ? 4 : 1;
  optics::Image brightest;
  brightest.width = (width + reduce - 1) / reduce;
  brightest.height = (height + reduce - 1) / reduce;
  const std::size_t reduced_pixels =
      static_cast<std::size_t>(brightest.width) * static_cast<std::size_t>(brightest.height);
  brightest.value.assign(reduced_pixels, 0.0);
  // A lock for each row: the workers merge their frames into it row by row.
  std::vector<std::mutex> rows(static_cast<std::size_t>(brightest.height));
  on_every_core(sample.size(), workers, [&](std::size_t j) {
    const std::string& path = result.frames[sample[j]].path;
    const double scale = exposure_scale[sample[j]];
    photos::decode_frame_file(
        path, options.gamma,
        [&](int row, const float* luminance) {
          if (row < 0 || row >= brightest.height) {
            throw photos::PhotoError(path + ": a damaged image");
          }
          std::lock_guard<std::mutex> lock(rows[static_cast<std::size_t>(row)]);
          const std::size_t start =
              static_cast<std::size_t>(row) * static_cast<std::size_t>(brightest.width);
          double* out = brightest.value.data() + start;
          for (int c = 0; c < brightest.width; ++c) {
            out[c] = std::max(out[c], static_cast<double>(luminance[c]) * scale);
          }
        },
        reduce);
  });

  if (options.disc) {
    result.disc = *options.disc;
    result.stored_disc = turn.stored_disc(*options.disc);
  } else {
    std::optional<optics::Disc> found = optics::find_disc(brightest, reduce > 1 ? 0.5 : 0.25);
    if (!found) {
      throw photos::PhotoError(frames_csv +
                               ": no mirror found on the frames (too few lit pixels); "
                               "give it with --disc X,Y,R");
    }
    // What the frames show of the rim must agree with the circle fitted.
    const optics::RimSeen rim = optics::rim_seen(brightest, *found);
    const std::string seen = " (the disc found: x " + pixels_text(found->x_px * reduce) + ", y " +
                             pixels_text(found->y_px * reduce) + ", R " +
                             pixels_text(found->radius_px * reduce) + " px)";
    // Through a screen the rim is lit on the windows' share of the rays,
    // without one all round; a dark arc shows as fewer.
    const double expected_rays =
        options.rings > 0 || options.window_deg >= 90 ? 1440 : 1440 * 4 * options.window_deg / 360;
    if (rim.rays >= kLeastRimRays && rim.rays < kLeastRimShare * expected_rays) {
      throw photos::PhotoError(
          frames_csv + ": the mirror's rim is lit on only " +
          std::to_string(static_cast<int>(std::lround(100.0 * rim.rays / expected_rays))) +
          " % of the rays its windows would show, so part of it stays dark on every frame" + seen +
          " (a turned-down edge, a dark arc, or a tester whose shadow stays on the rim); "
          "give the disc with --disc X,Y,R");
    }
    if (rim.rays < kLeastRimRays) {
      throw photos::PhotoError(frames_csv +
                               ": the mirror's rim is lit on too few of the frames' rays to be "
                               "sure of the disc" +
                               seen + "; give it with --disc X,Y,R");
    }
    if (rim.spread_px * reduce >
        std::max(kRimSpreadPx, kRimSpreadFraction * rim.radius_px * reduce)) {
      throw photos::PhotoError(
          frames_csv + ": the mirror's rim is not round on the frames: lit out to " +
          pixels_text((rim.radius_px + rim.spread_px / 2) * reduce) + " px from the centre " +
          "on one side but only about " +
          pixels_text((rim.radius_px - rim.spread_px / 2) * reduce) + " px near " +
          pixels_text(turn.displayed_angle_deg(rim.low_sector_deg)) +
          " degrees (a turned-down edge, a dark arc, or a tester whose shadow stays on the "
          "rim)" +
          seen + "; give the disc with --disc X,Y,R");
    }
    // A frame searched reduced shows its rim a reduced pixel wide at best;
    // on a large disc a few pixels of blur move it by nothing that counts.
    if (rim.width_px * reduce >
        std::max({kBlurredRimPx, kBlurredRimFraction * rim.radius_px * reduce, 2.0 * reduce})) {
      throw photos::PhotoError(frames_csv + ": the mirror's rim is blurred over " +
                               pixels_text(rim.width_px * reduce) +
                               " px on the frames, too much to place it to a pixel" + seen +
                               "; focus the camera on the mirror, or give the disc with --disc "
                               "X,Y,R");
    }
    // A pixel of the reduced frame covers reduce x reduce of the frame's.
    found->x_px *= reduce;
    found->y_px *= reduce;
    found->radius_px *= reduce;
    result.stored_disc = *found;
    result.disc = turn.displayed_disc(*found);
    result.disc_found = true;
  }
  if (result.stored_disc.radius_px <= 0) {
    throw photos::PhotoError(frames_csv + ": no mirror found on the frames");
  }

  // The windows the frames show, against the axis and the centre assumed.
  if (options.rings == 0) {
    optics::Disc reduced = result.stored_disc;
    reduced.x_px /= reduce;
    reduced.y_px /= reduce;
    reduced.radius_px /= reduce;
    // The bars between the windows sit at the zones' boundaries, which
    // a bevel or a dark rim does not move: the disc found from the lit
    // windows must put them where the notebook's zones say.
    if (result.disc_found) {
      const std::vector<double> gaps =
          optics::window_gaps_seen(brightest, reduced, stored_axis_deg, options.window_deg);
      double seen_expected = 0;
      double expected_squares = 0;
      std::vector<std::pair<double, double>> pairs;  // seen, expected (px of the frame)
      for (const double g : gaps) {
        const double seen_px = g * reduce;
        const double fraction = seen_px / result.stored_disc.radius_px;
        for (std::size_t z = 0; z + 1 < result.mirror.zones_mm.size(); ++z) {
          const double boundary = result.mirror.zones_mm[z] / semi_mm;
          if (boundary * semi_mm <= mirror.hole_mm / 2) continue;
          if (std::abs(fraction - boundary) > kBarMatchFraction) continue;
          const double expected_px = boundary * result.stored_disc.radius_px;
          pairs.emplace_back(seen_px, expected_px);
          seen_expected += seen_px * expected_px;
          expected_squares += expected_px * expected_px;
          break;
        }
      }
      if (pairs.size() >= kLeastBars) {
        const double scale = seen_expected / expected_squares;
        double misses = 0;
        for (const auto& [seen_px, expected_px] : pairs) {
          misses = std::max(misses, std::abs(seen_px - scale * expected_px));
        }
        const double moved_px = std::abs(scale - 1) * result.stored_disc.radius_px;
        const std::string bars = std::to_string(pairs.size()) + " bars between the windows";
        if (misses > kBarMissPx * reduce) {
          throw photos::PhotoError(
              frames_csv + ": the " + bars + " do not sit in proportion to the notebook's zone " +
              "boundaries on the disc found (one misses by " + pixels_text(misses) + " px) (x " +
              pixels_text(result.disc.x_px) + ", y " + pixels_text(result.disc.y_px) + ", R " +
              pixels_text(result.disc.radius_px) +
              " px); check the notebook's zones against the screen, or give the disc with --disc "
              "X,Y,R");
        }
        if (moved_px >
            std::max(kBarMovedPx * reduce, kBarMovedFraction * result.stored_disc.radius_px)) {
          const double lit_mm = semi_mm / scale;
          if (scale < 1) {
            throw photos::PhotoError(
                frames_csv + ": the " + bars + " lie at " + pixels_text(100 * scale) +
                " % of the radii the notebook's zones give them on the disc found (x " +
                pixels_text(result.disc.x_px) + ", y " + pixels_text(result.disc.y_px) + ", R " +
                pixels_text(result.disc.radius_px) +
                " px): the lit windows reach beyond the mirror's zones; check the notebook's "
                "zones and diameter, or give the disc with --disc X,Y,R");
          }
          // The disc scaled by the bars alone would read within the goal
          // but with standard errors that leave its scale out: refused.
          throw photos::PhotoError(
              frames_csv + ": the windows end " + pixels_text(semi_mm - lit_mm) +
              " mm inside the rim: the " + bars + " lie " + pixels_text(100 * (scale - 1)) +
              " % further out than the notebook's zone boundaries on the lit disc found (x " +
              pixels_text(result.disc.x_px) + ", y " + pixels_text(result.disc.y_px) + ", R " +
              pixels_text(result.disc.radius_px) +
              " px), as a bevel or an edge that returns no light leaves them; give the mirror's "
              "disc with --disc X,Y,R (R about " +
              pixels_text(result.disc.radius_px * scale) + " px)");
        }
      }
    }
    const optics::WindowsSeen windows =
        optics::windows_seen(brightest, reduced, options.window_deg);
    if (windows.elongation >= kLeastElongation) {
      double off = std::fmod(std::abs(windows.axis_deg - stored_axis_deg), 180.0);
      off = std::min(off, 180 - off);
      if (off > kAxisToleranceDeg) {
        const double shown = std::remainder(turn.displayed_angle_deg(windows.axis_deg), 180.0);
        throw photos::PhotoError(frames_csv + ": the windows lie along " + pixels_text(shown) +
                                 " degrees on the frames, not along the axis at " +
                                 pixels_text(options.axis_deg) + "; give --axis-deg " +
                                 pixels_text(shown));
      }
    }
    const std::string seen_disc = " (x " + pixels_text(result.disc.x_px) + ", y " +
                                  pixels_text(result.disc.y_px) + ", R " +
                                  pixels_text(result.disc.radius_px) + " px)";
    if (windows.found) {
      const double px_per_mm = result.stored_disc.radius_px / semi_mm;
      const double off_px = std::hypot(windows.centre_along_px, windows.centre_across_px) * reduce;
      if (off_px > std::max(kScreenShiftPx, kScreenShiftMm * px_per_mm)) {
        throw photos::PhotoError(
            frames_csv + ": the screen's windows meet " + pixels_text(off_px / px_per_mm) +
            " mm from the centre of the disc found on the frames" + seen_disc +
            ": a screen shifted on the mirror, or a disc found wrong (a turned-down edge or "
            "a dark arc of the rim); centre the screen, or give the disc with --disc X,Y,R");
      }
    }
  }

  optics::RegionLayout layout;
  for (double r : result.mirror.zones_mm) layout.outer_fraction.push_back(r / semi_mm);
  layout.axis_deg = stored_axis_deg;
  layout.window_deg = options.window_deg;
  layout.parts = kWindowParts;
  layout.hole_fraction = mirror.hole_mm / 2 / semi_mm;
  const std::size_t zones = result.mirror.zones_mm.size();
  for (std::size_t z = 0; z < zones; ++z) {
    if (result.mirror.zones_mm[z] <= mirror.hole_mm / 2) {
      throw photos::PhotoError(frames_csv + ": zone " + std::to_string(z + 1) +
                               " lies inside the mirror's central hole (hole " +
                               pixels_text(mirror.hole_mm) +
                               " mm across): it has nothing to read; leave it out of the "
                               "notebook's zones");
    }
  }
  // The pixels no frame lights, against the windows' bright level.
  {
    // The bright level from a sample of some 50 000 of the disc's pixels.
    std::vector<double> inside;
    const optics::Disc& d = result.stored_disc;
    const double radius = d.radius_px / reduce;
    const double cx = d.x_px / reduce;
    const double cy = d.y_px / reduce;
    const int step = std::max(1, static_cast<int>(std::sqrt(3.2 * radius * radius / 50'000)));
    for (int r = std::max(0, static_cast<int>(cy - radius));
         r < std::min(brightest.height, static_cast<int>(cy + radius) + 1); r += step) {
      for (int c = std::max(0, static_cast<int>(cx - radius));
           c < std::min(brightest.width, static_cast<int>(cx + radius) + 1); c += step) {
        const double dx = c + 0.5 - cx;
        const double dy = r + 0.5 - cy;
        if (dx * dx + dy * dy < radius * radius) inside.push_back(brightest.at(c, r));
      }
    }
    if (!inside.empty()) {
      const auto at = inside.begin() + static_cast<std::ptrdiff_t>(0.99 * (inside.size() - 1));
      std::nth_element(inside.begin(), at, inside.end());
      const double dark = kUnlitFraction * *at;
      layout.unlit.resize(brightest.value.size());
      for (std::size_t i = 0; i < brightest.value.size(); ++i) {
        layout.unlit[i] = brightest.value[i] < dark;
      }
      layout.unlit_width = brightest.width;
      layout.unlit_scale = reduce;
    }
  }
  const optics::RegionMap map = [&] {
    if (layout.unlit.empty()) {
      return optics::region_map(width, height, result.stored_disc, layout, options.threads);
    }
    // A window that no frame lights at all (its null far beyond the
    // knife's run) keeps its pixels: its zone is then named as one whose
    // null the frames do not bracket.
    optics::RegionMap lit =
        optics::region_map(width, height, result.stored_disc, layout, options.threads);
    const std::size_t labels = lit.pixels.size();
    const std::size_t per_zone = 2 * static_cast<std::size_t>(kWindowParts);
    std::vector<double> kept(2 * zones, 0);
    std::vector<double> all(2 * zones, 0);
    for (std::size_t l = 0; l < labels; ++l) {
      kept[2 * (l / per_zone) + l % 2] += static_cast<double>(lit.pixels[l]);
      all[2 * (l / per_zone) + l % 2] += static_cast<double>(lit.pixels[l] + lit.unlit_pixels[l]);
    }
    std::vector<char> dark(zones, 0);
    bool any = false;
    for (std::size_t z = 0; z < zones; ++z) {
      dark[z] = kept[2 * z] < kLeastLitShare * all[2 * z] ||
                kept[2 * z + 1] < kLeastLitShare * all[2 * z + 1];
      any = any || dark[z];
    }
    if (!any) return lit;
    optics::RegionLayout bare = layout;
    bare.unlit.clear();
    const optics::RegionMap whole =
        optics::region_map(width, height, result.stored_disc, bare, options.threads);
    for (int r = 0; r < height; ++r) {
      for (std::size_t i = whole.row_start[static_cast<std::size_t>(r)];
           i < whole.row_start[static_cast<std::size_t>(r) + 1]; ++i) {
        const optics::RegionMap::Run& run = whole.runs[i];
        if (!dark[static_cast<std::size_t>(run.label) / per_zone]) continue;
        for (int c = run.from; c < run.to; ++c) {
          layout.unlit[static_cast<std::size_t>(r / reduce) *
                           static_cast<std::size_t>(layout.unlit_width) +
                       static_cast<std::size_t>(c / reduce)] = 0;
        }
      }
    }
    return optics::region_map(width, height, result.stored_disc, layout, options.threads);
  }();
  const std::size_t parts = static_cast<std::size_t>(kWindowParts);
  const std::size_t regions = 2 * zones * parts;
  // The pixels of each zone's left and right windows, all parts together.
  std::vector<double> zone_pixels(2 * zones, 0);
  for (std::size_t l = 0; l < regions; ++l) {
    zone_pixels[2 * (l / (2 * parts)) + l % 2] += static_cast<double>(map.pixels[l]);
  }
  for (std::size_t z = 0; z < zones; ++z) {
    // A thin ring hidden on the frames is marked and left out of the dense
    // set; a zone of the notebook cannot be.
    if ((zone_pixels[2 * z] == 0 || zone_pixels[2 * z + 1] == 0) && options.rings == 0) {
      throw photos::PhotoError(frames_csv + ": zone " + std::to_string(z + 1) +
                               " has a window with no pixel on the frames; the disc is too "
                               "small or off the frame");
    }
  }

  // Every frame once, into its window sums; the flat frame (when given)
  // as one more.
  const bool flat = !options.flat_path.empty();
  std::vector<photos::FrameEntry> work = result.frames;
  if (flat) {
    const photos::FrameHeader h = photos::read_frame_header(options.flat_path);
    if (h.width != width || h.height != height) {
      throw photos::PhotoError(options.flat_path + ": " + std::to_string(h.width) + " x " +
                               std::to_string(h.height) + " pixels, but the frames have " +
                               std::to_string(width) + " x " + std::to_string(height));
    }
    work.push_back({options.flat_path, 0, 0});
    if (h.exif.exposure_s && headers.front().exif.exposure_s) {
      const double f = h.exif.f_number.value_or(1);
      const double f0 = headers.front().exif.f_number.value_or(1);
      exposure_scale[n] =
          (*headers.front().exif.exposure_s * headers.front().exif.iso.value_or(100) / (f0 * f0)) /
          (*h.exif.exposure_s * h.exif.iso.value_or(100) / (f * f));
    }
  }
  std::vector<double> sums(work.size() * regions, 0.0);
  // A JPEG clips a little below its top: its transform rings about 255.
  const float clip_level =
      result.header.format == photos::FrameFormat::jpeg
          ? static_cast<float>(std::pow(kJpegClipSample / 255.0, options.gamma))
          : 1.0f - 1e-6f;
  std::vector<double> clipped(work.size() * regions, 0.0);
  const int preview_step = std::max(1, (width + kPreviewWidth - 1) / kPreviewWidth);
  if (options.first_frame) {
    result.first_frame.width = (width + preview_step - 1) / preview_step;
    result.first_frame.height = (height + preview_step - 1) / preview_step;
    result.first_frame.value.assign(static_cast<std::size_t>(result.first_frame.width) *
                                        static_cast<std::size_t>(result.first_frame.height),
                                    0.0);
    result.first_frame_scale = preview_step;
  }
  on_every_core(work.size(), workers, [&](std::size_t i) {
    double* frame_sums = sums.data() + i * regions;
    const std::string& path = work[i].path;
    const bool preview = options.first_frame && i == 0;
    photos::decode_frame_file(path, options.gamma, [&](int row, const float* luminance) {
      check_rows(path, row);
      optics::add_row(map, row, luminance, frame_sums, clip_level, clipped.data() + i * regions);
      if (preview) {
        // Box averages of step x step pixels.
        double* out = result.first_frame.value.data() +
                      static_cast<std::size_t>(row / preview_step) *
                          static_cast<std::size_t>(result.first_frame.width);
        const double share = 1.0 / (preview_step * preview_step);
        for (int c = 0; c < width; ++c) out[c / preview_step] += luminance[c] * share;
      }
    });
    if (exposure_scale[i] != 1.0) {
      for (std::size_t l = 0; l < regions; ++l) frame_sums[l] *= exposure_scale[i];
    }
  });
  if (options.first_frame && orientation != 1)
    result.first_frame = turn.displayed(result.first_frame);

  const std::vector<double> offsets = optics::window_offsets_mm(result.mirror);
  const std::vector<double> annulus_means = optics::window_theory_means_mm(result.mirror);
  const std::vector<double> pixel_means = optics::pixel_theory_means_mm(
      result.mirror, map, result.stored_disc, stored_axis_deg, options.threads);
  std::vector<double> knife(n);
  for (std::size_t i = 0; i < n; ++i) knife[i] = result.frames[i].knife_mm;
  result.zones.resize(zones);
  for (std::size_t z = 0; z < zones; ++z) {
    ZoneNull& zone = result.zones[z];
    zone.curves.left.assign(n, 0);
    zone.curves.right.assign(n, 0);
    if (zone_pixels[2 * z] == 0 || zone_pixels[2 * z + 1] == 0) {
      zone.cause = "no pixel of its windows is seen on the frames (hidden, or off the frame)";
      continue;
    }
    // The frames on which a part's windows are clipped: left out of its
    // gains, and of the zone's null.
    optics::ZoneParts measured;
    measured.clipped.assign(n, 0);
    bool parts_lost = false;
    for (std::size_t p = 0; p < parts; ++p) {
      const std::size_t left = 2 * (z * parts + p);
      const double nl = static_cast<double>(map.pixels[left]);
      const double nr = static_cast<double>(map.pixels[left + 1]);
      // A part with no pixel on one side (a tiny disc) is left out.
      if (nl == 0 || nr == 0) continue;
      std::vector<int> good;
      std::vector<char> bad(n, 0);
      for (std::size_t i = 0; i < n; ++i) {
        bad[i] = clipped[i * regions + left] > kClippedNoted * nl ||
                 clipped[i * regions + left + 1] > kClippedNoted * nr;
        if (!bad[i]) good.push_back(static_cast<int>(i));
      }
      if (good.size() < kLeastUnclippedFrames) {
        parts_lost = true;
        continue;
      }
      for (std::size_t i = 0; i < n; ++i) measured.clipped[i] = measured.clipped[i] || bad[i];
      measured.usable.push_back(good.size() == n ? std::vector<int>{} : std::move(good));
      optics::WindowCurves curves;
      for (std::size_t i = 0; i < n; ++i) {
        curves.left.push_back(sums[i * regions + left] / nl);
        curves.right.push_back(sums[i * regions + left + 1] / nr);
        zone.curves.left[i] += sums[i * regions + left] / zone_pixels[2 * z];
        zone.curves.right[i] += sums[i * regions + left + 1] / zone_pixels[2 * z + 1];
      }
      measured.curves.push_back(std::move(curves));
      measured.left_pixels.push_back(nl);
      measured.right_pixels.push_back(nr);
      if (flat) {
        measured.flat_left.push_back(sums[n * regions + left] / nl);
        measured.flat_right.push_back(sums[n * regions + left + 1] / nr);
      }
    }
    if (measured.curves.empty() && options.rings > 0) {
      zone.cause = "its windows are clipped at the top of the camera's range on nearly every frame";
      continue;
    }
    if (measured.curves.empty()) {
      throw photos::PhotoError(frames_csv + ": zone " + std::to_string(z + 1) +
                               " cannot be read: its windows are clipped at the top of the "
                               "camera's range on all but " +
                               std::to_string(kLeastUnclippedFrames - 1) +
                               " frames or fewer; shorten the exposure so that no window is "
                               "white");
    }
    {
      std::string left_out;
      std::size_t count = 0;
      for (std::size_t i = 0; i < n; ++i) {
        if (!measured.clipped[i]) continue;
        if (++count <= kFramesNamed) {
          left_out += (left_out.empty() ? "" : ", ") + base_name(result.frames[i].path);
        }
      }
      if (count > kFramesNamed) {
        left_out += " and " + std::to_string(count - kFramesNamed) + " more frames";
      }
      if (!left_out.empty() || parts_lost) {
        result.warnings.push_back(
            "zone " + std::to_string(z + 1) + ": pixels clipped at the top of the camera's range" +
            (parts_lost ? " on nearly every frame in part of its windows, which is left out" : "") +
            (left_out.empty()
                 ? ""
                 : (parts_lost ? "; and on " : " on ") + left_out + ", left out of its null"));
      }
    }
    optics::ZoneNullFit null = optics::zone_null(knife, measured);
    zone.fit = std::move(null.fit);
    zone.contrast = std::move(null.contrast);
    zone.complement_rms = null.complement_rms;
    const std::vector<char>& zone_clipped = measured.clipped;
    if (!zone.fit.found &&
        std::find(zone_clipped.begin(), zone_clipped.end(), 1) != zone_clipped.end()) {
      zone.cause =
          "its windows are clipped at the top of the camera's range on the frames near "
          "its null, which are left out; shorten the exposure so that no window is white";
    }
    zone.offset_mm = offsets[z];
    zone.sampling_mm = pixel_means[z] - annulus_means[z];
    zone.null_mm = zone.fit.knife_mm - zone.sampling_mm;
    zone.reading_mm = zone.null_mm + zone.offset_mm;
  }
  // The complement rule holds when only the knife changes the light; when
  // the windows' sum changes from frame to frame, the gains cannot be fitted.
  if (!flat) {
    double worst = 0;
    for (const ZoneNull& zone : result.zones) worst = std::max(worst, zone.complement_rms);
    if (worst > kLeastChangingLight) {
      throw photos::PhotoError(
          frames_csv +
          ": the light changes from frame to frame: each zone's two windows "
          "together vary by " +
          std::to_string(static_cast<int>(std::lround(100 * worst))) +
          " % where the knife alone would leave them steady (an automatic exposure the frames' "
          "EXIF does not give, a knife cutting off the middle of the slit, or a source off the "
          "axis); take the frames at a fixed exposure, or give a frame with the knife "
          "withdrawn with --flat");
    }
  }
  return result;
}

std::vector<std::string> unbracketed_zones(const PhotoReading& reading, double mm_per_unit,
                                           const std::string& unit) {
  std::vector<std::string> lines;
  for (std::size_t z = 0; z < reading.zones.size(); ++z) {
    const optics::NullFit& fit = reading.zones[z].fit;
    if (fit.found) continue;
    if (!reading.zones[z].cause.empty()) {
      lines.push_back("zone " + std::to_string(z + 1) + ": " + reading.zones[z].cause);
      continue;
    }
    std::string line = "zone " + std::to_string(z + 1) +
                       ": its null is not bracketed by 3 frames "
                       "or more with |C| <= 0.5";
    // Advice on the knife only where it is plausible: within a few times
    // the run's own reach, else the frames do not show the null at all.
    double low = 1e300;
    double high = -1e300;
    for (const photos::FrameEntry& f : reading.frames) {
      low = std::min(low, f.knife_mm);
      high = std::max(high, f.knife_mm);
    }
    const double reach = std::max(high - low, kLeastPlausibleReachMm);
    const bool plausible = fit.needed_from_mm && fit.needed_to_mm &&
                           *fit.needed_to_mm - *fit.needed_from_mm <= kPlausibleReaches * reach;
    if (fit.needed_from_mm && fit.needed_to_mm && !plausible) {
      line = "zone " + std::to_string(z + 1) +
             ": the frames do not show its null (its contrast barely changes over the knife's "
             "run); check the screen's axis (--axis-deg), the disc (--disc) and the knife readings";
    } else if (fit.needed_from_mm && fit.needed_to_mm) {
      line += "; take frames with the knife from " + knife_text(*fit.needed_from_mm, mm_per_unit) +
              " to " + knife_text(*fit.needed_to_mm, mm_per_unit) + " " + unit +
              " in steps small enough to give 3 or more near the null";
    } else {
      line += "; take frames with the knife on both sides of its null";
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace foucault::report

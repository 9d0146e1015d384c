// The run of photographs read on every core: headers first (sizes checked
// before any pixel), the disc on a few frames, then each frame decoded once
// into the window sums. A worker holds one frame's file and one row at a
// time, so the memory does not grow with the frames or their number.
#include "report/photo_reading.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

#include "notebook/notebook.h"

namespace foucault::report {

namespace {

// Runs job(i) for i in 0 ... count - 1 on `threads` workers; the error of
// the lowest i that failed is thrown again once every worker has stopped.
template <typename Job>
void on_every_core(std::size_t count, int threads, const Job& job) {
  std::size_t workers = threads > 0 ? static_cast<std::size_t>(threads)
                                    : std::max(1u, std::thread::hardware_concurrency());
  workers = std::min(workers, count);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex guard;
  std::size_t failed_at = count;
  std::exception_ptr failure;
  const auto work = [&] {
    for (;;) {
      const std::size_t i = next.fetch_add(1);
      if (i >= count || failed.load()) return;
      try {
        job(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(guard);
        if (i < failed_at) {
          failed_at = i;
          failure = std::current_exception();
        }
        failed.store(true);
      }
    }
  };
  std::vector<std::thread> pool;
  for (std::size_t w = 1; w < workers; ++w) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

// Rows of the brightest image, each guarded by one of a few locks: the
// workers merge their frames into it band by band.
constexpr int kBands = 64;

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
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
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
    result.mirror.obstruction_mm = 0;
  }

  if (options.disc) {
    result.disc = *options.disc;
  } else {
    // The brightest value of each pixel over frames spread over the knife
    // positions.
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
    optics::Image brightest;
    brightest.width = width;
    brightest.height = height;
    brightest.value.assign(pixels, 0.0);
    std::vector<std::mutex> bands(kBands);
    on_every_core(sample.size(), options.threads, [&](std::size_t j) {
      const std::string& path = result.frames[sample[j]].path;
      photos::decode_frame_file(path, options.gamma, [&](int row, const float* luminance) {
        check_rows(path, row);
        std::lock_guard<std::mutex> lock(bands[static_cast<std::size_t>(row % kBands)]);
        double* out = brightest.value.data() +
                      static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
        for (int c = 0; c < width; ++c)
          out[c] = std::max(out[c], static_cast<double>(luminance[c]));
      });
    });
    const std::optional<optics::Disc> found = optics::find_disc(brightest);
    if (!found) {
      throw photos::PhotoError(frames_csv +
                               ": no mirror found on the frames (too few lit pixels); "
                               "give it with --disc X,Y,R");
    }
    result.disc = *found;
    result.disc_found = true;
  }

  optics::RegionLayout layout;
  for (double r : result.mirror.zones_mm) layout.outer_fraction.push_back(r / semi_mm);
  layout.axis_deg = options.axis_deg;
  layout.window_deg = options.window_deg;
  const optics::RegionMap map = optics::region_map(width, height, result.disc, layout);
  const std::size_t zones = result.mirror.zones_mm.size();
  const std::size_t regions = 2 * zones;
  for (std::size_t z = 0; z < zones; ++z) {
    if (map.pixels[2 * z] == 0 || map.pixels[2 * z + 1] == 0) {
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
  }
  std::vector<double> sums(work.size() * regions, 0.0);
  const int preview_step = std::max(1, (width + kPreviewWidth - 1) / kPreviewWidth);
  if (options.first_frame) {
    result.first_frame.width = (width + preview_step - 1) / preview_step;
    result.first_frame.height = (height + preview_step - 1) / preview_step;
    result.first_frame.value.assign(static_cast<std::size_t>(result.first_frame.width) *
                                        static_cast<std::size_t>(result.first_frame.height),
                                    0.0);
    result.first_frame_scale = preview_step;
  }
  on_every_core(work.size(), options.threads, [&](std::size_t i) {
    double* frame_sums = sums.data() + i * regions;
    const std::string& path = work[i].path;
    const bool preview = options.first_frame && i == 0;
    photos::decode_frame_file(path, options.gamma, [&](int row, const float* luminance) {
      check_rows(path, row);
      optics::add_row(map, row, luminance, frame_sums);
      if (preview) {
        // Box averages of step x step pixels.
        double* out = result.first_frame.value.data() +
                      static_cast<std::size_t>(row / preview_step) *
                          static_cast<std::size_t>(result.first_frame.width);
        const double share = 1.0 / (preview_step * preview_step);
        for (int c = 0; c < width; ++c) out[c / preview_step] += luminance[c] * share;
      }
    });
  });

  const std::vector<double> offsets = optics::window_offsets_mm(result.mirror);
  std::vector<double> knife(n);
  for (std::size_t i = 0; i < n; ++i) knife[i] = result.frames[i].knife_mm;
  result.zones.resize(zones);
  for (std::size_t z = 0; z < zones; ++z) {
    ZoneNull& zone = result.zones[z];
    const double left_pixels = static_cast<double>(map.pixels[2 * z]);
    const double right_pixels = static_cast<double>(map.pixels[2 * z + 1]);
    for (std::size_t i = 0; i < n; ++i) {
      zone.curves.left.push_back(sums[i * regions + 2 * z] / left_pixels);
      zone.curves.right.push_back(sums[i * regions + 2 * z + 1] / right_pixels);
    }
    if (flat) {
      const double flat_left = sums[n * regions + 2 * z] / left_pixels;
      const double flat_right = sums[n * regions + 2 * z + 1] / right_pixels;
      zone.contrast =
          optics::contrast(zone.curves, optics::Normalisation::flat, flat_left, flat_right);
    } else {
      zone.contrast = optics::contrast(zone.curves, optics::Normalisation::complement);
    }
    zone.fit = optics::fit_null(knife, zone.contrast);
    zone.offset_mm = offsets[z];
    zone.reading_mm = zone.fit.knife_mm + zone.offset_mm;
  }
  return result;
}

std::vector<std::string> unbracketed_zones(const PhotoReading& reading, double mm_per_unit,
                                           const std::string& unit) {
  std::vector<std::string> lines;
  for (std::size_t z = 0; z < reading.zones.size(); ++z) {
    const optics::NullFit& fit = reading.zones[z].fit;
    if (fit.found) continue;
    std::string line = "zone " + std::to_string(z + 1) +
                       ": its null is not bracketed by 3 frames "
                       "or more with |C| <= 0.5";
    if (fit.needed_from_mm && fit.needed_to_mm) {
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

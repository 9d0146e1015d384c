// The run of photographs read on the pool: headers first (sizes checked
// before any pixel), the disc on a few frames, then each frame decoded once
// into the window sums. A worker holds one frame's file and one row at a
// time, so the memory does not grow with the frames or their number.
#include "report/photo_reading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "notebook/notebook.h"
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
    const int reduce =
        result.header.format == photos::FrameFormat::jpeg && width >= kReducedDiscWidth ? 4 : 1;
    optics::Image brightest;
    brightest.width = (width + reduce - 1) / reduce;
    brightest.height = (height + reduce - 1) / reduce;
    brightest.value.assign(
        static_cast<std::size_t>(brightest.width) * static_cast<std::size_t>(brightest.height),
        0.0);
    // A lock for each row: the workers merge their frames into it row by row.
    std::vector<std::mutex> rows(static_cast<std::size_t>(brightest.height));
    on_every_core(sample.size(), options.threads, [&](std::size_t j) {
      const std::string& path = result.frames[sample[j]].path;
      photos::decode_frame_file(
          path, options.gamma,
          [&](int row, const float* luminance) {
            if (row < 0 || row >= brightest.height) {
              throw photos::PhotoError(path + ": a damaged image");
            }
            std::lock_guard<std::mutex> lock(rows[static_cast<std::size_t>(row)]);
            double* out = brightest.value.data() +
                          static_cast<std::size_t>(row) * static_cast<std::size_t>(brightest.width);
            for (int c = 0; c < brightest.width; ++c) {
              out[c] = std::max(out[c], static_cast<double>(luminance[c]));
            }
          },
          reduce);
    });
    std::optional<optics::Disc> found = optics::find_disc(brightest, reduce > 1 ? 0.5 : 0.25);
    if (found) {
      // A pixel of the reduced frame covers reduce x reduce of the frame's.
      found->x_px *= reduce;
      found->y_px *= reduce;
      found->radius_px *= reduce;
    }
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
  layout.parts = kWindowParts;
  const optics::RegionMap map =
      optics::region_map(width, height, result.disc, layout, options.threads);
  const std::size_t zones = result.mirror.zones_mm.size();
  const std::size_t parts = static_cast<std::size_t>(kWindowParts);
  const std::size_t regions = 2 * zones * parts;
  // The pixels of each zone's left and right windows, all parts together.
  std::vector<double> zone_pixels(2 * zones, 0);
  for (std::size_t l = 0; l < regions; ++l) {
    zone_pixels[2 * (l / (2 * parts)) + l % 2] += static_cast<double>(map.pixels[l]);
  }
  for (std::size_t z = 0; z < zones; ++z) {
    if (zone_pixels[2 * z] == 0 || zone_pixels[2 * z + 1] == 0) {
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
  const std::vector<double> annulus_means = optics::window_theory_means_mm(result.mirror);
  const std::vector<double> pixel_means = optics::pixel_theory_means_mm(
      result.mirror, map, result.disc, options.axis_deg, options.threads);
  std::vector<double> knife(n);
  for (std::size_t i = 0; i < n; ++i) knife[i] = result.frames[i].knife_mm;
  result.zones.resize(zones);
  for (std::size_t z = 0; z < zones; ++z) {
    ZoneNull& zone = result.zones[z];
    zone.curves.left.assign(n, 0);
    zone.curves.right.assign(n, 0);
    std::vector<optics::WindowCurves> part_curves;
    std::vector<double> left_pixels;
    std::vector<double> right_pixels;
    std::vector<std::size_t> firsts;  // each part's left label
    for (std::size_t p = 0; p < parts; ++p) {
      const std::size_t left = 2 * (z * parts + p);
      const double nl = static_cast<double>(map.pixels[left]);
      const double nr = static_cast<double>(map.pixels[left + 1]);
      // A part with no pixel on one side (a tiny disc) is left out.
      if (nl == 0 || nr == 0) continue;
      optics::WindowCurves curves;
      for (std::size_t i = 0; i < n; ++i) {
        curves.left.push_back(sums[i * regions + left] / nl);
        curves.right.push_back(sums[i * regions + left + 1] / nr);
        zone.curves.left[i] += sums[i * regions + left] / zone_pixels[2 * z];
        zone.curves.right[i] += sums[i * regions + left + 1] / zone_pixels[2 * z + 1];
      }
      part_curves.push_back(std::move(curves));
      left_pixels.push_back(nl);
      right_pixels.push_back(nr);
      firsts.push_back(left);
    }
    // The gains' variance enters the null through C at the null, where
    // dC / d ln(a / b) = 1/2 per part, weighted by the part's pixels.
    double gain_variance_c = 0;
    double model_c = 0;  // the parts' misses of the complement rule, taken as one
    const auto measure = [&](const std::vector<int>& use) {
      std::vector<optics::Gains> gains;
      gain_variance_c = 0;
      model_c = 0;
      for (std::size_t p = 0; p < part_curves.size(); ++p) {
        const std::size_t left = firsts[p];
        gains.push_back(flat ? optics::window_gains(part_curves[p], optics::Normalisation::flat,
                                                    sums[n * regions + left] / left_pixels[p],
                                                    sums[n * regions + left + 1] / right_pixels[p])
                             : optics::window_gains(part_curves[p],
                                                    optics::Normalisation::complement, 1, 1, use));
        const double share =
            (left_pixels[p] / zone_pixels[2 * z] + right_pixels[p] / zone_pixels[2 * z + 1]) / 2;
        gain_variance_c += share * share / 4 * gains.back().log_ratio_variance;
        model_c += share * gains.back().complement_rms / 2;
      }
      zone.contrast = optics::pooled_contrast(part_curves, gains, left_pixels, right_pixels);
      zone.fit = optics::fit_null(knife, zone.contrast);
    };
    measure({});
    if (zone.fit.found && !flat) {
      // The gains again from the frames as far from the null on one side as
      // on the other, so that what the model leaves out (a camera's curve,
      // the noise clipped at black) weighs alike on both sides of it.
      const auto [low, high] = std::minmax_element(knife.begin(), knife.end());
      const double reach = std::min(zone.fit.knife_mm - *low, *high - zone.fit.knife_mm);
      std::vector<int> even;
      for (std::size_t i = 0; i < n; ++i) {
        if (std::abs(knife[i] - zone.fit.knife_mm) <= reach) even.push_back(static_cast<int>(i));
      }
      if (even.size() >= 4 && even.size() < n) {
        measure(even);
        if (!zone.fit.found) measure({});
      }
    }
    if (zone.fit.found) {
      const double gain_sd_mm = std::sqrt(gain_variance_c) / std::abs(zone.fit.slope);
      const double model_sd_mm = model_c / std::abs(zone.fit.slope);
      zone.fit.sd_mm = std::sqrt(zone.fit.sd_mm * zone.fit.sd_mm + gain_sd_mm * gain_sd_mm +
                                 model_sd_mm * model_sd_mm);
    }
    zone.offset_mm = offsets[z];
    zone.sampling_mm = pixel_means[z] - annulus_means[z];
    zone.null_mm = zone.fit.knife_mm - zone.sampling_mm;
    zone.reading_mm = zone.null_mm + zone.offset_mm;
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

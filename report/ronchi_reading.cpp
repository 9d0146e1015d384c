// The Ronchi photographs read: each decoded once into linear luminance (one
// thread a photograph), the disc found on their brightest values, the band
// edges found on each, and the two fits.
#include "report/ronchi_reading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <numbers>
#include <stdexcept>

#include "parallel/pool.h"
#include "photos/frame_decoder.h"

namespace foucault::report {

namespace {

// A photograph decoded whole, linear luminance as float.
struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<float> value;
};

Decoded decode(const std::string& path, double gamma) {
  const photos::FrameHeader header = photos::read_frame_header(path);
  Decoded out;
  out.width = header.width;
  out.height = header.height;
  out.value.assign(static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.height),
                   0.0f);
  photos::decode_frame_file(path, gamma, [&](int row, const float* luminance) {
    if (row < 0 || row >= out.height) throw photos::PhotoError(path + ": a damaged image");
    std::copy(luminance, luminance + out.width,
              out.value.begin() + static_cast<std::ptrdiff_t>(row) * out.width);
  });
  return out;
}

// The photograph reduced by `by` in each direction, each pixel the mean of
// its block.
optics::Image reduced(const Decoded& image, int by) {
  optics::Image out;
  out.width = (image.width + by - 1) / by;
  out.height = (image.height + by - 1) / by;
  out.value.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0.0);
  std::vector<int> count(out.value.size(), 0);
  for (int r = 0; r < image.height; ++r) {
    const float* row = image.value.data() + static_cast<std::size_t>(r) * image.width;
    const std::size_t base = static_cast<std::size_t>(r / by) * static_cast<std::size_t>(out.width);
    for (int c = 0; c < image.width; ++c) {
      out.value[base + static_cast<std::size_t>(c / by)] += row[c];
      ++count[base + static_cast<std::size_t>(c / by)];
    }
  }
  for (std::size_t i = 0; i < out.value.size(); ++i) {
    if (count[i] > 0) out.value[i] /= count[i];
  }
  return out;
}

std::string number_text(double value, const char* format) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// How far apart two grating directions are, modulo 180 degrees.
double directions_apart(double a_deg, double b_deg) {
  const double d = std::fmod(std::abs(a_deg - b_deg), 180.0);
  return std::min(d, 180 - d);
}

}  // namespace

RonchiReading read_ronchi_photographs(const analysis::Mirror& mirror, const std::string& frames_csv,
                                      const RonchiOptions& options) {
  RonchiReading result;
  const std::vector<photos::RonchiFrameEntry> entries = photos::read_ronchi_frame_list(frames_csv);
  if (entries.empty()) throw photos::PhotoError(frames_csv + ": no photograph is listed");
  const std::size_t n = entries.size();

  // The mirror read: the notebook's zones, or N rings of equal width.
  result.mirror = mirror;
  if (options.rings > 0) {
    result.mirror.zones_mm.clear();
    result.mirror.effective_radii_mm.clear();
    for (int j = 1; j <= options.rings; ++j) {
      result.mirror.zones_mm.push_back(mirror.diameter_mm / 2 * j / options.rings);
    }
    if (result.mirror.effective_radius == analysis::EffectiveRadius::listed) {
      result.mirror.effective_radius = analysis::EffectiveRadius::mean;
    }
  }
  result.setup.lines_per_mm = options.lines_per_mm;
  result.setup.surface = options.surface;
  result.setup.split_zones = options.rings == 0;

  // Every header first: a photograph of another size or too large stops
  // the run before it has cost anything.
  std::vector<photos::FrameHeader> headers;
  for (const auto& entry : entries) headers.push_back(photos::read_frame_header(entry.path));
  for (std::size_t i = 1; i < n; ++i) {
    if (headers[i].width != headers[0].width || headers[i].height != headers[0].height) {
      throw photos::PhotoError(entries[i].path + ": " + std::to_string(headers[i].width) + " x " +
                               std::to_string(headers[i].height) + " pixels, but " +
                               entries[0].path + " has " + std::to_string(headers[0].width) +
                               " x " + std::to_string(headers[0].height) +
                               ": every photograph must be the same size");
    }
  }
  const double total_pixels = static_cast<double>(n) * headers[0].width * headers[0].height;
  const bool keep = total_pixels <= kRonchiKeptPixels;
  // Runs job(i) on the photographs, at most kRonchiMostAtOnce of them at a
  // time on the companion's pool (each holds a whole decoded photograph);
  // the lowest failure is thrown again once all stopped.
  const auto each_photograph = [&](const auto& job) {
    parallel::parallel_for(
        n, [&](std::size_t i) { job(i); }, static_cast<unsigned>(kRonchiMostAtOnce));
  };

  // The disc: given, or found on the brightest value of each pixel over the
  // photographs (the bands of one leave dark gaps on the rim that the
  // others fill). The photographs are kept for the edges when they are few
  // enough, else decoded again.
  std::vector<Decoded> decoded(n);
  optics::Disc disc;
  if (options.disc) {
    disc = *options.disc;
  } else {
    const int by = headers[0].width >= kRonchiReducedWidth ? 4 : 1;
    optics::Image brightest;
    std::mutex merge;
    each_photograph([&](std::size_t i) {
      Decoded whole = decode(entries[i].path, options.gamma);
      const optics::Image small = reduced(whole, by);
      {
        std::lock_guard<std::mutex> lock(merge);
        if (brightest.value.empty()) {
          brightest = small;
        } else {
          for (std::size_t p = 0; p < small.value.size(); ++p) {
            brightest.value[p] = std::max(brightest.value[p], small.value[p]);
          }
        }
      }
      if (keep) decoded[i] = std::move(whole);
    });
    const std::optional<optics::Disc> found = optics::find_disc(brightest, by > 1 ? 0.5 : 0.25);
    if (!found) {
      throw photos::PhotoError(entries[0].path +
                               ": no mirror found on the photograph; give it with --disc X,Y,R");
    }
    disc = {found->x_px * by, found->y_px * by, found->radius_px * by};
    result.disc_found = true;
  }

  // The edges of each photograph.
  result.photos.resize(n);
  each_photograph([&](std::size_t i) {
    if (decoded[i].value.empty()) decoded[i] = decode(entries[i].path, options.gamma);
    RonchiPhoto& photo = result.photos[i];
    photo.entry = entries[i];
    photo.width = decoded[i].width;
    photo.height = decoded[i].height;
    photo.disc = disc;
    photo.axis_deg = entries[i].axis_deg.value_or(options.axis_deg);
    optics::EdgeSearch search;
    search.axis_deg = photo.axis_deg;
    const optics::LuminanceView view{decoded[i].width, decoded[i].height, decoded[i].value.data()};
    photo.edges = optics::find_band_edges(view, disc, mirror.diameter_mm / 2, search);
    if (options.previews) {
      const int by = std::max(1, (photo.width + kRonchiPreviewWidth - 1) / kRonchiPreviewWidth);
      photo.preview = reduced(decoded[i], by);
      photo.preview_scale = by;
    }
    decoded[i] = Decoded{};
  });

  // Too few bands to read: fewer than two edges on most scan lines.
  for (const RonchiPhoto& photo : result.photos) {
    std::map<int, int> per_line;
    for (const optics::BandEdge& edge : photo.edges) ++per_line[edge.line];
    std::vector<int> counts;
    for (const auto& [line, count] : per_line) counts.push_back(count);
    std::sort(counts.begin(), counts.end());
    const int typical = counts.empty() ? 0 : counts[counts.size() / 2];
    if (counts.size() < 8 || typical < 3) {
      throw photos::PhotoError(
          photo.entry.path + ": " + std::to_string(typical) +
          " band edges across the disc on a typical row, and at least 3 are needed: move the "
          "grating farther from the centre of curvature (some 4 bands across the mirror read "
          "best), or check the photograph's focus and exposure");
    }
  }

  std::vector<optics::RonchiFrame> frames;
  for (const RonchiPhoto& photo : result.photos) {
    frames.push_back({photo.edges, photo.entry.offset_mm, photo.axis_deg, photo.entry.path});
  }
  try {
    result.conic_fit =
        optics::fit_ronchi(result.mirror, frames, result.setup, optics::RonchiUnknowns::conic);
    result.readings_fit =
        optics::fit_ronchi(result.mirror, frames, result.setup, optics::RonchiUnknowns::readings);
  } catch (const std::invalid_argument& error) {
    throw photos::PhotoError(error.what());
  }

  // A photograph whose bands the surface cannot follow.
  const double mm_per_px = mirror.diameter_mm / 2 / disc.radius_px;
  for (std::size_t i = 0; i < n; ++i) {
    const optics::FrameFit& fit = result.readings_fit.frames[i];
    const RonchiPhoto& photo = result.photos[i];
    int dropped = 0;
    for (char used : fit.used) dropped += used ? 0 : 1;
    const double dropped_part =
        photo.edges.empty() ? 1 : static_cast<double>(dropped) / photo.edges.size();
    if (fit.bands < 3 || fit.edges_used < 12) {
      throw photos::PhotoError(
          photo.entry.path + ": " + std::to_string(fit.bands) +
          " band edges across the disc, and at least 3 are needed to fit the surface: move "
          "the grating farther from the centre of curvature");
    }
    if (dropped_part > 0.3 || fit.phase_rms > kMostPhaseResidual) {
      throw photos::PhotoError(
          photo.entry.path + ": the bands fit no surface of revolution: " +
          number_text(100 * dropped_part, "%.0f") + " % of their edges lie off every band " +
          "of the best surface, the rest " + number_text(fit.residual_rms_mm / mm_per_px, "%.2f") +
          " pixels from it; check the grating's direction (--axis-deg), the disc (--disc) and " +
          "that the photograph is of this mirror");
    }
  }

  // The readings in the micrometer's own zero.
  double zero = 0;
  for (std::size_t i = 0; i < n; ++i) {
    zero += entries[i].offset_mm - result.readings_fit.frames[i].offset_mm;
  }
  zero /= static_cast<double>(n);
  for (std::size_t z = 0; z < result.readings_fit.readings_mm.size(); ++z) {
    result.readings_mm.push_back(result.readings_fit.readings_mm[z] + zero);
    result.readings_sd_mm.push_back(result.readings_fit.readings_sd_mm[z]);
  }

  // Two grating directions: a conic each, and the astigmatism from the
  // offsets' shift between them.
  // The photographs grouped by direction, within 10 degrees of a group's
  // first.
  std::vector<std::pair<double, std::vector<int>>> by_direction;
  for (std::size_t i = 0; i < n; ++i) {
    const double axis = result.photos[i].axis_deg;
    auto group = std::find_if(by_direction.begin(), by_direction.end(),
                              [&](const auto& g) { return directions_apart(g.first, axis) <= 10; });
    if (group == by_direction.end()) {
      by_direction.push_back({axis, {}});
      group = by_direction.end() - 1;
    }
    group->second.push_back(static_cast<int>(i));
  }
  if (by_direction.size() == 2) {
    const auto first = by_direction.begin();
    const auto second = std::next(first);
    const double apart = directions_apart(second->first, first->first);
    if (apart >= 80 && apart <= 100) {
      for (const auto& [key, members] : by_direction) {
        std::vector<optics::RonchiFrame> group;
        for (int i : members) group.push_back(frames[static_cast<std::size_t>(i)]);
        const optics::RonchiFit fit =
            optics::fit_ronchi(result.mirror, group, result.setup, optics::RonchiUnknowns::conic);
        result.meridians.push_back({key, members, fit.conic, fit.conic_sd});
      }
      // delta = mean over the second group of (typed - fitted) less the
      // first's, its variance a' C a with C the offsets' covariance.
      std::vector<double> weight(n, 0.0);
      double s1 = 0, s2 = 0;
      for (int i : first->second) {
        const auto at = static_cast<std::size_t>(i);
        s1 += (entries[at].offset_mm - result.readings_fit.frames[at].offset_mm) /
              static_cast<double>(first->second.size());
        weight[at] = 1.0 / static_cast<double>(first->second.size());
      }
      for (int i : second->second) {
        const auto at = static_cast<std::size_t>(i);
        s2 += (entries[at].offset_mm - result.readings_fit.frames[at].offset_mm) /
              static_cast<double>(second->second.size());
        weight[at] = -1.0 / static_cast<double>(second->second.size());
      }
      double variance = 0;
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
          variance += weight[i] * result.readings_fit.offset_covariance[i * n + j] * weight[j];
        }
      }
      RonchiAstigmatism astig;
      astig.delta_mm = s2 - s1;
      astig.delta_sd_mm = std::sqrt(std::max(0.0, variance));
      const double k = mirror.tester == analysis::Tester::fixed ? 0.5 : 1.0;
      const double r = mirror.radius_of_curvature_mm;
      const double per_mm =
          mirror.diameter_mm * mirror.diameter_mm * k / (4 * r * r) / (mirror.wavelength_nm * 1e-6);
      astig.pv_waves = std::abs(astig.delta_mm) * per_mm;
      astig.pv_sd_waves = astig.delta_sd_mm * per_mm;
      astig.rms_waves = astig.pv_waves / (2 * std::sqrt(6.0));
      result.astigmatism = astig;
    }
  }
  return result;
}

}  // namespace foucault::report

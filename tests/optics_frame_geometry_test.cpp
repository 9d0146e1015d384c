// The plain functions the photograph reader is made of, on images and
// curves drawn here: the rim and the windows seen, the zone's null and its
// error budget, and the EXIF tags.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "optics/frame_geometry.h"
#include "optics/photometry.h"
#include "photos/exif.h"
#include "tests/support/frame_bytes.h"

namespace foucault::optics {
namespace {

// An image lit where `lit(x, y)` (mm-free pixel offsets from the centre,
// y up) says, sampled at pixel centres.
template <typename Lit>
Image drawn(int width, int height, double cx, double cy, const Lit& lit) {
  Image image;
  image.width = width;
  image.height = height;
  image.value.resize(static_cast<std::size_t>(width * height));
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      image.value[static_cast<std::size_t>(r * width + c)] = lit(c + 0.5 - cx, cy - (r + 0.5));
    }
  }
  return image;
}

// A box blur of `reach` pixels each way, rows then columns.
Image blurred(const Image& in, int reach) {
  Image out = in;
  for (int pass = 0; pass < 2; ++pass) {
    const Image from = out;
    for (int r = 0; r < in.height; ++r) {
      for (int c = 0; c < in.width; ++c) {
        double sum = 0;
        for (int k = -reach; k <= reach; ++k) {
          const int cc = std::clamp(pass == 0 ? c + k : c, 0, in.width - 1);
          const int rr = std::clamp(pass == 1 ? r + k : r, 0, in.height - 1);
          sum += from.at(cc, rr);
        }
        out.value[static_cast<std::size_t>(r * in.width + c)] = sum / (2 * reach + 1);
      }
    }
  }
  return out;
}

bool in_window(double x, double y, double axis_deg, double window_deg) {
  const double a = axis_deg * std::numbers::pi / 180;
  const double u = x * std::cos(a) + y * std::sin(a);
  const double v = -x * std::sin(a) + y * std::cos(a);
  return std::abs(v) <= std::tan(window_deg * std::numbers::pi / 180) * std::abs(u);
}

TEST(WindowGapsSeen, FindsTheBarsMiddlesOnEitherAxisAndNoneWithoutBars) {
  struct Case {
    double axis_deg;
    std::vector<double> bars_px;  // the bars' middles, 3 px wide
    double lit_to_px;             // where the windows end
  };
  const std::vector<Case> cases = {
      {0, {40.3, 67.5, 87.8, 105.2, 121.5}, 135},
      {0, {40.3, 67.5, 87.8, 105.2, 121.5}, 132.3},  // a bevel moves none of them
      {90, {50.5, 90.25}, 135},
      {30, {}, 135},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.axis_deg);
    const Image image = drawn(320, 320, 160.4, 159.7, [&](double x, double y) {
      const double rho = std::hypot(x, y);
      if (rho > k.lit_to_px || !in_window(x, y, k.axis_deg, 15)) return 0.0;
      for (const double bar : k.bars_px) {
        if (std::abs(rho - bar) < 1.5) return 0.0;
      }
      return 0.8;
    });
    const std::vector<double> gaps =
        window_gaps_seen(image, Disc{160.4, 159.7, k.lit_to_px}, k.axis_deg, 15);
    ASSERT_EQ(gaps.size(), k.bars_px.size());
    for (std::size_t j = 0; j < gaps.size(); ++j) EXPECT_NEAR(gaps[j], k.bars_px[j], 0.15);
  }
}

TEST(RimSeen, FindsTheRimAllRoundAndWhereItIsDarkOrBlurred) {
  const Disc disc{200.5, 150.25, 120};
  const auto round = [&](double x, double y) { return std::hypot(x, y) < 120 ? 1.0 : 0.0; };
  // The right side's rim dark from 0.93 of the radius, as a turned edge.
  const auto turned = [&](double x, double y) {
    return std::hypot(x, y) < (x > 0 ? 0.93 * 120 : 120) ? 1.0 : 0.0;
  };
  const struct {
    const char* name;
    Image image;
    double spread_at_least;
    double spread_at_most;
    double width_at_most;
    double width_at_least;
  } cases[] = {
      {"a sharp disc", drawn(400, 300, disc.x_px, disc.y_px, round), 0, 0.5, 1.5, 0},
      {"a turned edge", drawn(400, 300, disc.x_px, disc.y_px, turned), 0.06 * 120, 1e9, 1.5, 0},
      {"a blurred disc", blurred(drawn(400, 300, disc.x_px, disc.y_px, round), 4), 0, 0.5, 1e9, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RimSeen rim = rim_seen(c.image, disc);
    EXPECT_GT(rim.rays, 1000);
    EXPECT_GE(rim.spread_px, c.spread_at_least);
    EXPECT_LE(rim.spread_px, c.spread_at_most);
    EXPECT_LE(rim.width_px, c.width_at_most);
    EXPECT_GE(rim.width_px, c.width_at_least);
  }
  // The sharp disc's rim at its radius, to a fraction of a pixel.
  EXPECT_NEAR(rim_seen(cases[0].image, disc).radius_px, 120, 0.3);
  // The turned edge's low side is on the right (within a quarter turn of 0).
  const double low = rim_seen(cases[1].image, disc).low_sector_deg;
  EXPECT_TRUE(low < 90 || low > 270) << low;
}

TEST(WindowsSeen, GivesTheScreensAxisAndCentre) {
  const Disc disc{200, 150, 120};
  const struct {
    const char* name;
    double axis_deg;
    double shift_px;  // the screen's centre along its axis from the disc's
    double expected_axis_deg;
  } cases[] = {
      {"a horizontal screen", 0, 0, 0},
      {"a vertical screen", 90, 0, 90},
      {"a screen at 30 degrees", 30, 0, 30},
      {"a screen shifted 4 px along its axis", 0, 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double a = c.axis_deg * std::numbers::pi / 180;
    const Image image = drawn(400, 300, disc.x_px, disc.y_px, [&](double x, double y) {
      const double sx = x - c.shift_px * std::cos(a);
      const double sy = y - c.shift_px * std::sin(a);
      return std::hypot(x, y) < 120 && in_window(sx, sy, c.axis_deg, 15) ? 1.0 : 0.0;
    });
    const WindowsSeen seen = windows_seen(image, disc, 15);
    EXPECT_GT(seen.elongation, 3);
    const double turn = std::remainder(seen.axis_deg - c.expected_axis_deg, 180.0);
    EXPECT_NEAR(turn, 0, 1);
    ASSERT_TRUE(seen.found);
    EXPECT_NEAR(seen.centre_along_px, c.shift_px, 0.5);
    EXPECT_NEAR(seen.centre_across_px, 0, 0.5);
  }
  // Without a screen the disc has no direction.
  const Image bare = drawn(400, 300, 200, 150,
                           [](double x, double y) { return std::hypot(x, y) < 120 ? 1.0 : 0.0; });
  EXPECT_LT(windows_seen(bare, disc, 15).elongation, 1.1);
  EXPECT_FALSE(windows_seen(bare, disc, 15).found);
}

// A zone of two parts whose windows shade linearly through the null at
// d0, each on its own gains, as frames a knife step apart give them.
ZoneParts linear_zone(double d0, double gain_left, double gain_right, std::vector<double>& knife) {
  knife.clear();
  for (double d = -1; d <= 1 + 1e-9; d += 0.05) knife.push_back(d);
  ZoneParts zone;
  for (int p = 0; p < 2; ++p) {
    WindowCurves curves;
    for (double d : knife) {
      const double left = std::clamp(0.5 + 2.0 * (d - d0), 0.0, 1.0);
      curves.left.push_back(gain_left * (1 + 0.1 * p) * left);
      curves.right.push_back(gain_right * (1 - left));
    }
    zone.curves.push_back(curves);
    zone.left_pixels.push_back(100 + 50 * p);
    zone.right_pixels.push_back(100 + 50 * p);
    zone.usable.push_back({});
  }
  zone.clipped.assign(knife.size(), 0);
  return zone;
}

TEST(ZoneNull, FindsTheNullWhateverTheGainsAndFramesLeftOut) {
  const struct {
    const char* name;
    double d0;
    double gain_left;
    double gain_right;
    bool clip_far_frames;
    bool flat;
  } cases[] = {
      {"equal gains", 0.123, 1, 1, false, false},
      {"vignetting, one window 30 % darker", -0.2, 0.7, 1, false, false},
      {"the frames far from the null clipped and left out", 0.31, 0.9, 1, true, false},
      {"a flat frame's gains", 0.05, 0.6, 1.2, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> knife;
    ZoneParts zone = linear_zone(c.d0, c.gain_left, c.gain_right, knife);
    if (c.clip_far_frames) {
      for (std::size_t i = 0; i < knife.size(); ++i) {
        zone.clipped[i] = std::abs(knife[i] - c.d0) > 0.5;
      }
    }
    if (c.flat) {
      for (int p = 0; p < 2; ++p) {
        zone.flat_left.push_back(c.gain_left * (1 + 0.1 * p));
        zone.flat_right.push_back(c.gain_right);
      }
    }
    const ZoneNullFit null = zone_null(knife, zone);
    ASSERT_TRUE(null.fit.found);
    EXPECT_NEAR(null.fit.knife_mm, c.d0, 1e-6);
    // Without noise the budget is the line's and the rule's misses, none.
    EXPECT_LT(null.fit.sd_mm, 1e-6);
    for (int i : null.fit.used) EXPECT_FALSE(zone.clipped[static_cast<std::size_t>(i)]);
  }
}

TEST(ZoneNull, ItsBudgetCoversTheNoise) {
  // Noise of 1 % on every window: over many draws the nulls scatter as the
  // standard error says, within a quarter.
  std::vector<double> knife;
  double squares = 0;
  double variance = 0;
  const int draws = 200;
  std::uint64_t state = 12345;
  const auto noise = [&] {
    // A sum of uniforms, near normal, of standard deviation 0.01.
    double s = 0;
    for (int k = 0; k < 12; ++k) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      s += static_cast<double>(state >> 11) / 9007199254740992.0;
    }
    return 0.01 * (s - 6);
  };
  for (int draw = 0; draw < draws; ++draw) {
    ZoneParts zone = linear_zone(0.1, 0.8, 1, knife);
    for (WindowCurves& curves : zone.curves) {
      for (double& v : curves.left) v += noise();
      for (double& v : curves.right) v += noise();
    }
    const ZoneNullFit null = zone_null(knife, zone);
    ASSERT_TRUE(null.fit.found);
    squares += (null.fit.knife_mm - 0.1) * (null.fit.knife_mm - 0.1);
    variance += null.fit.sd_mm * null.fit.sd_mm;
  }
  const double scatter = std::sqrt(squares / draws);
  const double stated = std::sqrt(variance / draws);
  EXPECT_GT(stated, 0.75 * scatter);
  EXPECT_LT(stated, 2.5 * scatter);
}

TEST(ExifTags, ReadsOrientationAndExposureAndNothingFromABadBlock) {
  const std::string good = testing::exif_block(6, 1.0 / 125);
  const struct {
    const char* name;
    std::string block;
    int orientation;
    bool exposure;
  } cases[] = {
      {"orientation 6 and an exposure", good, 6, true},
      {"orientation alone", testing::exif_block(3), 3, false},
      {"cut short inside its first entry", good.substr(0, 16), 1, false},
      {"not TIFF", "JUNKJUNKJUNK", 1, false},
      {"an offset beyond the block", good.substr(0, 8) + std::string("\xff\xff", 2), 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const photos::ExifTags tags = photos::exif_tags(c.block);
    EXPECT_EQ(tags.orientation, c.orientation);
    EXPECT_EQ(tags.exposure_s.has_value(), c.exposure);
    if (c.exposure) {
      EXPECT_NEAR(*tags.exposure_s, 0.008, 1e-9);
      EXPECT_NEAR(*tags.f_number, 8, 1e-12);
      EXPECT_NEAR(*tags.iso, 100, 1e-12);
      EXPECT_EQ(tags.exposure_mode, 0);
    }
  }
}

}  // namespace
}  // namespace foucault::optics

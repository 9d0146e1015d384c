// The tester images against the optics of the knife edge and the grating: a
// sphere's even grey and straight bands, the knife-edge rule on a paraboloid,
// the bulge of its Ronchi bands, and every zone null at its own reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/surface.h"
#include "optics/tester_image.h"

namespace foucault::optics {
namespace {

using analysis::Mirror;
using analysis::SurfaceModel;
using analysis::Tester;

Mirror mirror_200_f6(double conic, Tester tester = Tester::moving) {
  Mirror mirror;
  mirror.diameter_mm = 200;
  mirror.radius_of_curvature_mm = 2400;
  mirror.conic = conic;
  mirror.tester = tester;
  mirror.zones_mm = {44, 66, 84, 100};
  return mirror;
}

analysis::Analysis reduced(const Mirror& mirror, std::vector<double> readings,
                           analysis::Reference reference = analysis::Reference::rms) {
  analysis::Options options;
  options.monte_carlo_draws = 0;
  options.reference = reference;
  return analysis::analyse(mirror, {analysis::ReadingSet{"2026-12-20", {}, "", readings}}, options);
}

TesterSetup setup_at(double knife_mm, TesterPattern pattern = TesterPattern::foucault) {
  TesterSetup setup;
  setup.pattern = pattern;
  setup.knife_mm = knife_mm;
  setup.framing = square_framing(512);
  return setup;
}

// The mean grey level of the pixels left and right of the vertical diameter
// whose centres lie between two radii (mm on the mirror).
struct Halves {
  double left = 0;
  double right = 0;
};

Halves ring_means(const Image& image, const Framing& frame, double semi_mm, double inner_mm,
                  double outer_mm) {
  const std::vector<std::uint8_t> grey = grey_levels(image);
  const double px_per_mm = frame.radius_px / semi_mm;
  double sums[2] = {0, 0};
  int counts[2] = {0, 0};
  for (int row = 0; row < image.height; ++row) {
    for (int column = 0; column < image.width; ++column) {
      const double x = column + 0.5 - frame.centre_x_px;
      const double y = row + 0.5 - frame.centre_y_px;
      const double rho_mm = std::hypot(x, y) / px_per_mm;
      if (rho_mm < inner_mm || rho_mm > outer_mm || x == 0) continue;
      const int side = x > 0 ? 1 : 0;
      sums[side] += grey[static_cast<std::size_t>(row * image.width + column)];
      ++counts[side];
    }
  }
  EXPECT_GT(counts[0], 0);
  EXPECT_GT(counts[1], 0);
  return {sums[0] / counts[0], sums[1] / counts[1]};
}

TEST(TesterImage, ASphereReadAsASphereIsAnEvenGreyAtItsNull) {
  // Readings equal to the theory (zero on a sphere), or a sphere read from
  // another zero under the smooth model, which carries a constant reading
  // error between the zones and beyond them as it is.
  const Mirror sphere = mirror_200_f6(0);
  const analysis::Analysis exact = reduced(sphere, {0, 0, 0, 0});
  const analysis::Analysis shifted = reduced(sphere, {0.3, 0.3, 0.3, 0.3});
  const analysis::Surface steps = analysis::make_surface(sphere, exact, SurfaceModel::steps);
  const analysis::Surface smooth = analysis::make_surface(sphere, shifted, SurfaceModel::smooth);
  struct Case {
    const char* name;
    const analysis::Surface* surface;
    double knife_mm;
    KnifeSide side;
    double even_within_mm;
  };
  for (const Case& c : {Case{"target", nullptr, 0, KnifeSide::right, 100},
                        Case{"steps", &steps, 0, KnifeSide::left, 100},
                        Case{"smooth, another zero", &smooth, 0.3, KnifeSide::right, 100}}) {
    SCOPED_TRACE(c.name);
    TesterSetup setup = setup_at(c.knife_mm);
    setup.side = c.side;
    const Image image = tester_image(sphere, c.surface, setup);
    const std::vector<std::uint8_t> grey = grey_levels(image);
    int lit = 0;
    for (int row = 0; row < image.height; ++row) {
      for (int column = 0; column < image.width; ++column) {
        const double x = column + 0.5 - setup.framing.centre_x_px;
        const double y = row + 0.5 - setup.framing.centre_y_px;
        const int level = grey[static_cast<std::size_t>(row * image.width + column)];
        if (std::hypot(x, y) <= setup.framing.radius_px * c.even_within_mm / 100 - 0.5) {
          ASSERT_NEAR(level, 128, 1) << "at " << column << ", " << row;
          ++lit;
        } else if (std::hypot(x, y) > setup.framing.radius_px + 0.5) {
          ASSERT_EQ(level, 0) << "at " << column << ", " << row;
        }
      }
    }
    EXPECT_GT(lit, 140000);  // pi 235.5^2 0.92^2
  }
}

TEST(TesterImage, KnifeAtAZonesTheoryNullsItsRingAndShadesTheOthersAsTheKnifeEdgeRuleSays) {
  // A ring whose centre of curvature lies beyond the knife (the knife
  // inside it) darkens on the knife's side; one nearer the mirror brightens
  // there. On a paraboloid the outer rings' centres lie farther away.
  for (Tester tester : {Tester::moving, Tester::fixed}) {
    const Mirror paraboloid = mirror_200_f6(-1, tester);
    const std::vector<double> h = analysis::effective_radii(paraboloid);
    const double t1 = analysis::theoretical_reading(paraboloid, h[0]);
    for (KnifeSide side : {KnifeSide::right, KnifeSide::left}) {
      for (std::size_t zone : {1u, 2u}) {
        SCOPED_TRACE(testing::Message()
                     << (tester == Tester::moving ? "moving" : "fixed")
                     << (side == KnifeSide::right ? ", right" : ", left") << ", zone " << zone + 1);
        TesterSetup setup = setup_at(analysis::theoretical_reading(paraboloid, h[zone]) - t1);
        setup.side = side;
        const Image image = tester_image(paraboloid, nullptr, setup);
        const auto knife_side = [side](const Halves& m) {
          return side == KnifeSide::right ? m.right : m.left;
        };
        const auto far_side = [side](const Halves& m) {
          return side == KnifeSide::right ? m.left : m.right;
        };
        const Halves null = ring_means(image, setup.framing, 100, h[zone] - 0.5, h[zone] + 0.5);
        EXPECT_NEAR(null.left, null.right, 1);
        const Halves inside = ring_means(image, setup.framing, 100, h[zone] - 12, h[zone] - 8);
        EXPECT_GT(knife_side(inside), far_side(inside) + 20);
        const Halves outside = ring_means(image, setup.framing, 100, h[zone] + 8, h[zone] + 12);
        EXPECT_LT(knife_side(outside), far_side(outside) - 20);
      }
    }
  }
}

// The grey level crossings of the middle grey along the row nearest the
// horizontal diameter, within the disc.
int transitions_on_diameter(const Image& image, const Framing& frame) {
  const std::vector<std::uint8_t> grey = grey_levels(image);
  const int row = static_cast<int>(frame.centre_y_px);
  int count = 0;
  int previous = -1;
  for (int column = 0; column < image.width; ++column) {
    if (std::abs(column + 0.5 - frame.centre_x_px) > frame.radius_px - 1) continue;
    const int bright = grey[static_cast<std::size_t>(row * image.width + column)] >= 128;
    if (previous >= 0 && bright != previous) ++count;
    previous = bright;
  }
  return count;
}

TEST(TesterImage, ASphereShowsStraightBandsAsManyAsItsDistanceFromTheNullGives) {
  // 2k |X - d| D / (p R) periods across the diameter, two crossings each.
  const double p = 25.4 / 100;
  for (Tester tester : {Tester::moving, Tester::fixed}) {
    const Mirror sphere = mirror_200_f6(0, tester);
    const double k = tester == Tester::fixed ? 0.5 : 1;
    for (double knife_mm : {-6.0, -2.5, 3.1, 9.0}) {
      SCOPED_TRACE(testing::Message() << "k " << k << ", d " << knife_mm);
      const TesterSetup setup = setup_at(knife_mm, TesterPattern::ronchi);
      const Image image = tester_image(sphere, nullptr, setup);
      const double periods = 2 * k * std::abs(knife_mm) * 200 / (p * 2400);
      EXPECT_NEAR(transitions_on_diameter(image, setup.framing), 2 * periods, 1);
      // Straight: every row crosses at the same columns as the diameter.
      const std::vector<std::uint8_t> grey = grey_levels(image);
      const int middle = static_cast<int>(setup.framing.centre_y_px);
      for (int column = 200; column < 312; ++column) {
        EXPECT_EQ(grey[static_cast<std::size_t>((middle - 150) * image.width + column)],
                  grey[static_cast<std::size_t>(middle * image.width + column)]);
      }
    }
  }
}

// Where, right of the vertical diameter, the n-th crossing of the middle grey
// lies on a row y mm above the centre, in mm from the vertical diameter
// (linearly between the pixels' centres).
double crossing_mm(const Image& image, const Framing& frame, double semi_mm, double y_mm, int n) {
  const double px_per_mm = frame.radius_px / semi_mm;
  const int row = static_cast<int>(std::floor(frame.centre_y_px - y_mm * px_per_mm));
  const auto level = [&](int column) {
    return image.value[static_cast<std::size_t>(row * image.width + column)] - 0.5;
  };
  int seen = 0;
  for (int column = static_cast<int>(frame.centre_x_px); column + 1 < image.width; ++column) {
    if ((level(column) > 0) != (level(column + 1) > 0) && ++seen == n) {
      const double fraction = level(column) / (level(column) - level(column + 1));
      return (column + 0.5 + fraction - frame.centre_x_px) / px_per_mm;
    }
  }
  ADD_FAILURE() << "no crossing " << n << " on the row " << y_mm << " mm up";
  return 0;
}

TEST(TesterImage, AParaboloidsBandsBulgeAwayInsideEveryCentreOfCurvatureAndTowardOutside) {
  // t = 2k (X(rho) - d) x / R: inside every centre, X - d grows outward and
  // a band's ends come nearer the vertical diameter than its middle; outside
  // them all, |X - d| shrinks outward and the ends stand farther.
  const double p = 25.4 / 100;
  for (Tester tester : {Tester::moving, Tester::fixed}) {
    const Mirror paraboloid = mirror_200_f6(-1, tester);
    const double k = tester == Tester::fixed ? 0.5 : 1;
    const double t1 =
        analysis::theoretical_reading(paraboloid, analysis::effective_radii(paraboloid)[0]);
    const double centre = -t1;  // X(0)
    const double edge = analysis::theoretical_reading(paraboloid, 100) - t1;
    const double four_bands = 4 * p * 2400 / (2 * k * 200);
    for (bool inside : {true, false}) {
      SCOPED_TRACE(testing::Message() << "k " << k << (inside ? ", inside" : ", outside"));
      const double knife = inside ? centre - four_bands : edge + four_bands;
      const TesterSetup setup = setup_at(knife, TesterPattern::ronchi);
      const Image image = tester_image(paraboloid, nullptr, setup);
      const double middle = crossing_mm(image, setup.framing, 100, 0, 2);
      for (double y : {60.0, -60.0}) {
        const double end = crossing_mm(image, setup.framing, 100, y, 2);
        if (inside) {
          EXPECT_GT(middle, end + 2);
        } else {
          EXPECT_LT(middle, end - 2);
        }
      }
    }
  }
}

TEST(TesterImage, EachPixelIsTheLightOfTheSlitsImagePassedByTheKnifeOrTheGrating) {
  // On a sphere read at d the ray of (x, y) lands at t = 2k (0 - d) x / R.
  // The slit's image is uniform over [t - s/2, t + s/2]; what the knife
  // (covering the right of c, or the left) or the grating (a clear band of
  // half the period centred on c) lets through is counted here on 20000
  // points of the slit, apart from the image's closed form.
  const Mirror sphere = mirror_200_f6(0);
  struct Case {
    TesterPattern pattern;
    double slit_mm;
    double cut_mm;
    KnifeSide side;
    double lines_per_mm;
  };
  const Case cases[] = {
      {TesterPattern::foucault, 0.05, 0, KnifeSide::right, 1},
      {TesterPattern::foucault, 0.2, 0.03, KnifeSide::left, 1},
      {TesterPattern::ronchi, 0.05, 0, KnifeSide::right, 100 / 25.4},
      {TesterPattern::ronchi, 0.4, 0.07, KnifeSide::right, 100 / 25.4},  // more than a period
      {TesterPattern::ronchi, 0.13, -0.02, KnifeSide::left, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.pattern == TesterPattern::ronchi ? "ronchi" : "knife")
                                    << ", slit " << c.slit_mm << ", cut " << c.cut_mm);
    TesterSetup setup = setup_at(-1.3, c.pattern);
    setup.slit_mm = c.slit_mm;
    setup.cut_mm = c.cut_mm;
    setup.side = c.side;
    setup.lines_per_mm = c.lines_per_mm;
    const Image image = tester_image(sphere, nullptr, setup);
    const double period = 1 / c.lines_per_mm;
    const auto passed = [&](double u) {
      if (c.pattern == TesterPattern::foucault) {
        return c.side == KnifeSide::right ? u < c.cut_mm : u > c.cut_mm;
      }
      const double phase = (u - c.cut_mm) / period + 0.25;
      return phase - std::floor(phase) < 0.5;
    };
    const int row = 255;
    for (int column = 30; column < 482; column += 7) {
      const double x = (column + 0.5 - 256) * 100 / setup.framing.radius_px;
      const double t = 2 * (0 - setup.knife_mm) * x / 2400;
      int through = 0;
      const int points = 20000;
      for (int n = 0; n < points; ++n) {
        through += passed(t - c.slit_mm / 2 + c.slit_mm * (n + 0.5) / points);
      }
      EXPECT_NEAR(image.at(column, row), static_cast<double>(through) / points, 2e-4)
          << "column " << column;
    }
  }
}

TEST(TesterImage, EveryZonesRingIsNullAtItsOwnReadingWhateverTheReference) {
  // A mirror with a turned edge and a hill, read with the micrometer's own
  // zero: the images are the same whichever reference the report chose.
  const Mirror mirror = mirror_200_f6(-1);
  const std::vector<double> readings = {0.25, 0.62, 1.31, 2.40};
  for (SurfaceModel model : {SurfaceModel::steps, SurfaceModel::smooth}) {
    SCOPED_TRACE(model == SurfaceModel::steps ? "steps" : "smooth");
    const analysis::Analysis by_rms = reduced(mirror, readings);
    const analysis::Surface surface = analysis::make_surface(mirror, by_rms, model);
    for (std::size_t zone = 0; zone < readings.size(); ++zone) {
      SCOPED_TRACE(testing::Message() << "zone " << zone + 1);
      const TesterSetup setup = setup_at(readings[zone]);
      const Image image = tester_image(mirror, &surface, setup);
      const double h = by_rms.zones[zone].effective_radius_mm;
      const Halves null = ring_means(image, setup.framing, 100, h - 0.25, h + 0.25);
      EXPECT_NEAR(null.left, null.right, 1);
      if (zone == 2) {
        for (auto reference : {analysis::Reference::edge, analysis::Reference::pv}) {
          const analysis::Analysis other = reduced(mirror, readings, reference);
          const analysis::Surface other_surface = analysis::make_surface(mirror, other, model);
          EXPECT_EQ(tester_image(mirror, &other_surface, setup).value, image.value);
        }
      }
    }
  }
}

TEST(TesterImage, EveryPixelHoldsItsRingsNullWhereverTheDiscLies) {
  // Each pixel against the knife's rule on the ring's null X(rho) taken from
  // the surface itself, with no table: every row is drawn, and a row copied
  // from the one it mirrors is that row, whether the centre lies between two
  // rows, on a row's centre or neither, on images of one or many blocks. The
  // radial table errs by some 1e-5 of the light on the coarsest image, a
  // fortieth of a grey level; a row missed or copied wrongly errs by far more.
  const Mirror mirror = mirror_200_f6(-1);
  const analysis::Surface surface = analysis::make_surface(
      mirror, reduced(mirror, {0.25, 0.62, 1.31, 2.40}), SurfaceModel::steps);
  const Framing framings[] = {
      square_framing(64),           square_framing(512),    {301, 301, 150.5, 150.5, 140},
      {200, 333, 90.25, 170.3, 80}, {90, 700, 45, 350, 40},
  };
  for (const Framing& frame : framings) {
    SCOPED_TRACE(testing::Message() << frame.width << " x " << frame.height << ", centre "
                                    << frame.centre_x_px << ", " << frame.centre_y_px);
    TesterSetup setup = setup_at(1.31);
    setup.framing = frame;
    const Image image = tester_image(mirror, &surface, setup);
    const double mm_per_px = 100 / frame.radius_px;
    int wrong = 0;
    for (int row = 0; row < frame.height; ++row) {
      for (int column = 0; column < frame.width; ++column) {
        const double x = (column + 0.5 - frame.centre_x_px) * mm_per_px;
        const double y = (frame.centre_y_px - (row + 0.5)) * mm_per_px;
        const double rho = std::hypot(x, y);
        if (rho < 1e-9 || std::abs(rho - 100) < 1e-9) continue;
        double expected = 0;
        if (rho < 100) {
          const double t = 2 * (analysis::null_reading_mm(mirror, surface, rho) - 1.31) * x / 2400;
          expected = std::clamp(0.5 - t / 0.05, 0.0, 1.0);
        }
        if (std::abs(image.at(column, row) - expected) > 1e-4) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
TEST(GreyLevel, IsRoundOf255TimesTheClampedBrightnessToTheLastBit) {
  // The library's rounding (halves away from zero) as the reference, at
  // every level's half and whole and the doubles on each side of them, just
  // below the first half, and on a dense sweep.
  const auto reference = [](double v) {
    const double clamped = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
    return static_cast<int>(std::lround(255 * clamped));
  };
  std::vector<double> values = {-1.0, -0.0, 0.0, 1.0, 2.0, std::nan(""), 1e-300, 0.9999999999};
  for (int n = 0; n <= 255; ++n) {
    for (const double x : {n - 0.5, n + 0.0, n + 0.5}) {
      double v = x / 255;
      for (int step = 0; step < 4; ++step) v = std::nextafter(v, 0.0);
      for (int step = 0; step < 9; ++step, v = std::nextafter(v, 2.0)) values.push_back(v);
    }
  }
  for (double x = std::nextafter(0.5, 0.0), step = 0; step < 8;
       ++step, x = std::nextafter(x, 0.0)) {
    values.push_back(x / 255);
  }
  for (int i = 0; i <= 1000000; ++i) values.push_back(i / 1e6);
  for (const double v : values) {
    if (grey_level(v) != reference(v)) ADD_FAILURE() << "at " << v;
  }
}

TEST(TesterImage, TheGreyImageIsTheImagesGreyLevelsOnEveryFraming) {
  const Mirror mirror = mirror_200_f6(-1);
  const analysis::Surface surface = analysis::make_surface(
      mirror, reduced(mirror, {0.25, 0.62, 1.31, 2.40}), SurfaceModel::steps);
  const Framing framings[] = {
      square_framing(64), square_framing(1024), {200, 333, 90.25, 170.3, 80}};
  for (const Framing& frame : framings) {
    for (const TesterPattern pattern : {TesterPattern::foucault, TesterPattern::ronchi}) {
      SCOPED_TRACE(frame.width);
      TesterSetup setup = setup_at(1.31);
      setup.pattern = pattern;
      setup.framing = frame;
      const GreyImage grey = tester_grey_image(mirror, &surface, setup);
      EXPECT_EQ(grey.width, frame.width);
      EXPECT_EQ(grey.height, frame.height);
      EXPECT_EQ(grey.level, grey_levels(tester_image(mirror, &surface, setup)));
    }
  }
}

}  // namespace foucault::optics

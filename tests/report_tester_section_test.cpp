// The HTML report's pictures of the tester: where the knife and the grating
// stand, and six embedded PNGs, measured beside target.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <string>
#include <vector>

#include "report/html/tester_section.h"
#include "report/texts.h"

namespace foucault::report {
namespace {

// The zones are given by their outer radii, the last being the mirror's edge at half the diameter.
// Zone 4 runs from 65 to 78, which gives the effective radius of 71.5; its neighbours at 57.5 and
// 84 lie much further from 70.
analysis::Mirror mirror_200_f6(analysis::Tester tester) {
  analysis::Mirror m;
  m.name = "200 f/6";
  m.diameter_mm = 200;
  m.radius_of_curvature_mm = 2400;
  m.tester = tester;
  m.zones_mm = {30, 50, 65, 78, 90, 100};
  return m;
}

// There must be one reading for each zone. Without Monte Carlo draws the result depends on the
// readings alone.
analysis::Analysis reduced(const analysis::Mirror& m, std::vector<double> readings) {
  analysis::Options options;
  options.monte_carlo_draws = 0;
  return analysis::analyse(m, {analysis::ReadingSet{"2026-12-20", {}, "", readings}}, options);
}

TEST(TesterSection, PicturesStandAtTheZoneNearestSevenTenthsAndWhereASphereShowsFourBands) {
  // Zone 4 (h = 71.5) is the nearest 0.7 of 100. The readings are the
  // theory read 0.25 mm from its zero, with a zone 0.02 mm off: the
  // measured positions are the target's moved by the mean of x - T.
  for (analysis::Tester tester : {analysis::Tester::moving, analysis::Tester::fixed}) {
    const analysis::Mirror m = mirror_200_f6(tester);
    // With the fixed tester the same distance in waves or bands takes twice the knife travel,
    // hence the division by k in the last check.
    const double k = tester == analysis::Tester::fixed ? 0.5 : 1;
    const std::vector<double> h = analysis::effective_radii(m);
    std::vector<double> readings;
    for (double hi : h) {
      // Theory is counted from the first zone's value, as the targets are; the 0.25 stands for the
      // arbitrary zero of the tester's scale.
      readings.push_back(analysis::theoretical_reading(m, hi) -
                         analysis::theoretical_reading(m, h[0]) + 0.25);
    }
    readings[2] += 0.06;
    const analysis::Analysis a = reduced(m, readings);
    const std::vector<TesterPair> pairs = tester_pairs(m, a);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].pattern, optics::TesterPattern::foucault);
    // Zones are indexed from 0 here, so 3 is zone 4.
    EXPECT_EQ(pairs[0].zone, 3u);
    EXPECT_DOUBLE_EQ(pairs[0].measured_mm, a.zones[3].reading_mm);
    EXPECT_DOUBLE_EQ(pairs[0].target_mm, a.zones[3].theoretical_mm);
    // One reading of six raised by 0.06 moves the mean by 0.01, so measured and target positions
    // differ by 0.26 mm.
    const double offset = 0.25 + 0.06 / 6;
    // Pairs 1 and 2 are the Ronchi pictures, one for each side of the null.
    for (int side = 1; side <= 2; ++side) {
      const TesterPair& ronchi = pairs[static_cast<std::size_t>(side)];
      EXPECT_EQ(ronchi.pattern, optics::TesterPattern::ronchi);
      EXPECT_NEAR(ronchi.measured_mm - ronchi.target_mm, offset, 1e-12);
      // A sphere of the same radius, its null at the same X(0), shows 4
      // bands there: 8 crossings of the middle grey across the diameter.
      analysis::Mirror sphere = m;
      sphere.conic = 0;
      optics::TesterSetup setup;
      setup.pattern = optics::TesterPattern::ronchi;
      // The target is counted from the first zone's theory. Taking away the centre's theory on
      // that same scale leaves the distance from the sphere's null, which is where the setup
      // counts from.
      setup.knife_mm = ronchi.target_mm - (analysis::theoretical_reading(m, 0) -
                                           analysis::theoretical_reading(m, h[0]));
      setup.framing = optics::square_framing(kTesterPicturePx);
      const optics::Image image = optics::tester_image(sphere, nullptr, setup);
      const std::vector<std::uint8_t> grey = optics::grey_levels(image);
      int crossings = 0;
      const int row = kTesterPicturePx / 2;
      // Follows the middle row, keeping 12 pixels clear of each end so that the picture's border
      // adds no crossings.
      for (int column = 12; column + 1 < kTesterPicturePx - 12; ++column) {
        const std::size_t at = static_cast<std::size_t>(row * kTesterPicturePx + column);
        // Each band has two edges, so four bands give eight changes across 128; the tolerance of
        // one allows for an edge falling at the rim.
        crossings += (grey[at] >= 128) != (grey[at + 1] >= 128);
      }
      SCOPED_TRACE(testing::Message() << "k " << k << ", side " << side);
      EXPECT_NEAR(crossings, 8, 1);
      // For the moving tester this is 4 * 0.254 * 2400 / 400 = 6.096 mm, and for the fixed one
      // 12.192 mm. The absolute value serves both sides of the null.
      EXPECT_NEAR(std::abs(setup.knife_mm), 4 * 0.254 * 2400 / (2 * k * 200), 1e-12);
    }
  }
}

TEST(TesterSection, ShowsSixEmbeddedPicturesMeasuredBesideTarget) {
  notebook::Notebook book;
  book.mirror = mirror_200_f6(analysis::Tester::moving);
  const analysis::Session session{
      "2026-12-20",
      "2026-12-20",
      {analysis::ReadingSet{"2026-12-20", {}, "", {0.1, 0.3, 0.62, 1.0, 1.45, 1.9}}}};
  const analysis::Analysis a = reduced(book.mirror, session.sets.front().readings_mm);
  const std::vector<analysis::HistoryEntry> history;
  // The page holds pointers to the notebook, session, analysis and history, so these must outlive
  // it.
  const HtmlReport page{"mirror.toml", &book, &session, &a, &history, {}, true};
  const std::string html = tester_section(page, texts(Language::en).pages).write(Syntax::html);
  EXPECT_NE(html.find("What the tester shows"), std::string::npos);
  EXPECT_NE(html.find("Foucault, knife at the null of zone 4: 1.000 mm"), std::string::npos)
      << html.substr(0, 2000);
  const std::string start = "src=\"data:image/png;base64,";
  int pictures = 0;
  for (std::size_t at = html.find(start); at != std::string::npos; at = html.find(start, at + 1)) {
    ++pictures;
    // Each decodes as a grey square of the section's size.
    const std::size_t begin = at + start.size();
    const std::string base64 = html.substr(begin, html.find('"', begin) - begin);
    std::string bytes;
    int bits = 0;
    unsigned value = 0;
    // Each character adds six bits, and a byte is taken from the top as soon as eight are waiting.
    // For "TWFu" the bits waiting go 6, 12 to 4, 10 to 2, 8 to 0, giving three bytes. The padding
    // "=" is not in the alphabet and ends the loop.
    for (char c : base64) {
      const std::string alphabet =
          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
      const std::size_t digit = alphabet.find(c);
      if (digit == std::string::npos) break;
      value = (value << 6) | static_cast<unsigned>(digit);
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        bytes += static_cast<char>((value >> bits) & 0xFF);
      }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
    EXPECT_EQ(image.width, static_cast<png_uint_32>(kTesterPicturePx));
    EXPECT_EQ(image.height, static_cast<png_uint_32>(kTesterPicturePx));
    // Only the header was read, so the reader's state has to be released by hand; a finished read
    // would have done it.
    png_image_free(&image);
  }
  // Three pairs, each with a measured and a target picture.
  EXPECT_EQ(pictures, 6);
  // The section must stand on its own, with no reference to the web.
  EXPECT_EQ(html.find("http"), std::string::npos);
}

TEST(TesterSection, TheProfileChartCurvesBetweenTheNodesOnlyUnderTheSmoothModel) {
  notebook::Notebook book;
  book.mirror = mirror_200_f6(analysis::Tester::moving);
  const analysis::Session session{
      "2026-12-20",
      "2026-12-20",
      {analysis::ReadingSet{"2026-12-20", {}, "", {0.1, 0.3, 0.62, 1.0, 1.45, 1.9}}}};
  const std::vector<analysis::HistoryEntry> history;
  for (analysis::SurfaceModel model :
       {analysis::SurfaceModel::steps, analysis::SurfaceModel::smooth}) {
    analysis::Options options;
    options.monte_carlo_draws = 0;
    options.surface = model;
    const analysis::Analysis a = analysis::analyse(book.mirror, session.sets, options);
    const HtmlReport page{"mirror.toml", &book, &session, &a, &history, {}, true};
    const ProfileChart chart = profile_chart_data(page, texts(Language::en).pages);
    if (model == analysis::SurfaceModel::steps) {
      // Under the steps model the nodes alone describe the profile, so no finer curve is supplied.
      EXPECT_TRUE(chart.curve_radius.empty());
      continue;
    }
    ASSERT_GT(chart.curve_radius.size(), 100u);
    // The curve starts at a height of exactly 0, reaches the edge at 100 mm, and must meet the
    // last node there, or the line and its points would part on the chart.
    EXPECT_EQ(chart.curve_height_nm.front(), 0);
    EXPECT_NEAR(chart.curve_radius.back(), 100, 1e-12);
    EXPECT_NEAR(chart.curve_height_nm.back(), chart.height_nm.back(), 1e-9);
  }
}

}  // namespace
}  // namespace foucault::report

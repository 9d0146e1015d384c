// The zone mask: the program's radii and equal areas, the checks of the
// command line's values, and an SVG measured in millimetres at 1:1.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "report/print/mask.h"
#include "report/texts.h"

namespace foucault::report {
namespace {

// Takes the mask in the order it is made: the rules that give the radii, the request that is
// accepted or refused, then the drawing. Radii are the outer edges of the zones from the centre
// outwards, the last being half the diameter. The drawing is checked as text, by counting patterns
// and finding labels within its groups.
int count(const std::string& text, const std::regex& pattern) {
  return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), pattern),
                                        std::sregex_iterator()));
}

TEST(Mask, RadiiAreTheProgramsOwnOrEqualAreas) {
  EXPECT_EQ(program_radii(200, 4), (std::vector<double>{44, 66, 84, 100}));
  EXPECT_EQ(program_radii(200, 5), (std::vector<double>{38, 58, 74, 87, 100}));
  // A proposal just below a half rounds down, as the entry stores it.
  EXPECT_EQ(program_radii(983.7, 4)[1], 324);
  const std::vector<double> equal = equal_area_radii(200, 4);
  ASSERT_EQ(equal.size(), 4u);
  // Equal areas put k / 4 of the surface within radius k, hence 50, 70.7, 86.6 and 100 mm. The 4.0
  // matters: k / 4 in integers would be 0 up to k = 3.
  for (int k = 1; k <= 4; ++k) EXPECT_DOUBLE_EQ(equal[k - 1], 100 * std::sqrt(k / 4.0));
}

TEST(Mask, RequestsAreCheckedLikeTheProgramsEntry) {
  struct Case {
    MaskRequest request;
    std::string error_option;  // empty: accepted
    int zones;
  };
  const auto program = MaskLayout::program;
  const auto equal = MaskLayout::equal_area;
  // Empty braces leave a value unset. The program's layout needs a focal length but can advise the
  // zones; equal areas need the zones but no focal length, though one that is given is still
  // checked. Focal ratios of 1 (1000 / 1000) and 100 (5000 / 50) pass, while 199 / 200 and 20001 /
  // 200 do not. NAN has its own cases because every ordered comparison with it is false, so a
  // plain test for too small or too large would let it through.
  const Case cases[] = {
      {{200, 1200, 4, program}, "", 4},
      {{200, 1200, {}, program}, "", 4},    // the advice, as Enter takes it
      {{1000, 1000, {}, program}, "", 10},  // advised 16, at most 10
      {{50, 5000, {}, program}, "", 2},
      {{200, {}, 6, equal}, "", 6},
      {{50, {}, 2, equal}, "", 2},
      {{1000, {}, 10, equal}, "", 10},
      {{49.9, 1200, 4, program}, "--diameter", 0},
      {{1000.5, 1200, 4, program}, "--diameter", 0},
      {{NAN, 1200, 4, program}, "--diameter", 0},
      {{200, {}, 4, program}, "--focal-length", 0},
      {{200, 199, 4, program}, "--focal-length", 0},
      {{200, 20001, 4, equal}, "--focal-length", 0},
      {{200, NAN, 4, program}, "--focal-length", 0},
      {{200, 1200, 1, program}, "--zones", 0},
      {{200, 1200, 11, program}, "--zones", 0},
      {{200, {}, {}, equal}, "--zones", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.request.diameter_mm) + " " + c.error_option);
    const MaskOrError result = make_mask(c.request);
    if (c.error_option.empty()) {
      ASSERT_TRUE(result.mask) << result.error;
      EXPECT_EQ(static_cast<int>(result.mask->radii_mm.size()), c.zones);
      EXPECT_DOUBLE_EQ(result.mask->radii_mm.back(), c.request.diameter_mm / 2);
    } else {
      EXPECT_FALSE(result.mask);
      // The error must begin with the option's name, and the colon makes sure that the name is
      // complete.
      EXPECT_EQ(result.error.rfind(c.error_option + ":", 0), 0u) << result.error;
    }
  }
}

TEST(Mask, SvgIsTheMirrorsSizeWithAPairOfWindowsPerZone) {
  const MaskOrError result = make_mask({200, 1200, 4, MaskLayout::program});
  ASSERT_TRUE(result.mask);
  const std::string svg = mask_svg(*result.mask, texts(Language::en).pages);
  // The viewBox has the same numbers as the size in millimetres, so one drawing unit prints as 1
  // mm.
  EXPECT_NE(svg.find("width=\"200mm\" height=\"200mm\" viewBox=\"0 0 200 200\""),
            std::string::npos);
  const std::size_t windows = svg.find("class=\"windows\"");
  ASSERT_NE(windows, std::string::npos);
  // Cut at the first closing tag, which works as long as the group holds no group of its own.
  const std::string window_group = svg.substr(windows, svg.find("</g>", windows) - windows);
  // Four zones with two windows each; paths outside this group are not counted.
  EXPECT_EQ(count(window_group, std::regex("<path d=\"M")), 8);
  const std::size_t radii = svg.find("class=\"radii\"");
  ASSERT_NE(radii, std::string::npos);
  const std::string labels = svg.substr(radii, svg.find("</g>", radii) - radii);
  for (const char* r : {">44<", ">66<", ">84<", ">100<"})
    EXPECT_NE(labels.find(r), std::string::npos) << r;

  // Equal areas: radii to a tenth of a millimetre.
  const MaskOrError equal = make_mask({150, {}, 3, MaskLayout::equal_area});
  ASSERT_TRUE(equal.mask);
  const std::string svg2 = mask_svg(*equal.mask, texts(Language::fr).pages);
  EXPECT_NE(svg2.find("width=\"150mm\""), std::string::npos);
  // 75 * sqrt(1/3) = 43.30 and 75 * sqrt(2/3) = 61.24.
  for (const char* r : {">43.3<", ">61.2<", ">75.0<"})
    EXPECT_NE(svg2.find(r), std::string::npos) << r;
}

}  // namespace
}  // namespace foucault::report

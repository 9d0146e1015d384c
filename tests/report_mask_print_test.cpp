// The mask's second screen, its sheets and the mask of a notebook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/print/mask.h"
#include "report/print/mask_pdf.h"
#include "report/texts.h"
#include "tests/support/scratch_directory.h"

namespace foucault::report {
namespace {

// Follows a mask from the request through its second screen to the windows and the drawing, checks
// on its own the arithmetic that spreads a mask over sheets of paper, then runs the built program
// to test its mask command. make_mask returns either a mask or an error, so the mask is asserted
// before it is used.
TEST(MaskPrint, TheStaggeredScreenIsCentredOnTheFirstOnesBoundaries) {
  const MaskOrError made = make_mask({200, 1200, 4, MaskLayout::program});
  ASSERT_TRUE(made.mask);
  ASSERT_EQ(made.mask->radii_mm, (std::vector<double>{44, 66, 84, 100}));
  const Mask second = staggered_mask(*made.mask);
  // The middles of the zones 0-44, 44-66, 66-84 and 84-100.
  EXPECT_TRUE(second.staggered);
  // (0 + 44) / 2 = 22, and likewise (44 + 66) / 2 = 55 for the first outer radius below. Four
  // zones have four middles, which bound only three zones on the second screen.
  EXPECT_DOUBLE_EQ(second.first_inner_mm, 22);
  EXPECT_EQ(second.radii_mm, (std::vector<double>{55, 75, 92}));
  const std::vector<MaskWindow> windows = mask_windows(second);
  ASSERT_EQ(windows.size(), 3u);
  // The strip left between neighbouring windows; each window gives up half of it at either edge.
  const double bridge = mask_bridge_mm(second);
  for (std::size_t i = 0; i < windows.size(); ++i) {
    SCOPED_TRACE(i);
    // Each window straddles one boundary of the first screen.
    const double boundary = made.mask->radii_mm[i];
    EXPECT_LT(windows[i].inner_mm, boundary);
    EXPECT_GT(windows[i].outer_mm, boundary);
    EXPECT_DOUBLE_EQ(windows[i].outer_mm, second.radii_mm[i] - bridge / 2);
  }
  EXPECT_DOUBLE_EQ(windows[0].inner_mm, 22 + bridge / 2);
  // Both screens on one sheet, the second below the first.
  const std::string svg = mask_svg(*made.mask, texts(Language::en).pages, &second);
  // 410 is two screens of 200 mm and a gap of 10 mm.
  EXPECT_NE(svg.find("width=\"200mm\" height=\"410mm\""), std::string::npos);
  // The angle brackets tie each match to a whole label, so 22.0 is not found within 122.0.
  for (const char* r : {">22.0<", ">55.0<", ">75.0<", ">92.0<"}) {
    EXPECT_NE(svg.find(r), std::string::npos) << r;
  }
}

TEST(MaskPrint, SheetsAreAsManyAsTheMaskNeeds) {
  struct Case {
    double diameter_mm;
    Paper paper;
    int columns, rows;
  };
  // A4 leaves 190 x 261 mm beside the margins and the footer, Letter
  // 195.9 x 243.4; neighbours share 12 mm.
  for (const Case& c :
       {Case{150, Paper::a4, 1, 1}, Case{190, Paper::a4, 1, 1}, Case{200, Paper::a4, 2, 1},
        Case{200, Paper::letter, 2, 1}, Case{300, Paper::a4, 2, 2}, Case{1000, Paper::a4, 6, 4}}) {
    SCOPED_TRACE(c.diameter_mm);
    const MaskTiling tiling = mask_tiling(c.diameter_mm, c.paper);
    // For 1000 mm on A4 the steps are 190 - 12 = 178 and 261 - 12 = 249 mm. Five columns reach 902
    // mm and six 1080; three rows reach 759 mm and four 1008.
    EXPECT_EQ(tiling.columns, c.columns);
    EXPECT_EQ(tiling.rows, c.rows);
    // The tiles cover the mask.
    EXPECT_GE((tiling.columns - 1) * tiling.step_x_mm() + tiling.tile_width_mm, c.diameter_mm);
    EXPECT_GE((tiling.rows - 1) * tiling.step_y_mm() + tiling.tile_height_mm, c.diameter_mm);
  }
  const MaskTiling one = mask_tiling(150, Paper::a4);
  // A mask that fits one sheet is centred: (190 - 150) / 2 = 20 and (261 - 150) / 2 = 55.5.
  EXPECT_DOUBLE_EQ(one.offset_x_mm, 20);
  EXPECT_DOUBLE_EQ(one.offset_y_mm, 55.5);
}

class MaskNotebookTest : public testing::ScratchDirectoryTest {
 protected:
  MaskNotebookTest() : ScratchDirectoryTest("foucault-mask") {}
};

TEST_F(MaskNotebookTest, TheCommandLineTakesANotebookOrAskedRadiiNotBoth) {
  const std::string book = write("m.toml", R"([mirror]
diameter = 200
focal_length = 1200
conic = -1
zones = [50, 75, 100]

[[set]]
date = 2026-12-20
readings = [0, 0.5, 1]
)");
  // Starts the real executable, unlike a call within the test, so the exit status is the one a
  // shell sees. Each run overwrites the file "err", which must be read before the next.
  const auto run = [&](const std::string& arguments) {
    return testing::exit_status_of(std::string(FOUCAULT_REPORT_BIN) + " mask " + arguments + " 2>" +
                                   path("err"));
  };
  EXPECT_EQ(run(book + " --svg " + path("m.svg")), 0) << read("err");
  // Radii taken from a notebook are labelled to a tenth of a millimetre, even whole ones.
  EXPECT_NE(read("m.svg").find(">75.0<"), std::string::npos);
  struct Case {
    std::string arguments;
    // 2 for a wrong command line, 1 for a notebook that cannot be read.
    int status;
    const char* message;
  };
  for (const Case& c :
       {Case{book + " --diameter 200 --svg " + path("x.svg"), 2, "--diameter"},
        Case{book, 2, "--svg, --pdf"},
        Case{"--zones 4 --layout equal-area --svg " + path("x.svg"), 2, "--diameter: needed"},
        Case{path("none.toml") + " --pdf " + path("x.pdf"), 1, "none.toml"},
        Case{"--diameter 200 --focal-length 1200 --paper a3 --pdf x.pdf", 2, "--paper"}}) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(run(c.arguments), c.status);
    EXPECT_NE(read("err").find(c.message), std::string::npos) << read("err");
  }
  EXPECT_FALSE(std::filesystem::exists(path("x.svg")));
  EXPECT_FALSE(std::filesystem::exists(path("x.pdf")));
}

}  // namespace
}  // namespace foucault::report

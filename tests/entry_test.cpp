// The entry dialogue on scripted keys: the parameter questions with their
// limits, proposals and screens, the zone readings over the title picture,
// and the Y-scale question with the announcement of the computation.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entry/input_line.h"
#include "entry/mirror_parameters.h"
#include "entry/zone_readings.h"
#include "graphics/title_picture.h"
#include "reduction/reduction.h"
#include "tests/support/script_backend.h"

namespace foucault {
namespace {

using testing::run_until_keys_run_out;
using testing::ScriptedRun;

// A scripted run that keeps a copy of the screen at every {Snap:NAME}.
struct StageRun {
  // The writer captures this, so a StageRun has to stay where it was built; a copy or a move would
  // leave the backend filling the old object's map. If a script uses the same name twice, the
  // later screen replaces the earlier one.
  explicit StageRun(std::string_view keys) : run(keys) {
    run.backend.set_snapshot_writer([this](const std::string& name, const Screen& screen) {
      shots.insert_or_assign(name, screen);
    });
  }

  Console& console() { return run.console; }
  ProgramState& state() { return run.state; }
  // Throws std::out_of_range when the script never reached that {Snap:NAME}, so a missing stage
  // ends the test instead of being compared with an empty screen.
  const Screen& shot(const std::string& name) const { return shots.at(name); }

  // The parameter stage as the program flow runs it after start-up.
  bool parameters() {
    // The tests read the result as "the stage finished": true when the script answers every
    // question, false when it ends while another one is waiting. Many limit tests stop early on
    // purpose and expect false.
    return run_until_keys_run_out([this] {
      draw_title_picture(console(), state());
      // The flag chooses the row of the questions, 25 for normal and 28 for after_graph, so it has
      // to be set before enter_mirror_parameters runs.
      state().layout_flag = LayoutFlag::normal;
      draw_entry_form(console(), state());
      enter_mirror_parameters(console(), state());
    });
  }

  ScriptedRun run;
  std::map<std::string, Screen> shots;
};

// Rows are counted from 1 as on the screen, while text_lines counts from 0. The at() call turns a
// row outside the screen into an exception.
std::string row_text(const Screen& screen, int row) {
  return screen.text_lines().at(static_cast<std::size_t>(row - 1));
}

// The given rows hold exactly these texts and every other row is blank.
void expect_text_screen(const Screen& screen, const std::map<int, std::string>& rows) {
  // The comparisons here rely on text_lines dropping trailing blanks but keeping leading ones: an
  // untouched row equals "", while the indentation of a prompt is part of the expected text.
  const std::vector<std::string> lines = screen.text_lines();
  for (int row = 1; row <= static_cast<int>(lines.size()); ++row) {
    const auto expected = rows.find(row);
    EXPECT_EQ(lines[static_cast<std::size_t>(row - 1)],
              expected == rows.end() ? "" : expected->second)
        << "row " << row;
  }
}

// Every visible character of the row between the two columns has the attribute.
void expect_row_colour(const Screen& screen, int row, int first, int last, int attribute) {
  // Blank cells are skipped because their attribute cannot be seen as text. A wholly blank row
  // therefore passes, so callers check the text of the row as well.
  for (int column = first; column <= last; ++column) {
    const Cell& cell = screen.cell(row, column);
    if (cell.character == ' ') continue;
    EXPECT_EQ(cell.attribute, attribute) << "row " << row << " column " << column;
  }
}

// The proposal screen, with its frame.
std::map<int, std::string> proposal_rows(const std::string& diameter, const std::string& ratio,
                                         const std::string& proposal) {
  // The numbers arrive as the strings the screen should show, not as values to format. That way
  // the cut of the ratio and the rounding of the proposal are stated by each test and not
  // recomputed here.
  return {{8, "      Nombre de zones conseillé"},
          {10, "      pour miroir de " + diameter + " mm."},
          {12, "      ouvert a f/ " + ratio + "  =  " + proposal},
          {15, "                        (Max. 10 zones)"},
          {20, "        (pour accepter cette valeur appuyer ENTER )"},
          {25, "      Combien de zones voulez vous ?"}};
}

void expect_frame(const Screen& screen) {
  // The light-green frame from (16, 16), 475 wide and 320 high.
  EXPECT_EQ(screen.pixel(200, 16), 10);
  // One pixel is sampled on each side, away from the corners: the bottom edge is at 16 + 320 = 336
  // and the right edge at 16 + 475 = 491.
  EXPECT_EQ(screen.pixel(200, 336), 10);
  EXPECT_EQ(screen.pixel(16, 200), 10);
  EXPECT_EQ(screen.pixel(491, 200), 10);
}

TEST(ParameterEntry, TypicalRunScreensAndValues) {
  // Each snapshot mark stands before the answer to its question, so the copy shows the prompt
  // still waiting. The bare ENTER after the zones mark accepts the proposal, and the last four
  // ENTERs accept the four radii, with one snapshot between the first and the second.
  StageRun run(
      "{Snap:diameter}200\n{Snap:focal}1200\n{Snap:zones}\n{Snap:conic}-1\n"
      "{Snap:radii}\n{Snap:radius2}\n\n\n");
  ASSERT_TRUE(run.parameters());

  const Screen& diameter = run.shot("diameter");
  EXPECT_EQ(row_text(diameter, 25), "      Diamétre du miroir = mm. ?");
  expect_row_colour(diameter, 25, 1, 80, 7);

  const Screen& focal = run.shot("focal");
  EXPECT_EQ(row_text(focal, 25), "      Longueur focale = mm. ?");
  EXPECT_EQ(row_text(focal, 27), "");
  expect_row_colour(focal, 25, 1, 80, 7);
  // The yellow diameter has become dotted dark grey, the rays rise in yellow.
  int grey = 0;
  // The span holds 291 pixels. A solid line would count 291 and an erased one 0, so the bounds of
  // 100 and 200 below accept only a line with roughly half its dots set.
  for (int x = 175; x <= 465; ++x) {
    const int attribute = focal.pixel(x, 249);
    EXPECT_TRUE(attribute == 0 || attribute == 8) << "x " << x << " attribute " << attribute;
    grey += attribute == 8;
  }
  EXPECT_GT(grey, 100);
  EXPECT_LT(grey, 200);
  int yellow_above = 0;
  for (int y = 0; y < 150; ++y) {
    for (int x = 0; x < 640; ++x) yellow_above += focal.pixel(x, y) == 14;
  }
  EXPECT_GT(yellow_above, 100);

  const Screen& zones = run.shot("zones");
  expect_text_screen(zones, proposal_rows("200", "6", "4"));
  expect_row_colour(zones, 8, 1, 80, 7);
  expect_frame(zones);

  const Screen& conic = run.shot("conic");
  expect_text_screen(conic, {{5, "         COEFFICIENTS DE DÉFORMATION"},
                             {8, "         HYPERBOLE         b  < -1"},
                             {10, "         PARABOLE          b  = -1"},
                             {12, "         ELLIPSE         -1 < b  <  0"},
                             {14, "         CIRCONFÉR.        b  =  0"},
                             {16, "         ELLIPSE           b  >  0"},
                             {25, "      Coeff. de déformation (b) ?"}});
  expect_row_colour(conic, 5, 1, 80, 14);
  for (int row : {8, 10, 12, 14, 16, 25}) expect_row_colour(conic, row, 1, 80, 7);
  expect_frame(conic);

  const Screen& radii = run.shot("radii");
  expect_text_screen(radii, {{5, "              Rayons ext. conseillés:"},
                             {8, "              Zone  1:  mm. 44"},
                             {9, "              Zone  2:  mm. 66"},
                             {10, "              Zone  3:  mm. 84"},
                             {11, "              Zone  4:  mm.100"},
                             {20, "    ( Pour introduire cettes valeurs appuyer 4 fois ENTER )"},
                             {25, "      Rayon ext. zone  1 = mm. ?"}});
  expect_row_colour(radii, 5, 1, 80, 14);
  expect_row_colour(radii, 8, 1, 80, 7);
  expect_frame(radii);
  EXPECT_EQ(row_text(run.shot("radius2"), 25), "      Rayon ext. zone  2 = mm. ?");

  const ProgramState& state = run.state();
  EXPECT_EQ(state.mirror.diameter_mm, 200.0f);
  EXPECT_EQ(state.mirror.focal_length_mm, 1200.0f);
  EXPECT_EQ(state.mirror.zone_count, 4.0f);
  EXPECT_EQ(state.mirror.conic, -1.0f);
  // The value agrees with (diameter / focal ratio) to the power 0.4: 1200 / 200 gives f/6, and
  // (200 / 6)^0.4 = 4.0659. The unrounded figure stays in the state while the screen and
  // zone_count get 4.
  EXPECT_NEAR(state.suggested_zones, 4.0659, 1e-4);
  const float expected_radii[] = {44, 66, 84, 100};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(state.zones.at(i, kRadExt), expected_radii[i - 1]) << i;
  // Zones past the chosen count must stay at zero.
  EXPECT_EQ(state.zones.at(5, kRadExt), 0.0f);
}

TEST(ParameterEntry, DiameterLimits) {
  const std::string message = "      ( Doit être entre 50 e 1000 )";
  struct Case {
    std::string keys;
    bool accepted;
    float stored;
  };
  // Both limits are inclusive. A refused answer is still left in the state, which is why the
  // stored column holds 49.9 or -200 for the refused cases; a bare ENTER counts as 0 and is
  // refused too.
  const Case cases[] = {
      {"50\n", true, 50},         {"1000\n", true, 1000},
      {"49.9\n", false, 49.9f},   {"1000.5\n", false, 1000.5f},
      {"\n", false, 0},           {"-200\n", false, -200},
      {"49.9\n200\n", true, 200}, {"\n1000.5\n50\n", true, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The mark after the answers catches whatever is asked next: the focal length if the diameter
    // passed, or the same question again with its message if it did not. The keys then run out, so
    // the stage never finishes.
    StageRun run(c.keys + "{Snap:next}");
    EXPECT_FALSE(run.parameters());
    const Screen& next = run.shot("next");
    EXPECT_EQ(run.state().mirror.diameter_mm, c.stored);
    if (c.accepted) {
      EXPECT_EQ(row_text(next, 25), "      Longueur focale = mm. ?");
      // The 35 blanks leave no message behind.
      EXPECT_EQ(row_text(next, 27), "");
    } else {
      EXPECT_EQ(row_text(next, 25), "      Diamétre du miroir = mm. ?");
      EXPECT_EQ(row_text(next, 27), message);
      expect_row_colour(next, 27, 1, 80, 7);
    }
  }
}

TEST(ParameterEntry, FocalLengthLimits) {
  const std::string message = "      ( Doit être entre  200 e 20000 )";
  struct Case {
    std::string keys;
    bool accepted;
  };
  // Again both limits are inclusive and ENTER alone is refused. The last case checks that a
  // refusal does not block a later good answer.
  const Case cases[] = {
      {"200\n", true},    {"20000\n", true}, {"199\n", false},
      {"20001\n", false}, {"\n", false},     {"20001\n1200\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    StageRun run("200\n" + c.keys + "{Snap:next}");
    EXPECT_FALSE(run.parameters());
    const Screen& next = run.shot("next");
    if (c.accepted) {
      // Acceptance shows as a change of screen, since the zone proposal replaces the drawing and
      // has its heading on row 8.
      EXPECT_EQ(row_text(next, 8), "      Nombre de zones conseillé");
    } else {
      EXPECT_EQ(row_text(next, 25), "      Longueur focale = mm. ?");
      EXPECT_EQ(row_text(next, 27), message);
    }
  }
}

TEST(ParameterEntry, ZoneCountProposals) {
  struct Case {
    std::string diameter;
    std::string focal;
    std::string ratio;     // as shown: cut to two decimals
    std::string proposal;  // as shown: halves up
    float suggested;
    float zones_on_enter;
  };
  // The ratio is cut, not rounded: 1000 / 150 = 6.666... is shown as 6.66. The proposal has a
  // floor of 2, as 50 mm at f/100 would give only 0.5^0.4 = 0.76. It has no ceiling on the screen,
  // where 15.849 appears as 16, but ENTER then stores the maximum of 10.
  const Case cases[] = {
      {"200", "1200", "6", "4", 4.0659f, 4},
      {"150", "1000", "6.66", "3", 3.4743f, 3},
      {"1000", "1000", "1", "16", 15.849f, 10},
      {"50", "5000", "100", "2", 2.0f, 2},
      // 1219.2 * 100 / 203.2 is 599.99998 from the stored values: still f/6.
      {"203.2", "1219.2", "6", "4", 4.0917f, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.diameter + " / " + c.focal);
    StageRun run(c.diameter + "\n" + c.focal + "\n{Snap:proposal}\n{Snap:conic}");
    EXPECT_FALSE(run.parameters());
    expect_text_screen(run.shot("proposal"), proposal_rows(c.diameter, c.ratio, c.proposal));
    EXPECT_NEAR(run.state().suggested_zones, c.suggested, 1e-3);
    EXPECT_EQ(run.state().mirror.zone_count, c.zones_on_enter);
    EXPECT_EQ(row_text(run.shot("conic"), 25), "      Coeff. de déformation (b) ?");
  }
}

TEST(ParameterEntry, ZoneCountReplacementsAndRounding) {
  struct Case {
    std::string keys;
    float zones;
  };
  // Halves go to the even number, so 2.5 becomes 2 and 3.5 becomes 4. Values over 10 are lowered
  // to 10, and 0 acts like ENTER and takes the proposal. In the last case 1.9 is refused although
  // it would round to 2, so the lower limit applies to the number as typed.
  const Case cases[] = {
      {"12\n", 10}, {"2.5\n", 2}, {"3.5\n", 4},           {"9.6\n", 10},
      {"\n", 4},    {"0\n", 4},   {"1\n1.9\n-3\n5\n", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    StageRun run("200\n1200\n" + c.keys + "{Snap:conic}");
    EXPECT_FALSE(run.parameters());
    EXPECT_EQ(run.state().mirror.zone_count, c.zones);
    EXPECT_EQ(row_text(run.shot("conic"), 5), "         COEFFICIENTS DE DÉFORMATION");
  }
}

TEST(ParameterEntry, ZoneCountBelowTwoIsAskedAgainSilently) {
  // None of these three answers is 0, which would have accepted the proposal instead of repeating
  // the question.
  StageRun run("200\n1200\n1\n1.9\n-3\n{Snap:again}");
  EXPECT_FALSE(run.parameters());
  // Still the proposal screen, nothing written under the question.
  expect_text_screen(run.shot("again"), proposal_rows("200", "6", "4"));
}

TEST(ParameterEntry, RadiusProposalsForFiveZones) {
  StageRun run("200\n1200\n5\n0\n{Snap:radii}\n\n\n\n\n");
  ASSERT_TRUE(run.parameters());
  const Screen& radii = run.shot("radii");
  const char* expected[] = {"              Zone  1:  mm. 38", "              Zone  2:  mm. 58",
                            "              Zone  3:  mm. 74", "              Zone  4:  mm. 87",
                            "              Zone  5:  mm.100"};
  // Zone i is listed on row i + 7. The radii follow 100 * (i / 5)^0.6 rounded to the nearest: zone
  // 2 gives 57.7, shown as 58. Row 13 would be a sixth zone and must be blank, and the hint on row
  // 20 has to name five ENTERs.
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(row_text(radii, i + 7), expected[i - 1]);
  EXPECT_EQ(row_text(radii, 13), "");
  EXPECT_EQ(row_text(radii, 20), "    ( Pour introduire cettes valeurs appuyer 5 fois ENTER )");
  const float stored[] = {38, 58, 74, 87, 100};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(run.state().zones.at(i, kRadExt), stored[i - 1]) << i;
}

TEST(ParameterEntry, ProposedRadiusShownIsTheOneEnterStores) {
  // D 983.7, Z 4: zone 2 is 324.49999... mm, whose float is 324.5.
  StageRun run("983.7\n5000\n4\n0\n{Snap:radii}\n\n\n\n");
  ASSERT_TRUE(run.parameters());
  const Screen& radii = run.shot("radii");
  // Rounding the double 324.49999... gives 324, while rounding after a conversion to float would
  // give 325. The loop compares both the stored value and the printed text with the same number,
  // so the two cannot drift apart.
  const float stored[] = {214, 324, 414, 492};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(run.state().zones.at(i, kRadExt), stored[i - 1]) << i;
    EXPECT_EQ(row_text(radii, i + 7), "              Zone  " + std::to_string(i) + ":  mm." +
                                          std::to_string(int(stored[i - 1])));
  }
}

TEST(ParameterEntry, TypedRadiiAreStoredAsTyped) {
  // After the conic coefficient 0 come the four radii. A typed 0 takes the proposal just as ENTER
  // does, giving 44. Other values are not checked against the mirror: -7 is kept, and so is 120.5,
  // beyond the 100 mm half diameter.
  StageRun run("200\n1200\n4\n0\n0\n-7\n120.5\n\n");
  ASSERT_TRUE(run.parameters());
  const float stored[] = {44, -7, 120.5f, 100};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(run.state().zones.at(i, kRadExt), stored[i - 1]) << i;
}

TEST(InputLine, ClearsColumnsOneToSeventyNineOfItsRow) {
  for (const auto& [flag, row] :
       {std::pair{LayoutFlag::normal, 25}, std::pair{LayoutFlag::after_graph, 28}}) {
    SCOPED_TRACE(row);
    ScriptedRun run;
    Console& console = run.console;
    console.set_mode(ScreenMode::graphics);
    // The neighbouring rows are filled too, so that a clear that reaches one row too far, up or
    // down, is noticed.
    for (int r = 24; r <= 29; ++r) {
      console.locate(r, 1);
      console.print_text(std::string(80, 'X'));
    }
    // The line runs through the middle of the text row: row 25 covers pixel rows 384 to 399, and
    // the line is at 392. It shows whether the blanks also replace graphics and not just
    // characters.
    console.draw_line({0, 16.0 * (row - 1) + 8}, {639, 16.0 * (row - 1) + 8},
                      LineOptions{.color = 12});
    clear_input_line(console, flag);
    // The cursor must be left at the start of the cleared row.
    EXPECT_EQ(console.cursor_row(), row);
    EXPECT_EQ(console.cursor_column(), 1);
    const Screen& screen = console.screen();
    for (int r = 24; r <= 29; ++r) {
      // The X in column 80 has to survive, because only 79 blanks are written. In pixels the
      // cleared part ends at 79 * 8 - 1 = 631.
      const std::string expected = r == row ? std::string(79, ' ') + "X" : std::string(80, 'X');
      EXPECT_EQ(row_text(screen, r), expected) << "row " << r;
    }
    // The drawing under the blanks is gone too, up to column 80.
    const int y = 16 * (row - 1) + 8;
    for (int x = 0; x < 79 * 8; ++x) ASSERT_EQ(screen.pixel(x, y), 0) << "x " << x;
  }
}

// A state as the parameter stage leaves it for the typical mirror.
void set_typical_mirror(ProgramState& state, int zones) {
  state.mirror.diameter_mm = 200;
  state.mirror.focal_length_mm = 1200;
  state.mirror.conic = -1;
  state.mirror.zone_count = static_cast<float>(zones);
  // Zones are numbered from 1. The radius is 100 * (i / zones)^0.6 rounded to the nearest whole
  // number: for zone 1 of 4 it is 43.5 before rounding and 44 after, and the last zone always gets
  // the full 100.
  for (int i = 1; i <= zones; ++i) {
    state.zones.at(i, kRadExt) =
        static_cast<float>(std::floor(std::pow(double(i) / zones, 0.6) * 100 + 0.5));
  }
}

TEST(ZoneReadings, QuestionsOverTheTitlePictureThenTheDisplayReset) {
  // Zero and negative readings are ordinary answers here and are stored as typed; unlike in the
  // parameter questions, 0 has no special meaning.
  StageRun run("{Snap:first}1.5\n{Snap:second}0\n-2.25\n3\n");
  set_typical_mirror(run.state(), 4);
  ASSERT_TRUE(run_until_keys_run_out([&run] {
    draw_title_picture(run.console(), run.state());
    run.console().set_mode(ScreenMode::graphics);
    enter_zone_readings(run.console(), run.state());
  }));

  const Screen& first = run.shot("first");
  EXPECT_EQ(row_text(first, 25), "      DRO1 zone  1 = mm. ?");
  expect_row_colour(first, 25, 1, 80, 9);
  // The picture is there, in its greys.
  const Palette& palette = first.palette();
  // The prompt is written in attribute 9, which this palette turns into a mid grey. The components
  // are on the 0 to 63 scale, so entry 15 is full white.
  EXPECT_EQ(palette[9], (Rgb6{37, 37, 37}));
  EXPECT_EQ(palette[6], (Rgb6{25, 25, 25}));
  EXPECT_EQ(palette[12], (Rgb6{50, 50, 50}));
  EXPECT_EQ(palette[1], (Rgb6{2, 2, 2}));
  EXPECT_EQ(palette[13], (Rgb6{18, 9, 0}));
  EXPECT_EQ(palette[15], (Rgb6{63, 63, 63}));
  const Block& image = run.state().title_image;
  int differing = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // The saved image is stored row after row, and its top left corner belongs at pixel (170,
      // 50). Every one of its pixels is compared, so the prompt on row 25 must not have touched
      // it.
      differing += first.pixel(170 + x, 50 + y) !=
                   image.pixels[static_cast<std::size_t>(y * image.width + x)];
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(row_text(run.shot("second"), 25), "      DRO1 zone  2 = mm. ?");

  ProgramState& state = run.state();
  const float readings[] = {1.5f, 0, -2.25f, 3};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(state.zones.at(i, kDro1), readings[i - 1]) << i;
  EXPECT_EQ(state.zones.at(5, kDro1), 0.0f);
  EXPECT_EQ(state.inverse_wavelength, 1785.714f);

  Console& console = run.console();
  EXPECT_EQ(console.screen().mode(), ScreenMode::graphics);
  // The greys must be gone once the last reading is in, or whatever is drawn next would appear in
  // the colours of the picture.
  EXPECT_EQ(console.screen().palette(), standard_palette());
  EXPECT_EQ(console.color(), 7);
  for (int row = 1; row <= 30; ++row) EXPECT_EQ(row_text(console.screen(), row), "") << row;
  // The window of the table and the graph, y upward.
  EXPECT_DOUBLE_EQ(console.to_pixel_x(0), 0);
  EXPECT_DOUBLE_EQ(console.to_pixel_x(255), 639);
  EXPECT_DOUBLE_EQ(console.to_pixel_y(175), 0);
  EXPECT_DOUBLE_EQ(console.to_pixel_y(-24), 479);
  // The window maps 199 units of height, from 175 down to -24, onto pixels 0 to 479. Zero
  // therefore falls at 175 * 479 / 199 = 421.2, which rounds to 421.
  EXPECT_EQ(std::nearbyint(console.to_pixel_y(0)), 421);
}

TEST(ZoneReadings, AfterTheGraphTheQuestionsAreOnRow28) {
  // Nine bare ENTERs store 0 for zones 1 to 9, so the snapshot meets the question for zone 10,
  // where the number has two digits. The double space before it remains.
  StageRun run("\n\n\n\n\n\n\n\n\n{Snap:tenth}7\n");
  set_typical_mirror(run.state(), 10);
  run.state().layout_flag = LayoutFlag::after_graph;
  ASSERT_TRUE(run_until_keys_run_out([&run] {
    draw_title_picture(run.console(), run.state());
    run.console().set_mode(ScreenMode::graphics);
    enter_zone_readings(run.console(), run.state());
  }));
  const Screen& tenth = run.shot("tenth");
  EXPECT_EQ(row_text(tenth, 28), "      DRO1 zone  10 = mm. ?");
  EXPECT_EQ(row_text(tenth, 25), "");
  EXPECT_EQ(run.state().zones.at(10, kDro1), 7.0f);
  EXPECT_EQ(run.state().zones.at(9, kDro1), 0.0f);
}

TEST(YScale, ZeroKeepsTheScaleInUseAndOneTheFirstTime) {
  StageRun run("{Snap:prompt}\n3\n\n-2\n0\n");
  run.console().set_mode(ScreenMode::graphics);
  struct Step {
    float entry;
    float scale;
  };
  // All steps share one state, so their order matters. The entry keeps what was typed and the
  // scale what is in use: 3 sets the scale, the next ENTER reads as 0 and leaves it at 3, and -2
  // is accepted as it is. At the very first 0 there is no scale to keep, so it becomes 1.
  const Step steps[] = {{0, 1}, {3, 3}, {0, 3}, {-2, -2}, {0, -2}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.scale);
    ask_y_scale(run.console(), run.state());
    EXPECT_EQ(run.state().y_scale_entry, step.entry);
    EXPECT_EQ(run.state().y_scale, step.scale);
  }
  // No question mark after this prompt.
  const Screen& prompt = run.shot("prompt");
  EXPECT_EQ(row_text(prompt, 25), " augmentation échelle Y =");
  // The prompt takes columns 1 to 25, so these are the two cells where a question mark would
  // follow.
  EXPECT_EQ(prompt.cell(25, 26).character, ' ');
  EXPECT_EQ(prompt.cell(25, 27).character, ' ');
}

// "Calculs en cours..." in yellow from column 1 of the row, alone on the screen.
void expect_computing_notice(const Console& console, int row) {
  const Screen& screen = console.screen();
  std::map<int, std::string> rows{{row, "Calculs en cours..."}};
  expect_text_screen(screen, rows);
  expect_row_colour(screen, row, 1, 80, 14);
  EXPECT_NE(screen.cell(row, 1).character, ' ');
  // The glyphs are drawn in attribute 14 and nothing else is on the screen.
  int yellow = 0;
  for (int y = 0; y < kGraphicsHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const int attribute = screen.pixel(x, y);
      // Text row 25 covers the pixel rows whose number divided by the cell height gives 24.
      const bool in_row = y / kCellHeight == row - 1;
      if (in_row) {
        EXPECT_TRUE(attribute == 0 || attribute == 14);
      } else if (attribute != 0) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << attribute;
        // One stray pixel is enough to fail, and stopping here avoids a separate failure for each
        // of the others.
        return;
      }
      yellow += attribute == 14;
    }
  }
  EXPECT_GT(yellow, 0);
  int first_cell_yellow = 0;
  for (int y = (row - 1) * kCellHeight; y < row * kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) first_cell_yellow += screen.pixel(x, y) == 14;
  }
  EXPECT_GT(first_cell_yellow, 0);
  // The yellow must not remain the current colour for later printing.
  EXPECT_EQ(console.color(), 7);
}

TEST(YScale, ScaleStageAnnouncesTheComputationInYellow) {
  StageRun run("2\n");
  set_typical_mirror(run.state(), 4);
  const float readings[] = {0.35f, 0.82f, 1.41f, 1.96f};
  for (int i = 1; i <= 4; ++i) run.state().zones.at(i, kDro1) = readings[i - 1];
  run.state().inverse_wavelength = 1785.714f;
  Console& console = run.console();
  console.set_mode(ScreenMode::graphics);
  console.set_window(0, -24, 255, 175, Orientation::upward);
  ask_y_scale(console, run.state());
  // The reduction gets the state but no console, so the notice written by ask_y_scale is still on
  // the screen when it returns.
  compute_reduction(run.state());
  expect_computing_notice(console, 25);
  EXPECT_EQ(run.state().y_scale, 2.0f);
  // The radius is twice the focal length: 2 * 1200 = 2400.
  EXPECT_EQ(run.state().mirror.radius_mm, 2400.0f);
}

TEST(YScale, AfterTheGraphTheQuestionIsOnRow28OverTheGraph) {
  StageRun run("{Snap:prompt}\n");
  run.state().layout_flag = LayoutFlag::after_graph;
  run.state().y_scale = 4;
  Console& console = run.console();
  console.set_mode(ScreenMode::graphics);
  console.draw_line({0, 100}, {639, 100}, LineOptions{.color = 11});
  ask_y_scale(console, run.state());
  const Screen& prompt = run.shot("prompt");
  EXPECT_EQ(row_text(prompt, 28), " augmentation échelle Y =");
  // The prompt leaves the graph in place while it waits. After the answer, the notice has to stand
  // alone, so the same line must have been cleared by then.
  EXPECT_EQ(prompt.pixel(320, 100), 11);
  EXPECT_EQ(run.state().y_scale, 4.0f);
  expect_computing_notice(console, 28);
}

// The typical run of the dialogue, from the introduction to the menu, as the
// headless runner plays it and writes its snapshots.
TEST(EntryDialogue, TypicalRunThroughTheHeadlessRunner) {
  namespace fs = std::filesystem;
  // The process number keeps test processes running at the same time out of each other's
  // directory, and the removal below clears what an earlier run with the same number may have
  // left.
  const fs::path dir = fs::temp_directory_path() / ("foucault-entry-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    std::ofstream script(dir / "keys.txt");
    // The x is used up before the first question. After the four radii and four readings, ENTER
    // takes the default scale, and the 5 at the menu ends the program, which must then exit with
    // status 0. Snapshots go into this same directory as NAME.txt, so none may be called "keys".
    script << "x{Snap:diameter}200\n{Snap:focal}1200\n{Snap:zones}\n{Snap:conic}-1\n{Snap:radii}"
              "\n\n\n\n"
              "{Snap:reading}.1\n.2\n.3\n.4\n{Snap:scale}\n{Snap:menu}5";
  }
  const std::string command = std::string(FOUCAULT_HEADLESS_BIN) + " --keys-file " +
                              (dir / "keys.txt").string() + " --snapshots " + dir.string();
  const int status = std::system(command.c_str());
  // The result of std::system is a wait status, and its exit code means something only if the
  // process ended normally.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  auto rows = [&dir](const std::string& name) {
    std::ifstream in(dir / (name + ".txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Padding to the 30 rows of the screen keeps the fixed indexes below valid even for a short or
    // missing file, which then fails as a text mismatch. The vector counts from 0, so screen row
    // 25 is index 24.
    lines.resize(30);
    EXPECT_TRUE(fs::exists(dir / (name + ".png"))) << name;
    return lines;
  };
  EXPECT_EQ(rows("diameter")[24], "      Diamétre du miroir = mm. ?");
  EXPECT_EQ(rows("focal")[24], "      Longueur focale = mm. ?");
  const std::vector<std::string> zones = rows("zones");
  EXPECT_EQ(zones[11], "      ouvert a f/ 6  =  4");
  EXPECT_EQ(zones[24], "      Combien de zones voulez vous ?");
  const std::vector<std::string> conic = rows("conic");
  EXPECT_EQ(conic[4], "         COEFFICIENTS DE DÉFORMATION");
  EXPECT_EQ(conic[24], "      Coeff. de déformation (b) ?");
  const std::vector<std::string> radii = rows("radii");
  EXPECT_EQ(radii[7], "              Zone  1:  mm. 44");
  EXPECT_EQ(radii[10], "              Zone  4:  mm.100");
  EXPECT_EQ(radii[24], "      Rayon ext. zone  1 = mm. ?");
  EXPECT_EQ(rows("reading")[24], "      DRO1 zone  1 = mm. ?");
  EXPECT_EQ(rows("scale")[24], " augmentation échelle Y =");
  const std::vector<std::string> menu = rows("menu");
  // The title is searched for in all rows, so the test does not depend on where the menu places
  // it.
  EXPECT_TRUE(std::any_of(menu.begin(), menu.end(), [](const std::string& row) {
    return row.find("Menu Principal") != std::string::npos;
  }));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace foucault

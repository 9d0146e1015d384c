// The numerical results table: layout of the two blocks, colours, frame,
// display rounding to thousandths and the overflow form.
#include "reduction/results_table.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "reduction/reduction.h"
#include "shell/program_flow.h"
#include "tests/support/script_backend.h"

namespace foucault {
namespace {

using testing::run_until_keys_run_out;
using testing::ScriptedRun;

// A console in the state the table finds it in: graphics mode, with the
// world window of the table and the graph.
struct TableRun : testing::ResultsWindowRun {
  using ResultsWindowRun::ResultsWindowRun;
  bool show() {
    return run_until_keys_run_out([this] { show_results_table(console, state); });
  }
  // The seven characters of the field at position K (1..6) of a row.
  std::string field(int row_number, int position) const {
    const std::string text = row(row_number) + std::string(80, ' ');
    return text.substr(static_cast<std::size_t>(11 * position - 4), 7);
  }
};

// A row with text K (1..6) starting at column 11K - 3, trailing blanks removed.
std::string table_row(const std::vector<std::string>& texts) {
  std::string line;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    line.resize(11 * (k + 1) - 4, ' ');
    line += texts[k];
  }
  return line;
}

void load_worked_example(ProgramState& state) {
  state.mirror.focal_length_mm = 1000;
  state.mirror.conic = -1;
  state.mirror.zone_count = 2;
  state.zones.at(1, kRadExt) = 60;
  state.zones.at(2, kRadExt) = 100;
  state.zones.at(1, kDro1) = 0;
  state.zones.at(2, kDro1) = 1.2f;
  state.y_scale = 1;
  state.inverse_wavelength = 1785.714f;
  compute_reduction(state);
}

TEST(ResultsTable, WorkedExampleLayout) {
  TableRun run;
  load_worked_example(run.state);
  ASSERT_TRUE(run.show());
  EXPECT_FALSE(run.backend.keys_left());

  const std::vector<std::string> expected = {
      "",
      table_row({"RAD.EXT.", "RAD.MED.", "LARG.ZONE", "  DRT(0)", " DRT(1)", " DRO(1)"}),
      "",
      table_row({" 60.000", " 30.000", " 60.000", "  0.225", "  0.000", "  0.000"}),
      table_row({"100.000", " 80.000", " 40.000", "  1.600", "  1.375", "  1.200"}),
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      table_row({" ERR.OBS.", "  CORR.", "ERR.CORR.", "  < KN >", " PENTE", " < DH >"}),
      "",
      table_row({"  0.000", " -0.112", " -0.112", "  0.013", " -0.001", " -0.090"}),
      table_row({"  0.175", " -0.112", "  0.063", "  0.036", "  0.002", "  0.090"}),
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
  };
  EXPECT_EQ(run.console.screen().text_lines(), expected);
  EXPECT_EQ(run.row(19), "         0.175     -0.112      0.063      0.036      0.002      0.090");

  // Headers in yellow from the column of their values; values in grey.
  const Screen& screen = run.console.screen();
  EXPECT_EQ(screen.cell(2, 8).attribute, 14);
  EXPECT_EQ(screen.cell(2, 43).character, 'D');
  EXPECT_EQ(screen.cell(16, 9).attribute, 14);
  EXPECT_EQ(screen.cell(4, 9).attribute, 7);
  EXPECT_EQ(screen.cell(19, 69).attribute, 7);
}

// The same mirror typed in through the whole dialogue: menu choice 1 shows
// the table of the reduction that followed the entries.
TEST(ResultsTable, AfterTheDialogueOfARun) {
  ScriptedRun run("x200\n1000\n2\n-1\n60\n100\n0\n1.2\n\n1");
  ASSERT_FALSE(run_until_keys_run_out([&run] { run_program(run.console, run.state); }));
  EXPECT_EQ(run.row(4),
            table_row({" 60.000", " 30.000", " 60.000", "  0.225", "  0.000", "  0.000"}));
  EXPECT_EQ(run.row(19),
            table_row({"  0.175", " -0.112", "  0.063", "  0.036", "  0.002", "  0.090"}));
  EXPECT_EQ(run.state.result.lambda_fraction, 11.1f);
}

// The frame spans pixel columns 25 to 599 and rows 2 to 440, the rule lies
// on row 221; both in light green, with nothing inside but the texts.
TEST(ResultsTable, FrameAndRule) {
  TableRun run;
  load_worked_example(run.state);
  ASSERT_TRUE(run.show());
  const Screen& screen = run.console.screen();
  for (int y : {2, 100, 221, 300, 440}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(screen.pixel(25, y), 10);
    EXPECT_EQ(screen.pixel(599, y), 10);
    EXPECT_EQ(screen.pixel(24, y), 0);
    EXPECT_EQ(screen.pixel(600, y), 0);
  }
  for (int x : {25, 200, 400, 599}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(screen.pixel(x, 2), 10);
    EXPECT_EQ(screen.pixel(x, 221), 10);
    EXPECT_EQ(screen.pixel(x, 440), 10);
    EXPECT_EQ(screen.pixel(x, 1), 0);
    EXPECT_EQ(screen.pixel(x, 441), 0);
  }
  // An outline, not a filled box, and a rule one pixel high.
  for (int x : {26, 300, 598}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(screen.pixel(x, 120), 0);
    EXPECT_EQ(screen.pixel(x, 220), 0);
    EXPECT_EQ(screen.pixel(x, 222), 0);
  }
}

TEST(ResultsTable, ShowingTwiceGivesTheSameScreen) {
  TableRun run("xx");
  load_worked_example(run.state);
  ASSERT_TRUE(run.show());
  const IndexedFrame first = run.console.screen().compose();
  ASSERT_TRUE(run.show());
  EXPECT_EQ(run.console.screen().compose().pixels, first.pixels);
}

TEST(ResultsTable, WaitsForAKey) {
  TableRun run("");
  load_worked_example(run.state);
  EXPECT_FALSE(run.show());
}

// CORR. shows the correction in every row, not the table's column 8.
TEST(ResultsTable, CorrectionColumnShowsCorr) {
  TableRun run;
  run.state.mirror.zone_count = 3;
  for (int zone = 1; zone <= 3; ++zone) run.state.zones.at(zone, kCorr) = 5;
  run.state.result.corr = -0.25f;
  ASSERT_TRUE(run.show());
  for (int row = 18; row <= 20; ++row) EXPECT_EQ(run.field(row, 2), " -0.250");
}

TEST(ResultsTable, ShowsZonesOneToZOnly) {
  for (int z : {2, 10}) {
    SCOPED_TRACE(z);
    TableRun run;
    run.state.mirror.zone_count = static_cast<float>(z);
    for (int zone = 1; zone <= kMaxZones; ++zone) run.state.zones.at(zone, kRadExt) = zone;
    ASSERT_TRUE(run.show());
    for (int zone = 1; zone <= 10; ++zone) {
      SCOPED_TRACE(zone);
      const std::string shown =
          zone <= z ? (zone < 10 ? "  " : " ") + std::to_string(zone) + ".000" : "       ";
      EXPECT_EQ(run.field(zone + 3, 1), shown);
      EXPECT_EQ(run.field(zone + 17, 1), zone <= z ? "  0.000" : "       ");
    }
  }
}

TEST(ResultsTable, RoundsToThousandthsWithHalvesUp) {
  const struct {
    float value;
    const char* shown;
  } cases[] = {
      {1.2344f, "  1.234"},
      {1.2346f, "  1.235"},
      {-1.2346f, " -1.235"},
      {-0.0004f, "  0.000"},
      {-0.0f, "  0.000"},
      {-0.0006f, " -0.001"},
      // 1.3225 is held as 1.32249999 and so is just below the half.
      {1.3225f, "  1.322"},
      {0.0625f, "  0.063"},
      {-0.0625f, " -0.062"},
      {999.9994f, "999.999"},
      {-99.9994f, "-99.999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    TableRun run;
    run.state.mirror.zone_count = 2;
    run.state.zones.at(1, kDrt0) = c.value;
    ASSERT_TRUE(run.show());
    EXPECT_EQ(run.field(4, 4), c.shown);
  }
}

// A value too wide for "###.###" after rounding is written whole after a
// "%"; the rows keep their place.
TEST(ResultsTable, OverflowForm) {
  const struct {
    float value;
    const char* shown;
  } cases[] = {
      {1000, "%1000.000"},
      {999.9996f, "%1000.000"},
      {-99.9996f, "%-100.000"},
      {-123.4567f, "%-123.457"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    TableRun run;
    run.state.mirror.zone_count = 2;
    run.state.zones.at(1, kRadExt) = c.value;
    ASSERT_TRUE(run.show());
    EXPECT_EQ(run.row(4).substr(0, 7 + std::string(c.shown).size()),
              "       " + std::string(c.shown));
    EXPECT_EQ(run.field(5, 1), "  0.000");
  }
}

// Values that are not finite keep their mark through the display rounding.
TEST(ResultsTable, NonFiniteValuesShowAMark) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    const char* mark;
  } cases[] = {
      {inf, "INF"},
      {-inf, "-INF"},
      {std::numeric_limits<float>::quiet_NaN(), "NAN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mark);
    TableRun run;
    run.state.mirror.zone_count = 2;
    run.state.zones.at(1, kRadExt) = c.value;
    ASSERT_TRUE(run.show());
    const std::string row = run.row(4);
    EXPECT_NE(row.find(c.mark), std::string::npos) << row;
    EXPECT_EQ(row.find_first_of("0123456789", 7), row.find("0.000")) << row;
  }
}

// A reduction gone to infinities and NaNs still shows a whole table.
TEST(ResultsTable, ShowsAnOverflowedReduction) {
  TableRun run;
  load_worked_example(run.state);
  run.state.mirror.focal_length_mm = 0;
  compute_reduction(run.state);
  ASSERT_TRUE(run.show());
  EXPECT_NE(run.row(16).find("ERR.OBS."), std::string::npos);
}

}  // namespace
}  // namespace foucault

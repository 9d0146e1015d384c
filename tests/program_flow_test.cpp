// The whole program in one session: every menu choice, the row of the input
// line before and after the graph, and the key dropped after the computation.
#include "shell/program_flow.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "support/script_backend.h"

namespace foucault {
namespace {

using testing::ScriptedRun;

// The typical run up to the menu: D = 200, F = 1200, the proposed 4 zones, a
// paraboloid, the proposed radii, four readings and the scale in use.
constexpr const char* kToMenu =
    "x200\n1200\n\n-1\n\n\n\n\n"
    "0\n0.53\n1.05\n1.68\n"
    "\n";

struct Session {
  explicit Session(const std::string& keys) : run(keys) {
    run.backend.set_snapshot_writer([this](const std::string& name, const Screen& screen) {
      snapshots[name] = screen.text_lines();
      frames[name] = screen.compose();
    });
    try {
      run_program(run.console, run.state);
    } catch (const ProgramExit& exit) {
      status = exit.status;
    }
  }
  const std::string& row(const std::string& snapshot, int r) {
    return snapshots.at(snapshot).at(static_cast<std::size_t>(r - 1));
  }
  bool shows(const std::string& snapshot, const std::string& utf8) {
    for (const std::string& line : snapshots.at(snapshot)) {
      if (line.find(utf8) != std::string::npos) return true;
    }
    return false;
  }

  ScriptedRun run;
  std::map<std::string, std::vector<std::string>> snapshots;
  std::map<std::string, IndexedFrame> frames;
  int status = -1;
};

TEST(ProgramFlow, EveryMenuChoiceInOneSession) {
  Session s(std::string(kToMenu) +
            "{Snap:menu}1{Snap:table}x{Snap:menu_after_table}"
            "2{Snap:graph}x{Snap:scale_after_graph}3\n{Snap:menu_after_graph}"
            "3{Snap:reading_after_graph}0\n0.5\n1\n1.7\n\n{Snap:menu_after_readings}"
            "4{Snap:diameter_again}200\n1200\n3\n-1\n\n\n\n{Snap:reading_again}0\n1\n1.7\n\n"
            "{Snap:menu_after_parameters}5");
  EXPECT_EQ(s.status, 0);

  // The menu with the general data of the typical mirror.
  EXPECT_EQ(s.row("menu", 3), "                                 Menu Principal");
  EXPECT_EQ(s.row("menu", 23), "                     Rayon de courbure ..........  2400");
  EXPECT_EQ(s.row("menu", 24), "                     Relation focale ............   f/6");

  // Choice 1: the table, then the same menu again with nothing asked.
  EXPECT_EQ(s.row("table", 2),
            "       RAD.EXT.   RAD.MED.   LARG.ZONE    DRT(0)    DRT(1)     DRO(1)");
  EXPECT_EQ(s.row("table", 4),
            "        44.000     22.000     44.000      0.101      0.000      0.000");
  EXPECT_EQ(s.snapshots.at("menu_after_table"), s.snapshots.at("menu"));
  EXPECT_EQ(s.frames.at("menu_after_table").pixels, s.frames.at("menu").pixels);

  // Choice 2: the graph with its result line, then the scale asked on row 28
  // under the graph that is still on the screen.
  EXPECT_EQ(s.row("graph", 2).substr(0, 1), "0");
  EXPECT_TRUE(s.row("graph", 28).starts_with("Max. surface error for   = 5600 Å:   / 116"));
  EXPECT_EQ(s.row("scale_after_graph", 28), cp437_to_utf8(cp437(" augmentation échelle Y =")));
  EXPECT_EQ(s.row("scale_after_graph", 2), s.row("graph", 2));
  EXPECT_EQ(s.run.backend.tones().size(), 10u);

  // The new scale of 3 is in use for the next menu; the data are unchanged.
  EXPECT_EQ(s.row("menu_after_graph", 23), s.row("menu", 23));

  // Choice 3 after the graph: the readings are asked on row 28.
  EXPECT_EQ(s.row("reading_after_graph", 28), "      DRO1 zone  1 = mm. ?");
  EXPECT_EQ(s.row("reading_after_graph", 25), "");
  EXPECT_EQ(s.row("menu_after_readings", 26), s.row("menu", 26));

  // Choice 4: everything asked again, on row 25; three zones from now on.
  EXPECT_EQ(s.row("diameter_again", 25), cp437_to_utf8(cp437("      Diamétre du miroir = mm. ?")));
  EXPECT_EQ(s.row("reading_again", 25), "      DRO1 zone  1 = mm. ?");
  EXPECT_EQ(s.row("menu_after_parameters", 26),
            "                     Nombre de zones ............     3");
}

TEST(ProgramFlow, OneKeyTypedDuringTheComputationIsDropped) {
  // Both keys are typed while "Calculs en cours..." shows: the first is
  // dropped, the second chooses the table.
  Session s(std::string(kToMenu) + "{Ahead}2{Ahead}1{Snap:after}x");
  EXPECT_EQ(s.status, 3);
  EXPECT_TRUE(s.shows("after", "RAD.EXT."));
  EXPECT_TRUE(s.run.backend.tones().empty());
}

TEST(ProgramFlow, TheIntroductionScrollsWhatTheScreenShowed) {
  ScriptedRun run;
  run.console.screen().write_cell(1, 1, 'Q', 7);
  run.console.locate(25, 1);
  show_introduction(run.console);
  // Written from the bottom row, every line scrolled the screen up: the
  // last line stands on row 24 and the old text is gone.
  EXPECT_EQ(run.row(25), "");
  EXPECT_EQ(run.row(24).find_first_not_of(' '), 24u);
  EXPECT_EQ(run.row(23).find_first_not_of(' '), 19u);
  EXPECT_EQ(run.row(5), "          L O G I C I E L");
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(run.row(r).find('Q'), std::string::npos);
}

TEST(ProgramFlow, TheIntroductionIsInItsThreeColours) {
  ScriptedRun run;
  show_introduction(run.console);
  const Screen& screen = run.console.screen();
  EXPECT_EQ(screen.mode(), ScreenMode::text);
  struct Case {
    int row, column, attribute;
  };
  for (const Case& c :
       std::vector<Case>{{3, 11, 10}, {5, 11, 7}, {18, 11, 7}, {21, 20, 14}, {22, 25, 14}}) {
    SCOPED_TRACE(c.row);
    EXPECT_NE(screen.cell(c.row, c.column).character, ' ');
    EXPECT_EQ(screen.cell(c.row, c.column).attribute, c.attribute);
  }
}

TEST(ProgramFlow, AnyKeyEndsTheIntroduction) {
  for (const char* key : {"x", "{F1}", "{Esc}", "\n"}) {
    SCOPED_TRACE(key);
    Session s(std::string(key) + "{Snap:form}");
    EXPECT_TRUE(s.shows("form", cp437_to_utf8(cp437("Diamétre du miroir"))));
  }
}

}  // namespace
}  // namespace foucault

// The main menu: centring, the menu block and its frames, the panel of general
// data with its focal-ratio text and overflow forms, and the key loop.
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cp437.h"
#include "tests/support/script_backend.h"

namespace foucault {
namespace {

using testing::run_until_keys_run_out;
using testing::ScriptedRun;

// A console as the menu finds it: graphics mode with the graph's window.
struct MenuRun : ScriptedRun {
  // The window left here runs from 0 to 255 across, while the frames are expected at pixels up to
  // 530. A menu that drew pixel coordinates through the window it found would miss them.
  explicit MenuRun(std::string_view keys) : ScriptedRun(keys) {
    console.set_mode(ScreenMode::graphics);
    console.set_window(0, -24, 255, 175, Orientation::upward);
    state.mirror = {.diameter_mm = 200,
                    .focal_length_mm = 1200,
                    .radius_mm = 2400,
                    .conic = -1,
                    .zone_count = 4};
  }
  // Shows the menu; the choice, or 0 when the keys ran out first.
  int show() {
    // No menu entry is numbered 0, so a 0 that survives the call means the keys ran out before
    // show_main_menu returned.
    int choice = 0;
    run_until_keys_run_out([&] { choice = show_main_menu(console, state); });
    return choice;
  }
  std::string panel_value(int r) const { return (row(r) + std::string(80, ' ')).substr(20); }
};

// The panel lines start with a blank of their own after these 20, so their first letter stands in
// column 22, the cell whose colour is checked below.
const std::string kIndent(20, ' ');

TEST(MainMenu, ScreenOfTheTypicalMirror) {
  MenuRun run("3");
  EXPECT_EQ(run.show(), 3);
  EXPECT_TRUE(run.backend.tones().empty());

  // The vector counts from 0 and the screen from 1: expected[2] is row 3, where cell(3, 34) is the
  // M of the title. Entries left empty require blank rows, so stray text anywhere fails too.
  std::vector<std::string> expected(30);
  expected[2] = std::string(33, ' ') + "Menu Principal";
  expected[4] = std::string(25, ' ') + "1 - Résultats numériques";
  expected[5] = std::string(25, ' ') + "2 - Graphique";
  expected[6] = std::string(25, ' ') + "3 - Nuoveau relevé des données";
  expected[7] = std::string(25, ' ') + "4 - Paramétres initials";
  expected[8] = std::string(25, ' ') + "5 - Exit";
  expected[12] = std::string(25, ' ') + "(Appuyer numéro correspondent)";
  expected[18] = std::string(31, ' ') + " DONNÉES GÉNÉRALS";
  expected[20] = kIndent + " Diamétre du miroir .........   200";
  expected[21] = kIndent + " Longueur focale ............  1200";
  expected[22] = kIndent + " Rayon de courbure ..........  2400";
  expected[23] = kIndent + " Relation focale ............   f/6";
  expected[24] = kIndent + " Coefficient de déformation .    -1";
  expected[25] = kIndent + " Nombre de zones ............     4";
  EXPECT_EQ(run.console.screen().text_lines(), expected);

  const Screen& screen = run.console.screen();
  // One cell stands for each part: title, first entry, hint, panel heading, then the panel's first
  // label letter and its last digit, the 4 in column 55.
  EXPECT_EQ(screen.cell(3, 34).attribute, 11);
  EXPECT_EQ(screen.cell(5, 26).attribute, 10);
  EXPECT_EQ(screen.cell(13, 26).attribute, 11);
  EXPECT_EQ(screen.cell(19, 33).attribute, 14);
  EXPECT_EQ(screen.cell(21, 22).attribute, 7);
  EXPECT_EQ(screen.cell(26, 55).attribute, 7);
  // Both frames, corners and sides, in colour 10, over the blank cells.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{100, 10},
                                                      {530, 10},
                                                      {100, 180},
                                                      {530, 180},
                                                      {315, 10},
                                                      {100, 95},
                                                      {530, 95},
                                                      {315, 180},
                                                      {100, 275},
                                                      {530, 275},
                                                      {100, 445},
                                                      {530, 445},
                                                      {315, 445},
                                                      {100, 360}}) {
    // The frames span x from 100 to 530, the upper one y from 10 to 180 and the lower one from 275
    // to 445. The points are their corners and places along their sides.
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    EXPECT_EQ(screen.pixel(x, y), 10);
  }
  // One pixel outside the left and the right side must stay dark, so a frame drawn wider or
  // thicker outwards is caught.
  EXPECT_EQ(screen.pixel(99, 95), 0);
  EXPECT_EQ(screen.pixel(531, 360), 0);
}

TEST(MainMenu, FocalRatioText) {
  struct Case {
    float d, f;
    std::string text;
  };
  // The ratio is focal length over diameter: 1000 / 150 = 6.67 shows as 6.7, while 1200 / 200
  // shows as 6 without a decimal. Shorter texts are padded on the left to five characters; f/15.3
  // takes six and runs one further right.
  for (const Case& c : std::vector<Case>{{200, 1200, "  f/6"},
                                         {150, 1000, "f/6.7"},
                                         {200, 1330, "f/6.7"},
                                         {200, 3000, " f/15"},
                                         {100, 1530, "f/15.3"},
                                         {1000, 1000, "  f/1"},
                                         {1000, 100000, "f/100"}}) {
    SCOPED_TRACE(c.text);
    MenuRun run("1");
    // The radius stays at 2400 in each case, so a ratio worked out from it instead of the focal
    // length would give wrong texts.
    run.state.mirror.diameter_mm = c.d;
    run.state.mirror.focal_length_mm = c.f;
    EXPECT_EQ(run.show(), 1);
    EXPECT_EQ(run.row(24), kIndent + " Relation focale ............ " + c.text);
  }
}

TEST(MainMenu, PanelValuesRoundedOrInOverflowForm) {
  MenuRun run("1");
  run.state.mirror = {.diameter_mm = 1000,
                      .focal_length_mm = 100000,
                      .radius_mm = 200000,
                      .conic = -0.5f,
                      .zone_count = 10};
  EXPECT_EQ(run.show(), 1);
  EXPECT_EQ(run.row(21), kIndent + " Diamétre du miroir .........  1000");
  // The value has five places after the separating blank. 100000 needs six, so it is printed whole
  // behind a percent sign instead of being cut.
  EXPECT_EQ(run.row(22), kIndent + " Longueur focale ............ %100000");
  EXPECT_EQ(run.row(23), kIndent + " Rayon de courbure .......... %200000");
  EXPECT_EQ(run.row(25), kIndent + " Coefficient de déformation .    -1");
  EXPECT_EQ(run.row(26), kIndent + " Nombre de zones ............    10");

  // Halves go away from zero here: -0.5 shows as -1 and 1.5 as 2. Rounding to even would turn -0.5
  // into zero. The column positions of print_centred follow the other rule.
  for (auto [b, shown] : std::vector<std::pair<float, std::string>>{
           {-1, " -1"}, {-0.5f, " -1"}, {0.4f, "  0"}, {0, "  0"}, {1.5f, "  2"}, {-12, "-12"}}) {
    SCOPED_TRACE(b);
    MenuRun conic_run("1");
    conic_run.state.mirror.conic = b;
    conic_run.show();
    EXPECT_EQ(conic_run.row(25), kIndent + " Coefficient de déformation .   " + shown);
  }
}

TEST(MainMenu, RefusedKeysEachGiveTheMessageAndOneTone) {
  const std::string message = "(Doit être un nombre compris entre 1 e 5)";
  for (std::string key : {"a", "0", "6", "7", "9", " ", "{Enter}", "{Esc}", "{F1}", "{Tab}"}) {
    SCOPED_TRACE(key);
    // The 2 after the refused key lets the menu return, so the screen and the tones can be
    // examined afterwards.
    MenuRun run(key + "2");
    EXPECT_EQ(run.show(), 2);
    ASSERT_EQ(run.backend.tones().size(), 1u);
    EXPECT_EQ(run.backend.tones()[0].freq_hz, 500);
    EXPECT_EQ(run.backend.tones()[0].duration_ticks, 4);
    // Still on the screen once the valid key came, from column 20.
    EXPECT_EQ(run.row(17), std::string(19, ' ') + message);
    // The message has 41 characters, from column 20 to column 60; both ends are checked to be its
    // brackets.
    const Screen& screen = run.console.screen();
    EXPECT_EQ(screen.cell(17, 20).character, '(');
    EXPECT_EQ(screen.cell(17, 20).attribute, 12);
    EXPECT_EQ(screen.cell(17, 60).character, ')');
    // The glyphs are drawn in light red and nothing else.
    int lit = 0;
    for (int y = 16 * 16; y < 17 * 16; ++y) {
      for (int x = 0; x < 640; ++x) {
        if (screen.pixel(x, y) == 0) continue;
        EXPECT_EQ(screen.pixel(x, y), 12);
        ++lit;
      }
    }
    // On a blank row the loop above would pass without checking a pixel, so a minimum of lit ones
    // is required.
    EXPECT_GT(lit, 100);
  }
}

TEST(MainMenu, KeepsRefusingUntilAValidKey) {
  MenuRun run("a0{F1}{Esc}5");
  EXPECT_EQ(run.show(), 5);
  // One tone for each of the four refused keys, and none for the valid 5.
  EXPECT_EQ(run.backend.tones().size(), 4u);
  EXPECT_FALSE(run.backend.keys_left());

  // With nothing but refused keys the menu never returns.
  MenuRun refused("x{Enter}");
  // The 0 is show()'s own starting value: both keys were refused and the script ended inside the
  // menu.
  EXPECT_EQ(refused.show(), 0);
  EXPECT_EQ(refused.backend.tones().size(), 2u);
}

TEST(MainMenu, KeysTypedAheadAddNoToneWhileOneSounds) {
  struct Case {
    std::string keys;
    std::size_t tones;
  };
  // In the last case the first key sounds, the two ahead are silent, the fourth comes after the
  // pause and sounds, and the fifth is silent: two tones.
  for (const Case& c :
       std::vector<Case>{// A held key: each repeat arrives while the last tone still sounds.
                         {"a{Ahead}a{Ahead}a{Ahead}a{Ahead}2", 1},
                         // Keys pressed one by one, each after the tone before it ended.
                         {"aaaa2", 4},
                         // A pause after the first repeats: the tone may sound again.
                         {"a{Ahead}a{Ahead}aa{Ahead}a2", 2}}) {
    SCOPED_TRACE(c.keys);
    MenuRun run(c.keys);
    // A key that adds no tone is still taken and refused, so the menu gets as far as the 2.
    EXPECT_EQ(run.show(), 2);
    EXPECT_EQ(run.backend.tones().size(), c.tones);
  }
}

TEST(PrintCentred, ColumnsWithHalvesToEven) {
  // The column is 41 - length / 2, with halves going to the even number: length 41 gives 20.5 and
  // column 20, length 35 gives 23.5 and column 24. Lengths 1, 2 and 3 therefore all start in
  // column 40.
  for (auto [length, column] : std::vector<std::pair<int, int>>{{30, 26},
                                                                {14, 34},
                                                                {18, 32},
                                                                {41, 20},
                                                                {35, 24},
                                                                {1, 40},
                                                                {2, 40},
                                                                {3, 40},
                                                                {80, 1},
                                                                {79, 2}}) {
    SCOPED_TRACE(length);
    ScriptedRun run;
    run.console.set_mode(ScreenMode::graphics);
    const std::string text(static_cast<std::size_t>(length), 'x');
    print_centred(run.console, 4, text);
    EXPECT_EQ(run.row(4), std::string(static_cast<std::size_t>(column - 1), ' ') + text);
    // Lengths 79 and 80 end in the last column, so there is no place just after them on the row,
    // and the cursor is not checked.
    if (column + length <= 80) {
      // The cursor stays just after the text, on the same row.
      EXPECT_EQ(run.console.cursor_row(), 4);
      EXPECT_EQ(run.console.cursor_column(), column + length);
    }
  }
}

TEST(PrintCentred, LengthInDisplayedCharactersAndRowRounded) {
  ScriptedRun run;
  run.console.set_mode(ScreenMode::graphics);
  // Five accented letters: five characters on the screen, not ten bytes
  // (38.5 goes to column 38).
  print_centred(run.console, 6.5, cp437("ééééé"));
  // Row 6.5 goes to the even row 6.
  EXPECT_EQ(run.row(6), std::string(37, ' ') + "ééééé");
  print_centred(run.console, 7.5, "ab");
  // Row 7.5 goes to row 8, again the even one, so a row is neither simply cut nor always rounded
  // down at the half.
  EXPECT_EQ(run.row(8), std::string(39, ' ') + "ab");
}

}  // namespace
}  // namespace foucault

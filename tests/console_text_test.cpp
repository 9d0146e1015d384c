// The text side of the console: printing, wrapping and scrolling, cursor
// moves, line entry of numbers, keys and tones.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/program_exit.h"

namespace foucault {
namespace {

// A backend fed with a queue of keys; it records what the console asks of it.
class FakeBackend : public Backend {
 public:
  // Each string is one key, however many bytes it has. A test that queues no keys can still draw,
  // since the queue is read only in wait_key.
  explicit FakeBackend(std::vector<std::string> keys = {}) : keys_(keys.begin(), keys.end()) {}

  // The screen is ignored and only the cursor is kept, so presents[i] is the cursor at the i-th
  // call. The tests read the screen from the console itself.
  void present(const Screen&, std::optional<EntryCursor> cursor) override {
    presents.push_back(cursor);
  }
  // Reports no key even while keys_ holds some, so queued keys reach the console only through
  // wait_key.
  std::string poll_key() override { return {}; }
  std::string wait_key() override {
    // With no keys left a real wait would never return. Throwing instead ends the test at once,
    // also when the console asks for more keys than the test expected.
    if (keys_.empty()) throw ProgramExit{3};
    std::string key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void tone(double freq_hz, double duration_ticks) override {
    tones.emplace_back(freq_hz, duration_ticks);
  }

  // Each character of `text` becomes one key.
  void type(std::string_view text) {
    // Builds a one-character string for each key. Keys of two bytes, such as F1, would be split in
    // two here and have to go through press.
    for (char c : text) keys_.emplace_back(1, c);
  }
  void press(std::string key) { keys_.push_back(std::move(key)); }
  bool keys_left() const { return !keys_.empty(); }

  std::vector<std::optional<EntryCursor>> presents;
  std::vector<std::pair<double, double>> tones;

 private:
  std::deque<std::string> keys_;
};

struct ConsoleTest : ::testing::Test {
  // Must stay declared before console: members are initialised in this order, and console is
  // constructed from backend.
  FakeBackend backend;
  Console console{backend};

  // Takes the 1-based row of the console's own coordinates. The expected strings carry no trailing
  // blanks, so an empty row compares equal to "". A row outside the grid throws from at().
  std::string row(int r) const {
    return console.screen().text_lines().at(static_cast<std::size_t>(r - 1));
  }
};

TEST_F(ConsoleTest, StartsInTextModeWithColourSevenAtTheTopLeft) {
  EXPECT_EQ(console.screen().mode(), ScreenMode::text);
  EXPECT_EQ(console.color(), 7);
  EXPECT_EQ(console.cursor_row(), 1);
  EXPECT_EQ(console.cursor_column(), 1);
}

TEST_F(ConsoleTest, SetModeResetsEverythingClearScreenOnlyTheScreen) {
  console.set_mode(ScreenMode::graphics);
  EXPECT_EQ(console.color(), 15);
  EXPECT_EQ(console.screen().rows(), 30);
  console.set_color(4);
  // Changed directly in the screen, so the checks below can tell clear_screen, which keeps the
  // palette entry, from set_mode, which restores the standard one.
  console.screen().palette()[4] = Rgb6{1, 1, 1};
  console.locate(10, 10);
  console.print_text("abc");
  console.clear_screen();
  EXPECT_EQ(row(10), "");
  EXPECT_EQ(console.cursor_row(), 1);
  EXPECT_EQ(console.cursor_column(), 1);
  EXPECT_EQ(console.color(), 4);
  EXPECT_EQ(console.screen().palette()[4], (Rgb6{1, 1, 1}));
  EXPECT_EQ(console.screen().mode(), ScreenMode::graphics);

  console.locate(5, 5);
  console.set_mode(ScreenMode::text);
  EXPECT_EQ(console.color(), 7);
  EXPECT_EQ(console.screen().palette(), standard_palette());
  EXPECT_EQ(console.cursor_row(), 1);
  EXPECT_EQ(console.cursor_column(), 1);
}

TEST_F(ConsoleTest, PrintTextWritesInTheCurrentColourAndEndsLines) {
  console.set_color(14);
  console.locate(3, 5);
  console.print_text(cp437("Diamétre"), EndLine::yes);
  EXPECT_EQ(row(3), "    Diamétre");
  // Printing began in column 5, so column 9 holds the fifth character, the é. It takes one cell
  // because cp437 has turned it into a single byte before printing.
  EXPECT_EQ(console.screen().cell(3, 9).attribute, 14);
  EXPECT_EQ(console.cursor_row(), 4);
  EXPECT_EQ(console.cursor_column(), 1);
  console.print_text("", EndLine::yes);  // a blank line
  EXPECT_EQ(console.cursor_row(), 5);
}

TEST_F(ConsoleTest, LocateKeepsAnOmittedCoordinateAndStaysOnTheGrid) {
  console.locate(7, 12);
  console.locate(std::nullopt, 30);
  EXPECT_EQ(console.cursor_row(), 7);
  EXPECT_EQ(console.cursor_column(), 30);
  console.locate(9, std::nullopt);
  EXPECT_EQ(console.cursor_row(), 9);
  EXPECT_EQ(console.cursor_column(), 30);
  console.locate(99, -4);
  EXPECT_EQ(console.cursor_row(), 25);
  EXPECT_EQ(console.cursor_column(), 1);
}

TEST_F(ConsoleTest, TextPastColumn80ContinuesOnTheNextRow) {
  console.locate(2, 78);
  console.print_text("abcde");
  EXPECT_EQ(row(2), std::string(77, ' ') + "abc");
  EXPECT_EQ(row(3), "de");
  EXPECT_EQ(console.cursor_row(), 3);
  EXPECT_EQ(console.cursor_column(), 3);
}

TEST_F(ConsoleTest, AFullLineEndedTakesOneRow) {
  // Exactly 80 characters fill the row without moving on yet. If the wrap happened at once, ending
  // the line would move down a second time and "y" would land in row 3.
  console.print_text(std::string(80, 'x'), EndLine::yes);
  console.print_text("y");
  EXPECT_EQ(row(1), std::string(80, 'x'));
  EXPECT_EQ(row(2), "y");
}

TEST_F(ConsoleTest, EndingALineOnTheBottomRowScrolls) {
  console.locate(1, 1);
  console.print_text("top");
  console.locate(25, 1);
  console.print_text("bottom", EndLine::yes);
  EXPECT_EQ(console.cursor_row(), 25);
  EXPECT_EQ(console.cursor_column(), 1);
  EXPECT_EQ(row(24), "bottom");
  EXPECT_EQ(row(25), "");
  EXPECT_EQ(row(1), "");  // "top" scrolled away
}

TEST_F(ConsoleTest, WritingColumn80OfTheBottomRowScrollsOnlyWhenMoreFollows) {
  // "a" goes to column 79 and "b" to column 80. The scroll waits for the next character, so a full
  // bottom row stays in place until "c" arrives.
  console.locate(25, 79);
  console.print_text("ab");
  EXPECT_EQ(row(25), std::string(78, ' ') + "ab");  // no scroll yet
  console.print_text("c");
  EXPECT_EQ(row(24), std::string(78, ' ') + "ab");
  EXPECT_EQ(row(25), "c");
}

TEST_F(ConsoleTest, GraphicsPixelsScrollWithTheText) {
  console.set_mode(ScreenMode::graphics);
  // Text row r covers the pixel rows from 16 * (r - 1) to 16 * r - 1. This pixel is at y = 469 and
  // must be found at y = 453 after a scroll of one text row.
  console.screen().set_pixel(300, 16 * 29 + 5, 12);  // in row 30
  console.screen().set_pixel(300, 2, 12);            // in row 1
  console.locate(30, 1);
  console.print_text("last", EndLine::yes);
  EXPECT_EQ(row(29), "last");
  EXPECT_EQ(row(30), "");
  EXPECT_EQ(console.screen().pixel(300, 16 * 28 + 5), 12);
  EXPECT_EQ(console.screen().pixel(300, 16 * 29 + 5), 0);
  // The glyphs moved with their row.
  EXPECT_EQ(console.screen().pixel(300, 2), 0);
  // Looks for any pixel of colour 15 in the first 32 columns of row 29, the four 8-pixel cells of
  // "last". The exact glyph shapes are left open.
  bool ink_in_row_29 = false;
  for (int y = 16 * 28; y < 16 * 29; ++y) {
    for (int x = 0; x < 32; ++x) ink_in_row_29 |= console.screen().pixel(x, y) == 15;
  }
  EXPECT_TRUE(ink_in_row_29);
}

TEST_F(ConsoleTest, BlanksEraseADrawingUnderThem) {
  console.set_mode(ScreenMode::graphics);
  for (int x = 0; x < 640; ++x) console.screen().set_pixel(x, 100, 10);  // row 7
  console.locate(7, 3);
  console.skip_spaces(4);
  for (int x = 0; x < 640; ++x) {
    SCOPED_TRACE(x);
    // Four blanks from column 3 cover columns 3 to 6, that is x from (3 - 1) * 8 = 16 up to but
    // not including 6 * 8 = 48.
    const bool erased = x >= 16 && x < 48;
    EXPECT_EQ(console.screen().pixel(x, 100), erased ? 0 : 10);
  }
  EXPECT_EQ(console.cursor_column(), 7);
}

TEST_F(ConsoleTest, TabToMovesRightOrToTheNextRow) {
  console.locate(4, 10);
  console.tab_to(20);
  EXPECT_EQ(console.cursor_row(), 4);
  EXPECT_EQ(console.cursor_column(), 20);
  console.tab_to(20);  // already there
  EXPECT_EQ(console.cursor_row(), 4);
  console.tab_to(5);
  EXPECT_EQ(console.cursor_row(), 5);
  EXPECT_EQ(console.cursor_column(), 5);
  console.locate(25, 40);
  console.tab_to(2);  // on the bottom row the grid scrolls
  EXPECT_EQ(console.cursor_row(), 25);
  EXPECT_EQ(console.cursor_column(), 2);
}

TEST_F(ConsoleTest, NumbersInFreeAndPictureFormat) {
  console.print_number(200.0f);
  console.print_number(-1.2f, EndLine::yes);
  console.print_number(44.0f, EndLine::no, SignBlank::bare);
  // The picture is seven characters wide, so the number comes out as " -0.250". After the two of
  // "44" it ends in column 9 and leaves the cursor in column 10.
  console.print_formatted("###.###", -0.25f);
  EXPECT_EQ(row(1), " 200 -1.2");
  EXPECT_EQ(row(2), "44 -0.250");
  EXPECT_EQ(console.cursor_row(), 2);
  EXPECT_EQ(console.cursor_column(), 10);
}

TEST_F(ConsoleTest, InputNumberWithPromptAndQuestionMark) {
  console.locate(25, 1);
  backend.type("1200\r");
  EXPECT_EQ(console.input_number(cp437(" Focale"), QuestionMark::yes), 1200.0f);
  EXPECT_EQ(row(24), " Focale? 1200");
  EXPECT_EQ(console.cursor_row(), 25);
  EXPECT_EQ(console.cursor_column(), 1);
  // Every key was read with the entry cursor shown after the text typed so far.
  ASSERT_EQ(backend.presents.size(), 5u);
  ASSERT_TRUE(backend.presents[0].has_value());
  EXPECT_EQ(backend.presents[0]->row, 25);
  // The prompt takes seven columns and the question mark with its blank two more, so typing starts
  // in column 10. Four digits later, before Enter, the cursor stands in column 14.
  EXPECT_EQ(backend.presents[0]->column, 10);
  EXPECT_EQ(backend.presents[4]->column, 14);
}

TEST_F(ConsoleTest, EntryCursorAfterColumn80StandsWhereTheNextCharacterGoes) {
  console.set_mode(ScreenMode::graphics);
  console.locate(28, 1);
  // 81 characters and Enter make 82 waits, each with one present before it. So presents[n] shows
  // the cursor after n typed characters.
  backend.type(std::string(80, '0') + "2\r");
  console.input_number("", QuestionMark::no);
  ASSERT_EQ(backend.presents.size(), 82u);
  EXPECT_EQ(backend.presents[79]->row, 28);
  EXPECT_EQ(backend.presents[79]->column, 80);
  // Column 80 filled: the next key goes to row 29, column 1, and so does the
  // cursor.
  EXPECT_EQ(backend.presents[80]->row, 29);
  EXPECT_EQ(backend.presents[80]->column, 1);
  EXPECT_EQ(console.screen().cell(29, 1).character, '2');
  EXPECT_EQ(backend.presents[81]->column, 2);

  // On the bottom row the next key scrolls the grid first: until then the
  // cursor stays under column 80.
  backend.presents.clear();
  console.locate(30, 1);
  backend.type(std::string(80, '0') + "\r");
  console.input_number("", QuestionMark::no);
  ASSERT_EQ(backend.presents.size(), 81u);
  EXPECT_EQ(backend.presents[80]->row, 30);
  EXPECT_EQ(backend.presents[80]->column, 80);
}

TEST_F(ConsoleTest, InputNumberEchoesInTheCurrentColour) {
  console.set_color(11);
  backend.type("5\r");
  console.input_number("x", QuestionMark::no);
  EXPECT_EQ(row(1), "x5");
  EXPECT_EQ(console.screen().cell(1, 2).attribute, 11);
}

TEST_F(ConsoleTest, InputNumberEmptyLineGivesZero) {
  backend.type("\r");
  // An empty line is accepted as zero and is not refused, so no second prompt follows.
  EXPECT_EQ(console.input_number("D", QuestionMark::yes), 0.0f);
  EXPECT_EQ(row(1), "D?");
  EXPECT_EQ(console.cursor_row(), 2);
}

TEST_F(ConsoleTest, InputNumberRedoFromStartAsksAgainOnTheFollowingRow) {
  struct Case {
    const char* line;
  };
  // Refused are text, two values on one line, an exponent without digits, a value beyond single
  // precision (its largest is about 3.4e38) and a blank inside the number.
  const Case refused[] = {{"abc"}, {"1,2"}, {"1E"}, {"1e39"}, {"1 2"}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.line);
    console.clear_screen();
    console.locate(3, 1);
    backend.type(c.line);
    // The first Enter ends the refused line, and the rest answers the second prompt.
    backend.type("\r-2.5\r");
    EXPECT_EQ(console.input_number("N", QuestionMark::yes), -2.5f);
    EXPECT_EQ(row(3), std::string("N? ") + c.line);
    EXPECT_EQ(row(4), "Redo from start");
    EXPECT_EQ(row(5), "N? -2.5");
    EXPECT_EQ(console.cursor_row(), 6);
    EXPECT_EQ(console.cursor_column(), 1);
  }
}

TEST_F(ConsoleTest, InputNumberRedoOnTheBottomRowScrolls) {
  console.locate(25, 1);
  backend.type("x\r7\r");
  EXPECT_EQ(console.input_number("Y", QuestionMark::no), 7.0f);
  // Three line ends happen on the bottom row: after the refused entry, the message and the good
  // entry. Each scrolls by one, so "Yx" rises from row 25 to row 22.
  EXPECT_EQ(row(22), "Yx");
  EXPECT_EQ(row(23), "Redo from start");
  EXPECT_EQ(row(24), "Y7");
  EXPECT_EQ(row(25), "");
}

TEST_F(ConsoleTest, InputNumberBackspaceRemovesTheLastCharacter) {
  // The third Backspace finds nothing to remove and must leave the prompt alone. Then "9x" loses
  // its x and gains a 5, which gives 95.
  backend.type("12\b\b\b9x\b5\r");  // one Backspace too many stops at the prompt
  EXPECT_EQ(console.input_number("v", QuestionMark::yes), 95.0f);
  EXPECT_EQ(row(1), "v? 95");
}

TEST_F(ConsoleTest, InputNumberBackspaceAcrossARowWrap) {
  console.set_mode(ScreenMode::graphics);
  console.locate(30, 75);
  backend.type("1234567");  // wraps after "1234" and scrolls
  // The five Backspaces remove 7, 6 and 5 from row 30, then 4 and 3 from the end of row 29. What
  // is left is "12", and the 9 makes it 129.
  backend.type("\b\b\b\b\b9\r");
  EXPECT_EQ(console.input_number("", QuestionMark::yes), 129.0f);
  EXPECT_EQ(row(29), std::string(74, ' ') + "? 129");
  EXPECT_EQ(row(30), "");
  // The erased cells of row 30 hold no glyph pixels.
  for (int y = 16 * 29; y < 16 * 30; ++y) {
    for (int x = 0; x < 640; ++x) ASSERT_EQ(console.screen().pixel(x, y), 0) << x << ", " << y;
  }
}

TEST_F(ConsoleTest, InputNumberIgnoresKeysWithoutACharacterAndControlKeys) {
  backend.type("4");
  // The length is given because the key starts with a zero byte, at which a plain literal would
  // end and give an empty string.
  backend.press(std::string("\0;", 2));  // F1
  backend.press(std::string("\0H", 2));  // Up
  backend.press("\x1b");                 // Esc
  backend.press("\t");
  backend.type("2\r");
  EXPECT_EQ(console.input_number("", QuestionMark::no), 42.0f);
  EXPECT_EQ(row(1), "42");
}

TEST_F(ConsoleTest, InputNumberTakesAtMost255Characters) {
  // Of the 300 keys only 255 are kept. The Backspace therefore leaves 254, which shows that the
  // surplus was dropped and not held back. The empty line that answers the redo gives the zero.
  backend.type(std::string(300, '1'));
  backend.type("\b\r");
  // 254 ones are left after the Backspace: too large for single precision.
  backend.type("\r");
  EXPECT_EQ(console.input_number("", QuestionMark::no), 0.0f);
  std::string echoed;
  for (int r = 1; r <= 4; ++r) echoed += row(r);
  EXPECT_EQ(echoed, std::string(254, '1'));
  EXPECT_EQ(row(5), "Redo from start");
}

TEST_F(ConsoleTest, InputNumberLongLinesAreStillOneNumber) {
  // The value, 2.5e-251, is far below single precision and becomes zero without a redo. A refusal
  // would ask for more keys and end in ProgramExit, so the test would notice it.
  backend.type("0." + std::string(250, '0') + "25\r");  // 254 characters
  EXPECT_EQ(console.input_number("", QuestionMark::no), 0.0f);
  backend.type(std::string(250, '0') + "12.5\r");
  EXPECT_EQ(console.input_number("", QuestionMark::no), 12.5f);
}

TEST_F(ConsoleTest, InputNumberEndsTheProgramWhenKeysRunOut) {
  // No Enter follows, so the third wait finds the queue empty and throws. input_number must let
  // the exception through and not return 12.
  backend.type("12");
  EXPECT_THROW(console.input_number("?", QuestionMark::no), ProgramExit);
}

TEST_F(ConsoleTest, KeysAndTones) {
  backend.press("a");
  backend.press(std::string("\0P", 2));
  EXPECT_EQ(console.poll_key(), "");  // nothing typed ahead
  EXPECT_EQ(console.read_key(), "a");
  console.wait_key();
  EXPECT_FALSE(backend.keys_left());
  // None of the three key calls is a line entry, so no entry cursor may be shown. The count below
  // expects three presents, including the one from poll_key, which found no key.
  for (const auto& cursor : backend.presents) EXPECT_FALSE(cursor.has_value());
  EXPECT_EQ(backend.presents.size(), 3u);
  console.tone(440, 2.5);
  ASSERT_EQ(backend.tones.size(), 1u);
  EXPECT_EQ(backend.tones[0], std::make_pair(440.0, 2.5));
}

}  // namespace
}  // namespace foucault

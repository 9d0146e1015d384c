// Pasting into a line entry: the first line of the text typed as keys, taken
// or refused exactly as typed ones; outside a line entry a paste does nothing.
#include "console/paste.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cp437.h"
#include "shell/program_flow.h"
#include "support/script_backend.h"

namespace foucault {
namespace {

TEST(PasteKeys, TheFirstLineInCodePage437WithoutControlCharacters) {
  struct Case {
    const char* utf8;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"0.53", {"0", ".", "5", "3"}},
      {"1.05\n1.68\n", {"1", ".", "0", "5"}},
      {"2\r\n3", {"2"}},
      {"\n4", {}},
      {"", {}},
      {"1\t2\b3\x1b", {"1", "2", "3"}},
      {"-é", {"-", cp437("é")}},
      {"\xe2\x82\xac"
       "7",
       {"7"}},  // the euro sign is not in the code page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(paste_keys(c.utf8), c.keys);
  }
}

struct Stop {
  std::vector<std::string> text;
  std::vector<std::uint8_t> pixels;
  std::size_t tones = 0;
  int status = -1;
};

// The whole program on the keys; the screen where it stopped.
Stop run_to_stop(const std::string& keys) {
  testing::ScriptedRun run(keys);
  Stop stop;
  try {
    run_program(run.console, run.state);
  } catch (const ProgramExit& exit) {
    stop.status = exit.status;
  }
  stop.text = run.console.screen().text_lines();
  stop.pixels = run.console.screen().compose().pixels;
  stop.tones = run.backend.tones().size();
  return stop;
}

constexpr const char* kToReadings = "x200\n1200\n\n-1\n\n\n\n\n0\n";

TEST(Paste, ALineEntryTakesOrRefusesPastedKeysAsTypedOnes) {
  struct Case {
    const char* pasted;
    const char* typed;
  };
  const Case cases[] = {
      {"{Paste:0.53}\n", "0.53\n"},
      {"{Paste:0,53}\n", "0,53\n"},  // Redo from start
      {"{Paste:0,53}\n{Paste:0.53}\n{Paste:1.05\n9}\n", "0,53\n0.53\n1.05\n"},
      {"0.{Paste:53}\n", "0.53\n"},
      {"{Paste:0.539}{Backspace}\n", "0.53\n"},
      {"{Paste:  1.05  }\n", "  1.05  \n"},
      {"{Paste:1\tE2}\n", "1E2\n"},
      {"{Paste:é}\n", "é\n"},
      {"{Paste:}\n", "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted);
    const Stop pasted = run_to_stop(std::string(kToReadings) + c.pasted);
    const Stop typed = run_to_stop(std::string(kToReadings) + c.typed);
    EXPECT_EQ(pasted.status, 3);
    EXPECT_EQ(pasted.text, typed.text);
    EXPECT_TRUE(pasted.pixels == typed.pixels);
  }
  const Stop refused = run_to_stop(std::string(kToReadings) + "{Paste:0,53}\n");
  bool redo = false;
  for (const std::string& line : refused.text) redo = redo || line == "Redo from start";
  EXPECT_TRUE(redo);
}

TEST(Paste, AnywhereElseItDoesNothing) {
  // At the introduction, in the menu (a typed 9 would be refused with a
  // tone, a typed 5 would end the program) and at the graph's last key.
  const std::string to_menu = std::string(kToReadings) + "0.53\n1.05\n1.68\n\n";
  const Stop introduction = run_to_stop("{Paste:x}");
  EXPECT_EQ(introduction.text, run_to_stop("").text);
  const Stop menu = run_to_stop(to_menu + "{Paste:9}{Paste:5}");
  const Stop plain_menu = run_to_stop(to_menu);
  EXPECT_EQ(menu.status, 3);
  EXPECT_EQ(menu.tones, plain_menu.tones);
  EXPECT_TRUE(menu.pixels == plain_menu.pixels);
  // A paste dropped in the menu is not kept for the next line entry.
  const Stop next_entry = run_to_stop(to_menu + "{Paste:7}3");
  EXPECT_EQ(next_entry.text, run_to_stop(to_menu + "3").text);
}

}  // namespace
}  // namespace foucault

// The headless runner from the outside: its options, exit statuses and dumps,
// and the key scripts it reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/headless/headless_backend.h"
#include "console/program_exit.h"
#include "tests/support/scratch_directory.h"

namespace foucault {
namespace {

namespace fs = std::filesystem;

class RunnerTest : public testing::ScratchDirectoryTest {
 protected:
  RunnerTest() : ScratchDirectoryTest("foucault-runner") {}

  // Runs the runner with the arguments (shell-quoted by the caller).
  int run(const std::string& arguments) {
    return testing::exit_status_of(std::string(FOUCAULT_HEADLESS_BIN) + " " + arguments + " 2>" +
                                   path("stderr.txt"));
  }
  std::vector<std::string> lines(const std::string& name) {
    std::vector<std::string> result;
    std::istringstream in(read(name));
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }
};

TEST_F(RunnerTest, WithoutKeysStopsAtTheIntroduction) {
  EXPECT_EQ(run("--screen-text " + path("t.txt") + " --screen-png " + path("t.png")), 3);
  std::vector<std::string> rows = lines("t.txt");
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], "");
  EXPECT_EQ(rows[2], "          L O G I C I E L");
  EXPECT_EQ(rows[4], "          pour le contrôle, lors de donner la forme,");
  EXPECT_EQ(rows[10], "          dont «l'étoile» est solidaire avec le couteau");
  EXPECT_EQ(rows[13], "          Il indique la précision du miroir pour Lamda=5600 Å,");
  EXPECT_EQ(rows[17], "          correspondente sur le fronte d'onde a Lamda/4.");
  // The credit lines: words from columns 20 and 25.
  EXPECT_EQ(rows[20].find_first_not_of(' '), 19u);
  EXPECT_EQ(rows[21].find_first_not_of(' '), 24u);
  EXPECT_TRUE(fs::exists(path("t.png")));
}

TEST_F(RunnerTest, AKeyGoesPastTheIntroduction) {
  EXPECT_EQ(run("--keys x --screen-text " + path("t.txt")), 3);
  EXPECT_EQ(read("t.txt").find("L O G I C I E L"), std::string::npos);
}

TEST_F(RunnerTest, UsageErrorsAndOutputErrors) {
  EXPECT_EQ(run("--bogus"), 2);
  EXPECT_EQ(run("--keys '{Nope}'"), 2);
  EXPECT_EQ(run("--keys-file " + path("missing.keys")), 2);
  EXPECT_NE(read("stderr.txt").find("cannot read key file"), std::string::npos);
  // A folder, and a file whose reading fails part way, are no more a key
  // script than a missing file.
  for (const std::string& unreadable : {dir_.string(), std::string("/proc/self/mem")}) {
    SCOPED_TRACE(unreadable);
    EXPECT_EQ(run("--keys-file " + unreadable), 2);
    EXPECT_NE(read("stderr.txt").find("cannot read key file " + unreadable), std::string::npos);
  }
  // A snapshot is a file in the snapshot folder, never a path out of it.
  for (const std::string name : {"../x", "a/b", "..", ".", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(run("--snapshots " + path("snaps") + " --keys '{Snap:" + name + "}x'"), 2);
  }
  EXPECT_FALSE(fs::exists(path("x.png")));
  EXPECT_EQ(run("--screen-text " + path("no/such/dir/t.txt")), 1);
  EXPECT_EQ(run("--help"), 0);
}

TEST_F(RunnerTest, HeldKeyAtTheMenuSoundsOneToneAndTheGraphItsTen) {
  // To the menu, then a refused key held (its repeats typed ahead), then 2.
  std::ofstream(path("keys.txt"))
      << "x200\n1200\n\n-1\n\n\n\n\n0\n0.53\n1.05\n1.68\n\na{Ahead}a{Ahead}a{Ahead}a{Ahead}2";
  EXPECT_EQ(run("--keys-file " + path("keys.txt") + " --tones " + path("tones.txt")), 3);
  const std::vector<std::string> tones = lines("tones.txt");
  ASSERT_EQ(tones.size(), 11u);
  EXPECT_EQ(tones[0].substr(0, 3), "500");
  for (std::size_t k = 1; k < tones.size(); ++k) EXPECT_NE(tones[k].substr(0, 3), "500") << k;
}

TEST_F(RunnerTest, SnapshotIsTakenWhenTheProgramNextReadsAKey) {
  EXPECT_EQ(run("--snapshots " + dir_.string() + " --keys '{Snap:intro}x'"), 3);
  EXPECT_NE(read("intro.txt").find("L O G I C I E L"), std::string::npos);
  EXPECT_TRUE(fs::exists(path("intro.png")));
}

TEST_F(RunnerTest, APasteTypesIntoTheLineEntry) {
  const std::string keys = "x200\n1200\n\n-1\n\n\n\n\n0\n";
  EXPECT_EQ(run("--keys '" + keys + "{Paste:0,53}\n{Paste:0.53}\n' --screen-text " + path("p.txt")),
            3);
  EXPECT_EQ(run("--keys '" + keys + "0,53\n0.53\n' --screen-text " + path("t.txt")), 3);
  EXPECT_EQ(read("p.txt"), read("t.txt"));
  EXPECT_NE(read("p.txt").find("Redo from start"), std::string::npos);
}

TEST(KeyScript, NamedKeysAndCharacters) {
  std::vector<ScriptItem> items =
      parse_key_script("aé\n{Enter}{Esc}{F1}{F11}{Up}{{{Ahead}5{Snap:x}");
  std::vector<std::string> keys;
  for (const ScriptItem& item : items) keys.push_back(item.text);
  std::vector<std::string> expected = {"a",
                                       cp437("é"),
                                       "\r",
                                       "\r",
                                       "\x1b",
                                       std::string("\0;", 2),
                                       std::string("\0\x85", 2),
                                       std::string("\0H", 2),
                                       "{",
                                       "5",
                                       "x"};
  EXPECT_EQ(keys, expected);
  EXPECT_TRUE(items[9].ahead);
  EXPECT_FALSE(items[8].ahead);
  EXPECT_EQ(items[10].kind, ScriptItem::Kind::snapshot);
  EXPECT_THROW(parse_key_script("{Foo}"), ScriptError);
  EXPECT_THROW(parse_key_script("{Enter"), ScriptError);
}

TEST(KeyScript, AStrayByteIsDroppedAloneAndKeepsWhatFollows) {
  struct Case {
    const char* script;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"1\xff\n2", {"1", "\r", "2"}},
      {"\xe9\n\n\n", {"\r", "\r", "\r"}},  // a Latin-1 é
      {"\xe2\x82\n5", {"\r", "5"}},        // a cut three-byte sequence
      {"5\xc3", {"5"}},                    // cut at the end of the script
      {"\xc3\xa9\n", {cp437("é"), "\r"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<std::string> keys;
    for (const ScriptItem& item : parse_key_script(c.script)) keys.push_back(item.text);
    EXPECT_EQ(keys, c.keys);
  }
}

// The compact script holds every item as read, and scripts joined keep
// their snapshots' names and pastes with the right items.
TEST(KeyScript, TheCompactScriptHoldsWhatWasRead) {
  const std::string first = "{Snap:a}1{Ahead}{F11}{Paste:x y}";
  const std::string second = "{Paste:zz}{Snap:b}{Esc}\u00e9";
  KeyScript joined = KeyScript::parse(first);
  joined.append(KeyScript::parse(second));
  std::vector<ScriptItem> expected = parse_key_script(first);
  for (ScriptItem& item : parse_key_script(second)) expected.push_back(std::move(item));
  ASSERT_EQ(joined.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const ScriptItem item = joined.item(i);
    EXPECT_EQ(item.kind, expected[i].kind);
    EXPECT_EQ(item.text, expected[i].text);
    EXPECT_EQ(item.ahead, expected[i].ahead);
  }
  // A key of more than two bytes, which no script gives, is kept whole.
  const KeyScript longer({{ScriptItem::Kind::key, "abc", true}});
  EXPECT_EQ(longer.item(0).text, "abc");
  EXPECT_TRUE(longer.item(0).ahead);
}

TEST(KeyScript, PollFindsOnlyKeysTypedAhead) {
  HeadlessBackend backend("1{Ahead}2");
  EXPECT_EQ(backend.poll_key(), "");
  EXPECT_EQ(backend.wait_key(), "1");
  EXPECT_EQ(backend.poll_key(), "2");
  EXPECT_THROW(backend.wait_key(), ProgramExit);
}

}  // namespace
}  // namespace foucault

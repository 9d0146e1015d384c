// The journal written by the headless runner: the sets of a session, the
// screens left exactly as without a journal when it cannot be written, two
// runners appending to one journal at once, and a runner killed mid-session.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch_directory.h"

// Spawns the headless binary on a file of keys, waits for it or kills it, and judges the run by
// its exit status and by what it left on disk: journal, standard error and screen dumps. The
// fixture starts the process and reads its files back as text, and line_pattern() decides whether
// a journal line is whole. Keys are put together as kFirstSet, then next_set() once for each
// further set, then a closing 5. That order matters, because the 3 that opens next_set() is a menu
// choice and kFirstSet is what brings the runner to the menu.
extern char** environ;

namespace foucault {
namespace {

namespace fs = std::filesystem;

// The typical run up to the menu, and a new set of readings by choice 3.
constexpr const char* kFirstSet = "x200\n1200\n\n-1\n\n\n\n\n0\n0.53\n1.05\n1.68\n\n";
// The readings must end with their own newline; the one added here is the extra Enter that
// kFirstSet also has after its last reading.
std::string next_set(const std::string& readings) { return "3" + readings + "\n"; }

class JournalRunnerTest : public foucault::testing::ScratchDirectoryTest {
 protected:
  JournalRunnerTest() : ScratchDirectoryTest("foucault-journal-runner") {}

  // Starts the runner on the keys (through a key file) with the arguments;
  // its standard error goes to `stderr_name` in the scratch folder.
  pid_t start(const std::string& keys, std::vector<std::string> args,
              const std::string& stderr_name = "stderr.txt") {
    // The key file takes its name from stderr_name, so runners alive at the same time need
    // different names or they would share both files.
    const std::string keys_file = path(stderr_name + ".keys");
    std::ofstream(keys_file, std::ios::binary) << keys;
    args.insert(args.begin(), {FOUCAULT_HEADLESS_BIN, "--keys-file", keys_file});
    // These pointers lead into the strings of args, so they are taken only after the insert above,
    // and args must not change before the spawn. The closing null marks the end of the list for
    // posix_spawn.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, path(stderr_name).c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // posix_spawn returns the error number itself, 0 for success. The child gets this process's
    // environment through environ.
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  // Gives the exit code, or -1 for a runner ended by a signal, so a crash can't pass for an
  // expected 0 or 2.
  static int wait_status(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int run(const std::string& keys, const std::vector<std::string>& args,
          const std::string& stderr_name = "stderr.txt") {
    return wait_status(start(keys, args, stderr_name));
  }

  // A file that does not exist reads as an empty string, which lets a test poll a journal before
  // the runner has created it.
  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A last line without its newline is returned like any other, so tests that care about a torn
  // end also check the last character of the text.
  static std::vector<std::string> lines(const fs::path& file) {
    std::vector<std::string> result;
    std::istringstream in(read(file));
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }
};

// A whole line of the typical mirror, any time, with these readings.
std::regex line_pattern(const std::string& readings) {
  // The readings are spliced in as regular expression text, which lets a caller pass alternatives
  // for several kinds of set. Used with regex_match, the pattern must cover the whole line, so two
  // lines run together or a cut one fail.
  return std::regex(
      R"(\{"version": 1, "time": "\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", "diameter_mm": 200, )"
      R"("focal_length_mm": 1200, "conic": -1, "zones_mm": \[44, 66, 84, 100\], )"
      R"("readings_mm": \[)" +
      readings + R"(\]\})");
}

TEST_F(JournalRunnerTest, OneLineForEverySetOfTheSession) {
  const std::string keys =
      kFirstSet + next_set("0.01\n0.55\n1.02\n1.7\n") + next_set("-0.02\n0.5\n1.08\n1.66\n") + "5";
  EXPECT_EQ(run(keys, {"--journal", path("j.jsonl")}), 0);
  const std::vector<std::string> written = lines(path("j.jsonl"));
  ASSERT_EQ(written.size(), 3u);
  EXPECT_TRUE(std::regex_match(written[0], line_pattern("0, 0.53, 1.05, 1.68"))) << written[0];
  EXPECT_TRUE(std::regex_match(written[1], line_pattern("0.01, 0.55, 1.02, 1.7"))) << written[1];
  EXPECT_TRUE(std::regex_match(written[2], line_pattern("-0.02, 0.5, 1.08, 1.66"))) << written[2];
  // Checked before the next run, which truncates the same stderr.txt.
  EXPECT_EQ(read(path("stderr.txt")), "");

  // Without --journal the runner writes none; an empty name is refused.
  EXPECT_EQ(run(keys, {}), 0);
  EXPECT_EQ(run(keys, {"--journal", ""}), 2);
}

TEST_F(JournalRunnerTest, AJournalThatCannotBeWrittenLeavesTheScreensAlone) {
  // The whole typical run with a second set, every screen kept.
  const std::string keys = std::string("{Snap:intro}x{Snap:diameter}200\n1200\n\n-1\n\n\n\n\n") +
                           "{Snap:reading}0\n0.53\n1.05\n1.68\n{Snap:scale}\n{Snap:menu}" +
                           "1{Snap:table}x2{Snap:graph}x{Snap:scale_again}\n" +
                           "3{Snap:reading_again}0\n0.5\n1\n1.7\n\n{Snap:last}5";
  fs::create_directories(dir_ / "folder_in_place");
  std::ofstream(dir_ / "plain_file") << "x";
  struct Case {
    std::string name;
    std::vector<std::string> journal_args;
    int stderr_lines;
  };
  // "none" must stay first, as the later cases are compared with its files. The failures differ in
  // kind: /dev/full opens but refuses the data, a directory can't be opened for writing, and the
  // last path goes through a plain file. Each expects one line on standard error although two sets
  // are typed, so the trouble is told once per session.
  const std::vector<Case> cases = {
      {"none", {}, 0},
      {"writable", {"--journal", path("j.jsonl")}, 0},
      {"dev_full", {"--journal", "/dev/full"}, 1},
      {"directory", {"--journal", path("folder_in_place")}, 1},
      {"under_a_file", {"--journal", path("plain_file") + "/j.jsonl"}, 1},
  };
  const std::vector<std::string> dumps = {"intro",         "diameter", "reading", "scale",
                                          "menu",          "table",    "graph",   "scale_again",
                                          "reading_again", "last"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir_ / c.name;
    fs::create_directories(out);
    std::vector<std::string> args = {"--snapshots",   out.string(),
                                     "--screen-png",  (out / "end.png").string(),
                                     "--screen-text", (out / "end.txt").string(),
                                     "--tones",       (out / "tones.txt").string()};
    args.insert(args.end(), c.journal_args.begin(), c.journal_args.end());
    // The exit status stays 0 even when the journal can't be written.
    EXPECT_EQ(run(keys, args, c.name + ".err"), 0);
    const std::vector<std::string> told = lines(dir_ / (c.name + ".err"));
    EXPECT_EQ(told.size(), static_cast<std::size_t>(c.stderr_lines));
    if (c.stderr_lines > 0) {
      EXPECT_TRUE(told[0].starts_with("foucault-headless: journal ")) << told[0];
    }
    if (c.name == "none") continue;
    for (const std::string& dump : dumps) {
      for (const char* extension : {".png", ".txt"}) {
        const std::string file = dump + extension;
        EXPECT_EQ(read(out / file), read(dir_ / "none" / file)) << file;
        // Two missing files would both read as empty and compare equal, so the dump must also have
        // content.
        EXPECT_FALSE(read(out / file).empty()) << file;
      }
    }
    for (const char* file : {"end.png", "end.txt", "tones.txt"}) {
      EXPECT_EQ(read(out / file), read(dir_ / "none" / file)) << file;
    }
  }
  // One line for the first set and one for choice 3; only the "writable" case names this journal.
  EXPECT_EQ(lines(path("j.jsonl")).size(), 2u);
}

// Keys for many sets of readings, each set told apart by its last reading.
std::string many_sets(int count, int tag) {
  std::string keys = kFirstSet;
  for (int n = 0; n < count; ++n) {
    // The last reading is the tag with one decimal taken from n: tag 3 and n = 12 give 3.2. When n
    // % 10 is 0 the journal may show a bare 3, hence the optional decimal in the patterns below.
    keys += next_set("0\n0.5\n1\n" + std::to_string(tag) + "." + std::to_string(n % 10) + "\n");
  }
  return keys + "5";
}

TEST_F(JournalRunnerTest, TwoRunnersAppendingAtOnceNeverMixTheirLines) {
  constexpr int kSets = 150;
  const pid_t first = start(many_sets(kSets, 3), {"--journal", path("j.jsonl")}, "first.err");
  const pid_t second = start(many_sets(kSets, 7), {"--journal", path("j.jsonl")}, "second.err");
  EXPECT_EQ(wait_status(first), 0);
  EXPECT_EQ(wait_status(second), 0);

  const std::string text = read(path("j.jsonl"));
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  // Accepts the first set of either runner, or a later set ending in 3 or 7 with at most one
  // decimal.
  const std::regex whole = line_pattern(R"(0(, 0\.53, 1\.05, 1\.68|, 0\.5, 1, [37](\.\d)?))");
  int from_first = 0, from_second = 0, first_sets = 0, turns = 0;
  char last = 0;
  const std::vector<std::string> written = lines(path("j.jsonl"));
  for (std::size_t i = 0; i < written.size(); ++i) {
    ASSERT_TRUE(std::regex_match(written[i], whole)) << "line " << i + 1 << ": " << written[i];
    // Neither the zones nor the first set's readings contain ", 3" or ", 7", so a match can only
    // be the tagged last reading; 0 stands for a first set.
    const char tag = written[i].find(", 3") != std::string::npos   ? '3'
                     : written[i].find(", 7") != std::string::npos ? '7'
                                                                   : 0;
    from_first += tag == '3';
    from_second += tag == '7';
    first_sets += tag == 0;
    if (tag == 0) continue;
    // Counts the changes of writer between neighbouring tagged lines. One runner wholly after the
    // other, 3 3 7 7, gives 1; at least 2, as in 3 7 3, means their writing overlapped.
    turns += last != 0 && tag != last;
    last = tag;
  }
  EXPECT_EQ(first_sets, 2);
  EXPECT_EQ(from_first, kSets);
  EXPECT_EQ(from_second, kSets);
  // The two really wrote at the same time.
  EXPECT_GE(turns, 2);
}

TEST_F(JournalRunnerTest, KilledMidSessionLeavesOnlyWholeLines) {
  // Far more sets than the 20 lines waited for, so that the runner is still typing when the signal
  // comes.
  const pid_t pid = start(many_sets(20000, 3), {"--journal", path("j.jsonl")});
  // Wait for a few sets to be written, then kill it while it types on.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The deadline keeps a runner that writes nothing from hanging the test; the line count checked
  // at the end then fails.
  while (lines(path("j.jsonl")).size() < 20 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // SIGKILL can't be caught, so the runner gets no chance to flush or tidy up, and the journal
  // holds just what had already been written.
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // kill() also succeeds on a child that has ended but has not been waited for, so only the wait
  // status shows that the signal ended it.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the runner ended before it was killed";

  const std::string text = read(path("j.jsonl"));
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  const std::regex whole = line_pattern(R"(0(, 0\.53, 1\.05, 1\.68|, 0\.5, 1, 3(\.\d)?))");
  const std::vector<std::string> written = lines(path("j.jsonl"));
  EXPECT_GE(written.size(), 20u);
  for (std::size_t i = 0; i < written.size(); ++i) {
    ASSERT_TRUE(std::regex_match(written[i], whole)) << "line " << i + 1 << ": " << written[i];
  }
}

}  // namespace
}  // namespace foucault

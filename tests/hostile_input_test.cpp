// Hostile input from the outside: endless files, devices and pipes given as
// inputs, empty option values, seeds and wavelengths out of range, pages
// written where a folder or a device is, control characters and
// bidirectional overrides in the names of a shared notebook. Each is refused
// with its message and exit status, or shown safe.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/tested_programs.h"

namespace foucault {
namespace {

namespace fs = std::filesystem;

const std::string kExample = std::string(FOUCAULT_SOURCE_DIR) + "/examples/200f6_paraboloid.toml";

class HostileInputTest : public testing::ProgramRunTest {
 protected:
  HostileInputTest() : ProgramRunTest("foucault-hostile") {}

  // Runs the program with the arguments (shell-quoted by the caller), never
  // for more than 20 seconds: a reader that waits on a pipe fails the test
  // instead of hanging it.
  int run(const std::string& program, const std::string& arguments) {
    return run_captured("cd " + dir_.string() +
                        " && env -u LANG -u LC_MESSAGES LC_ALL=C timeout 20 " + program + " " +
                        arguments);
  }

  std::string fifo() {
    const std::string name = path("fifo");
    if (!fs::exists(name)) {
      EXPECT_EQ(::mkfifo(name.c_str(), 0600), 0);
    }
    return name;
  }
};

struct Case {
  std::string arguments;
  int status;
  std::string message;  // a part of standard error
};

TEST_F(HostileInputTest, TheReportRefusesWhatItCannotReadOrWrite) {
  fs::create_directories(dir_ / "adir");
  write("adir/kept", "");
  const std::string huge = write("huge.toml", "");
  fs::resize_file(huge, (std::uintmax_t{64} << 20) + 1);  // sparse: no disc used
  const std::vector<Case> cases = {
      // Endless and special files as inputs.
      {"/dev/zero", 1, "/dev/zero: is a device, not a regular file"},
      {"--journal /dev/zero", 1, "/dev/zero: is a device, not a regular file"},
      {fifo(), 1, fifo() + ": is a pipe, not a regular file"},
      {"--journal " + fifo(), 1, fifo() + ": is a pipe, not a regular file"},
      {huge, 1, "larger than 64 MB, the most a notebook may be"},
      {"sheet " + fifo() + " --sets 2 --html s.html", 1, "is a pipe, not a regular file"},
      // Empty values, and numbers out of range.
      {kExample + " --html ''", 2, "--html: expected a file name, not an empty text"},
      {kExample + " --export ''", 2, "--export: expected a file name, not an empty text"},
      {kExample + " --session ''", 2, "--session: expected a session's name, or all"},
      {kExample + " --seed ''", 2, "--seed: expected a whole number from 0 to"},
      {kExample + " --seed -1", 2,
       "--seed: expected a whole number from 0 to 18446744073709551615"},
      {kExample + " --seed 18446744073709551616", 2, "--seed: expected a whole number"},
      {kExample + " --wavelength 1e308", 2, "--wavelength: expected a number from 200 to 2000 nm"},
      {kExample + " --wavelength 199", 2, "--wavelength: expected a number from 200 to 2000 nm"},
      {kExample + " --reading-sd 1e308", 2, "--reading-sd: expected a number from 0 to 10000 mm"},
      {"mask --diameter 200 --zones 4 --layout equal-area --svg ''", 2,
       "--svg: expected a file name"},
      {"sheet " + kExample + " --sets 2 --html ''", 2, "--html: expected a file name"},
      {"image foucault " + kExample + " --at 1 --png ''", 2, "--png: expected a file name"},
      {"image foucault " + kExample + " --at 1 --png x.png --session ''", 2,
       "--session: expected a session's name, or all"},
      {"star " + kExample + " --png-inside ''", 2, "--png-inside: expected a file name"},
      {"star " + kExample + " --png-outside ''", 2, "--png-outside: expected a file name"},
      {"star " + kExample + " --png-focus ''", 2, "--png-focus: expected a file name"},
      {"star " + kExample + " --session ''", 2, "--session: expected a session's name, or all"},
      {"star " + kExample + " --wavelength 199", 2,
       "--wavelength: expected a number from 200 to 2000 nm"},
      {"photos " + kExample + " frames.csv --html ''", 2, "--html: expected a file name"},
      {"photos " + kExample + " frames.csv --flat ''", 2, "--flat: expected a file name"},
      // Pages where a folder or a device is.
      {kExample + " --html adir/", 1, "adir/: cannot be written: names a folder, not a file"},
      {kExample + " --html adir", 1, "adir: cannot be written: is a folder, not a file"},
      {kExample + " --html .", 1, ".: cannot be written: is a folder, not a file"},
      {kExample + " --html /dev/null", 1, "/dev/null: cannot be written: is not a regular file"},
      {"mask --diameter 200 --zones 4 --layout equal-area --svg adir", 1,
       "adir: cannot be written: is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // /dev/null is a device only on POSIX.
    if (testing::kWindowsPrograms && c.arguments.find("/dev/null") != std::string::npos) continue;
    EXPECT_EQ(run(FOUCAULT_REPORT_BIN, c.arguments), c.status) << err_;
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
    EXPECT_EQ(out_, "");
  }
  // Nothing was left behind in the folder, and its file is as it was.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "adir"), fs::directory_iterator()), 1);
}

// The page replaces a symbolic link's name with a regular file and leaves
// the file it pointed to as it was, and the temporary it was written in is
// gone.
TEST_F(HostileInputTest, APageReplacesALinkWithAFileOfItsOwn) {
  const std::string target = write("target.html", "kept");
  fs::create_symlink(target, dir_ / "link.html");
  ASSERT_EQ(run(FOUCAULT_REPORT_BIN, kExample + " --html link.html"), 0) << err_;
  EXPECT_FALSE(fs::is_symlink(dir_ / "link.html"));
  EXPECT_NE(read("link.html").find("<html"), std::string::npos);
  EXPECT_EQ(read("target.html"), "kept");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()),
            4);  // + out, err
}

TEST_F(HostileInputTest, TheHeadlessRunnerRefusesEndlessKeyFiles) {
  const std::string huge = write("huge.keys", "");
  fs::resize_file(huge, (std::uintmax_t{64} << 20) + 1);
  const std::vector<Case> cases = {
      {"--keys-file /dev/zero", 2, "cannot read key file /dev/zero: not a regular file"},
      {"--keys-file " + fifo(), 2, "cannot read key file " + fifo() + ": not a regular file"},
      {"--keys-file " + huge, 2, "larger than 64 MB, the most a key file may be"},
      {"--keys-file " + dir_.string(), 2, "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(run(FOUCAULT_HEADLESS_BIN, c.arguments), c.status);
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
  }
}

// A shared notebook's name, session and notes: control characters (C0, C1,
// DEL) never reach the terminal, an unterminated right-to-left override
// never turns the text after it in the page, and the export's confirmation
// keeps the whole name.
TEST_F(HostileInputTest, NamesOfASharedNotebookAreShownSafe) {
  const std::string notebook = write("shared.toml", R"([mirror]
name = "a\u0000b\u001b[31mred\u009b\u007f\u202Eevil"
diameter = 200
radius_of_curvature = 2400
conic = -1
zones = [44, 66, 84, 100]
[[set]]
date = 2026-12-20
session = "s\u001b]0;title\u0007"
notes = "n\u001b[2J"
readings = [0, 0.52, 1.06, 1.66]
)");
  ASSERT_EQ(run(FOUCAULT_REPORT_BIN, notebook), 0) << err_;
  for (const char bad : {'\0', '\x1b', '\x07', '\x7f'}) {
    EXPECT_EQ(out_.find(bad), std::string::npos) << static_cast<int>(bad);
  }
  EXPECT_EQ(out_.find("\xc2\x9b"), std::string::npos);  // C1 CSI
  EXPECT_NE(out_.find("Mirror: a\\x00b\\x1b[31mred\\u009b\\x7f\u202Eevil"), std::string::npos)
      << out_;
  EXPECT_NE(out_.find("s\\x1b]0;title\\x07"), std::string::npos) << out_;
  EXPECT_NE(out_.find("n\\x1b[2J"), std::string::npos) << out_;

  ASSERT_EQ(run(FOUCAULT_REPORT_BIN, notebook + " --html page.html"), 0) << err_;
  const std::string page = read("page.html");
  // Every user text between an isolate and its end: the override stops there.
  EXPECT_NE(page.find("<h1>\u2068a\xef\xbf\xbd"
                      "b"),
            std::string::npos);
  EXPECT_NE(page.find("\u202Eevil\u2069</h1>"), std::string::npos);
  EXPECT_NE(page.find("\u2068s"), std::string::npos);
  EXPECT_NE(page.find("\u202Eevil\u2069 — "), std::string::npos);  // the title

  ASSERT_EQ(run(FOUCAULT_REPORT_BIN, notebook + " --export again.toml"), 0) << err_;
  EXPECT_NE(out_.find("the mirror a\\x00b\\x1b[31mred\\u009b\\x7f\u202Eevil and its 1 set"),
            std::string::npos)
      << out_;

  ASSERT_EQ(run(FOUCAULT_REPORT_BIN, "sheet " + notebook + " --sets 2 --html sheet.html"), 0)
      << err_;
  EXPECT_NE(read("sheet.html").find("\u202Eevil\u2069"), std::string::npos);
}

// The headless runner's peak RSS, from the kernel's account of the child.
long peak_rss_kb(const std::vector<std::string>& arguments) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 3) {
    return -1;
  }
  return usage.ru_maxrss;
}

// A menu walk (back to the readings, four of them, the graph and its scale,
// the table) keeps nothing: a thousand of them need the memory of ten.
TEST_F(HostileInputTest, MemoryStaysFlatOverAnyNumberOfMenuWalks) {
  // The memory measured is the process's own, which under Wine is Wine's.
  if (testing::kWindowsPrograms) GTEST_SKIP() << "the Linux process's memory";
  const std::string first = "x200\n1200\n\n-1\n\n\n\n\n0\n0.53\n1.05\n1.68\n\n";
  const std::string walk = "30\n0.5\n1\n1.6\n\n2x\n1x";
  std::string ten = first;
  std::string thousand = first;
  for (int i = 0; i < 10; ++i) ten += walk;
  for (int i = 0; i < 1000; ++i) thousand += walk;
  const long few = peak_rss_kb({FOUCAULT_HEADLESS_BIN, "--keys-file", write("10.keys", ten)});
  const long many =
      peak_rss_kb({FOUCAULT_HEADLESS_BIN, "--keys-file", write("1000.keys", thousand)});
  ASSERT_GT(few, 0);
  ASSERT_GT(many, 0);
  EXPECT_LE(static_cast<double>(many), 1.1 * static_cast<double>(few))
      << "10 walks: " << few << " kB, 1000 walks: " << many << " kB";
}

}  // namespace
}  // namespace foucault

// Replacing a file whole and locking it for that: the mode the new file
// gets, what is left in the folder, and who waits for whom.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/files.h"

namespace foucault::platform {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty scratch folder, cleared before and after, in which `replace_file` and
// `FileLock` act on real files. The tests then read back content, mode and folder listing. Since
// the listing is compared whole, a stray temporary file fails a test just as a wrong result does.
class PlatformFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at once apart; tests within one process share the
    // name, hence the clearing first.
    folder_ = fs::temp_directory_path() / ("platform-files-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string path(const std::string& name) const { return (folder_ / name).string(); }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_))
      found.push_back(entry.path().filename().string());
    // Directory iteration has no specified order, so sort before comparing.
    std::sort(found.begin(), found.end());
    return found;
  }
  static std::string text_of(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static unsigned mode_of(const std::string& file) {
    struct stat info {};
    // `lstat` reports on a link itself, not its target. The mask drops the file type bits; 0
    // stands for a failed call.
    return ::lstat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
  }

  fs::path folder_;
};

TEST_F(PlatformFiles, AReplacementHasTheModeAskedForOrThatOfANewFile) {
  struct Case {
    mode_t umask;
    std::optional<unsigned> mode;
    unsigned expected;
  };
  // With no mode given, 0666 less the umask is expected: 022 gives 0644, 077 gives 0600. An
  // explicit 0640 must survive umask 077, which would cut it to 0600. From the second case on, the
  // file already exists with another mode, which must not carry over.
  for (const Case& c : {Case{022, std::nullopt, 0644}, Case{077, std::nullopt, 0600},
                        Case{077, 0640, 0640}, Case{022, 0600, 0600}}) {
    // The umask belongs to the whole process, so it is put back before any assertion can leave the
    // test.
    const mode_t before = ::umask(c.umask);
    const std::string file = path("page.html");
    const std::string failure = replace_file(file, "<p>new</p>", c.mode);
    ::umask(before);
    ASSERT_EQ(failure, "");
    EXPECT_EQ(mode_of(file), c.expected) << "umask " << c.umask;
    EXPECT_EQ(text_of(file), "<p>new</p>");
    EXPECT_EQ(names(), std::vector<std::string>{"page.html"});
  }
}

TEST_F(PlatformFiles, ALinkIsReplacedByAFileItsTargetLeftAsItWas) {
  std::ofstream(path("target.html")) << "old";
  fs::create_symlink(path("target.html"), path("link.html"));
  ASSERT_EQ(replace_file(path("link.html"), "new"), "");
  // Reading through the link would show "new" even if the target had been overwritten; this check
  // and the one on the target rule that out.
  EXPECT_FALSE(fs::is_symlink(path("link.html")));
  EXPECT_EQ(text_of(path("link.html")), "new");
  EXPECT_EQ(text_of(path("target.html")), "old");
}

TEST_F(PlatformFiles, AReplacementThatCannotBeMadeSaysWhyAndLeavesNothing) {
  EXPECT_NE(replace_file(path("none/page.html"), "text"), "");
  fs::create_directories(path("folder"));
  EXPECT_NE(replace_file(path("folder"), "text"), "");
  EXPECT_EQ(names(), std::vector<std::string>{"folder"});
}

TEST_F(PlatformFiles, ALockIsWaitedForAndNamesWhatItCannotHold) {
  const std::string file = path("mirror.toml");
  std::ofstream(file) << "[mirror]\n";
  fs::permissions(file, fs::perms(0640));
  {
    const FileLock first(file, std::chrono::milliseconds(100));
    ASSERT_EQ(first.state(), FileLock::State::held);
    EXPECT_EQ(first.mode(), 0640u);
    // Read while held, through another handle.
    EXPECT_EQ(text_of(file), "[mirror]\n");
    // Both locks are in one process, so they must exclude each other by handle; POSIX record
    // locks, owned by the process, would let this one through.
    const FileLock second(file, std::chrono::milliseconds(50));
    EXPECT_EQ(second.state(), FileLock::State::busy);
  }
  // Leaving the block destroyed the first lock, which must release the file.
  EXPECT_EQ(FileLock(file, std::chrono::milliseconds(50)).state(), FileLock::State::held);

  const FileLock missing(path("none.toml"), std::chrono::milliseconds(50));
  EXPECT_EQ(missing.state(), FileLock::State::unreadable);
  EXPECT_NE(missing.reason(), "");
  EXPECT_EQ(FileLock(folder_.string(), std::chrono::milliseconds(50)).state(),
            FileLock::State::not_regular);
}

}  // namespace
}  // namespace foucault::platform

// The append as a transaction on the notebook's file: lock, read, check,
// replace, unlock. The lock is the file's own flock, so it moves with the
// file: an appender that waited on a file another has since replaced finds
// the name on a new file and takes that one's lock instead.
#include "notebook/notebook_append.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "notebook/file_replace.h"
#include "notebook/input_file.h"
#include "notebook/notebook.h"

namespace foucault::notebook {

namespace {

// How long an appender waits for another to finish: each holds the lock
// for one read and one write of a page of text, a few milliseconds.
constexpr auto kLockPatience = std::chrono::seconds(20);

[[noreturn]] void refuse(const std::string& path, const std::string& what) {
  throw InputError(path, 0, 0, "", what);
}

std::size_t set_count(const Notebook& book) {
  std::size_t count = 0;
  for (const analysis::Session& session : book.sessions) count += session.sets.size();
  return count;
}

bool same_mirror(const analysis::Mirror& a, const analysis::Mirror& b) {
  return a.diameter_mm == b.diameter_mm && a.radius_of_curvature_mm == b.radius_of_curvature_mm &&
         a.conic == b.conic && a.tester == b.tester && a.zones_mm == b.zones_mm &&
         a.effective_radius == b.effective_radius && a.effective_radii_mm == b.effective_radii_mm &&
         a.obstruction_mm == b.obstruction_mm;
}

// The notebook's file open and locked, the name still on it.
class LockedFile {
 public:
  explicit LockedFile(const std::string& path) : path_(path) {
    const auto give_up = std::chrono::steady_clock::now() + kLockPatience;
    for (;;) {
      fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
      if (fd_ < 0) refuse(path_, std::string("cannot be read: ") + std::strerror(errno));
      struct stat held {};
      if (::fstat(fd_, &held) != 0 || !S_ISREG(held.st_mode)) {
        close();
        refuse(path_, "is not a regular file: sets can be added only to a notebook file");
      }
      bool locked = false;
      while (!(locked = ::flock(fd_, LOCK_EX | LOCK_NB) == 0)) {
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        if (std::chrono::steady_clock::now() > give_up) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      if (!locked) {
        close();
        refuse(path_, "is being changed by another program; try again once it has finished");
      }
      // Another appender may have replaced the file while this one waited.
      struct stat named {};
      if (::stat(path_.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
          named.st_ino == held.st_ino) {
        mode_ = held.st_mode & 07777;
        return;
      }
      close();
      if (std::chrono::steady_clock::now() > give_up) {
        refuse(path_, "is being changed by another program; try again once it has finished");
      }
    }
  }
  ~LockedFile() { close(); }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  mode_t mode() const { return mode_; }

 private:
  void close() {
    if (fd_ >= 0) ::close(fd_);  // the lock goes with the descriptor
    fd_ = -1;
  }
  std::string path_;
  int fd_ = -1;
  mode_t mode_ = 0644;
};

}  // namespace

void append_sets(const std::string& path, std::string_view sets_toml,
                 const analysis::Mirror* mirror) {
  if (sets_toml.substr(0, 7) != "[[set]]") {
    refuse(path, "the text to add is not a [[set]] of readings");
  }
  // Through a symbolic link to the file itself: the link stays a link.
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(path, error);
  if (error) refuse(path, "cannot be read: " + error.message());
  const std::string target = real.string();

  const LockedFile lock(target);
  std::string text = InputFile(target, kMaxNotebookBytes, "a notebook").rest();
  // Both readings name the file as the user gave it.
  const Notebook before = read_notebook_text(path, text);
  if (mirror != nullptr && !same_mirror(before.mirror, *mirror)) {
    refuse(path,
           "its mirror was changed while the sets were worked out; no set is added (run "
           "the command again)");
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += '\n';
  text += sets_toml;
  if (text.back() != '\n') text += '\n';
  if (text.size() > kMaxNotebookBytes) {
    refuse(path, "would grow larger than " + std::to_string(kMaxNotebookBytes >> 20) +
                     " MB, the most a notebook may be; no set is added");
  }
  const Notebook after = read_notebook_text(path, text);
  if (set_count(after) <= set_count(before)) {
    refuse(path, "the text to add holds no set of readings");
  }
  if (const std::string failure = replace_file(target, text, lock.mode()); !failure.empty()) {
    refuse(path, "cannot be written: " + failure);
  }
}

}  // namespace foucault::notebook

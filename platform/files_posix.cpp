// The file operations on POSIX.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <thread>

#include "platform/files.h"

namespace foucault::platform {

int open_for_reading(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

void finish_opening(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

FileKind file_kind(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return FileKind::none;
  if (S_ISREG(info.st_mode)) return FileKind::regular;
  if (S_ISLNK(info.st_mode)) return FileKind::link;
  if (S_ISDIR(info.st_mode)) return FileKind::folder;
  return FileKind::other;
}

int open_null_for_writing() { return ::open("/dev/null", O_WRONLY | O_CLOEXEC); }

void create_private_folders(const std::string& file) {
  std::filesystem::path folder;
  for (const std::filesystem::path& part : std::filesystem::path(file).parent_path()) {
    folder /= part;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
  }
}

namespace {

bool write_and_sync(int fd, std::string_view content, int& error) {
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  // On the disk before it takes the old file's place (EINVAL: a file system
  // with nothing to sync).
  if (::fsync(fd) != 0 && errno != EINVAL) {
    error = errno;
    return false;
  }
  return true;
}

// A name for the temporary file beside the target, hidden and unlikely to
// be taken; the caller tries another on EEXIST.
std::string hidden_name(const std::filesystem::path& folder, const std::filesystem::path& target,
                        unsigned long long salt) {
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%012llx", salt & 0xFFFFFFFFFFFFULL);
  return (folder / ("." + target.filename().string() + suffix)).string();
}

// The new name itself made lasting; a folder that cannot be synced costs
// nothing more.
void sync_folder(const std::filesystem::path& folder) {
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace

std::string replace_file(const std::string& path, std::string_view content,
                         std::optional<unsigned> mode) {
  const std::filesystem::path target(path);
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::random_device entropy;
  const unsigned long long salt = (static_cast<unsigned long long>(entropy()) << 32) ^ entropy() ^
                                  static_cast<unsigned long long>(::getpid());
  // Without a mode, that of any new file: open's 0666 less the umask.
  const mode_t created = mode ? static_cast<mode_t>(*mode) : 0666;

  // Nameless until linkat gives it a name just before the rename, so that a
  // kill before then leaves no file.
  int error = 0;
  int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, created);
  if (fd >= 0) {
    // The umask takes bits from the mode given to open; a mode asked for
    // is had whole.
    if (mode) ::fchmod(fd, created);
    if (!write_and_sync(fd, content, error)) {
      ::close(fd);
      return std::strerror(error);
    }
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    for (unsigned long long attempt = 0; attempt < 100; ++attempt) {
      const std::string named = hidden_name(folder, target, salt + attempt);
      if (::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno == EEXIST) continue;
        break;
      }
      ::close(fd);
      if (std::rename(named.c_str(), path.c_str()) != 0) {
        error = errno;
        ::unlink(named.c_str());
        return std::strerror(error);
      }
      sync_folder(folder);
      return "";
    }
    ::close(fd);
    // No /proc, or a link refused: the named way below.
  }

  // A file system without nameless files: a named temporary file, removed
  // on every failure.
  std::string named;
  for (unsigned long long attempt = 0; attempt < 100; ++attempt) {
    named = hidden_name(folder, target, salt + 7919 * attempt);
    fd = ::open(named.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, created);
    if (fd >= 0 || errno != EEXIST) break;
  }
  if (fd < 0) return std::strerror(errno);
  if (mode) ::fchmod(fd, created);
  if (!write_and_sync(fd, content, error)) {
    ::close(fd);
    ::unlink(named.c_str());
    return std::strerror(error);
  }
  if (::close(fd) != 0 || std::rename(named.c_str(), path.c_str()) != 0) {
    error = errno;
    ::unlink(named.c_str());
    return std::strerror(error);
  }
  sync_folder(folder);
  return "";
}

FileLock::FileLock(const std::string& path, std::chrono::milliseconds patience) {
  // The lock is the file's own flock, so it moves with the file: a holder
  // that waited on a file another has since replaced finds the name on a
  // new file and takes that one's lock instead.
  const auto give_up = std::chrono::steady_clock::now() + patience;
  for (;;) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
      state_ = State::unreadable;
      reason_ = std::strerror(errno);
      return;
    }
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      ::close(fd);
      state_ = State::not_regular;
      return;
    }
    bool locked = false;
    while (!(locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0)) {
      if (errno != EWOULDBLOCK && errno != EINTR) break;
      if (std::chrono::steady_clock::now() > give_up) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!locked) {
      ::close(fd);
      state_ = State::busy;
      return;
    }
    // Another holder may have replaced the file while this one waited.
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino) {
      state_ = State::held;
      mode_ = held.st_mode & 07777;
      held_ = fd;
      return;
    }
    ::close(fd);
    if (std::chrono::steady_clock::now() > give_up) {
      state_ = State::busy;
      return;
    }
  }
}

// The lock goes with the descriptor.
FileLock::~FileLock() {
  if (held_ >= 0) ::close(static_cast<int>(held_));
}

namespace {

std::string errno_text() { return std::generic_category().message(errno); }

// Whether a regular file ends in the middle of a line.
bool ends_inside_a_line(int fd, const std::string& path) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0) return false;
  const int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (reader < 0) return false;
  char last = '\n';
  const bool torn = ::pread(reader, &last, 1, status.st_size - 1) == 1 && last != '\n';
  ::close(reader);
  return torn;
}

// Takes the file's lock. A holder never keeps it longer than one write; one
// that is stuck is given up on after a tenth of a second.
bool lock_briefly(int fd) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace

std::string append_journal_line(const std::string& path, const std::string& line) {
  // O_NONBLOCK: a named pipe without a reader fails at once instead of
  // holding the dialogue; it changes nothing for a regular file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return errno_text();

  // Without the lock the line is still appended whole; only the check of a
  // cut line is left out, since another program's write could fool it.
  const bool locked = lock_briefly(fd);
  const std::string text = locked && ends_inside_a_line(fd, path) ? "\n" + line : line;
  std::string failure;
  ssize_t written;
  do {
    written = ::write(fd, text.data(), text.size());
  } while (written < 0 && errno == EINTR);
  const int write_errno = errno;
  if (locked) ::flock(fd, LOCK_UN);
  errno = write_errno;
  if (written < 0) {
    failure = errno_text();
  } else if (static_cast<std::size_t>(written) != text.size()) {
    failure =
        "short write, " + std::to_string(written) + " of " + std::to_string(text.size()) + " bytes";
  } else if (::fsync(fd) != 0 && errno != EINVAL) {
    // EINVAL: a pipe or a terminal, which has nothing to sync.
    failure = errno_text();
  }
  if (::close(fd) != 0 && failure.empty() && errno != EINTR) failure = errno_text();
  return failure;
}

}  // namespace foucault::platform

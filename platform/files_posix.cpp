// The file operations on POSIX.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

std::string replace_file(const std::string& path, const std::string& content) {
  const std::filesystem::path target(path);
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return std::strerror(errno);
  // mkstemp makes the file for its owner alone; a page is as readable as any file written.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string reason = std::strerror(n < 0 ? errno : EIO);
      close(fd);
      unlink(temporary.c_str());
      return reason;
    }
    written += static_cast<std::size_t>(n);
  }
  // On the disk before it takes the old file's place.
  // (EINVAL: a file system with nothing to sync.)
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  const int sync_errno = errno;
  if (close(fd) != 0 || !synced || std::rename(temporary.c_str(), path.c_str()) != 0) {
    if (!synced) errno = sync_errno;
    const std::string reason = std::strerror(errno);
    unlink(temporary.c_str());
    return reason;
  }
  // The new name itself made lasting; a folder that cannot be synced costs nothing more.
  if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return "";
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

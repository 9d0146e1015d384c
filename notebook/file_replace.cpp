// The temporary file is opened with O_TMPFILE: it has no name until linkat
// gives it one just before the rename, so a kill before then leaves no file.
// File systems without it get a named temporary file, removed on failure.
#include "notebook/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace foucault::notebook {

namespace {

std::string system_words(int error) { return std::strerror(error); }

bool write_all(int fd, std::string_view content, int& error) {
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
  // On the disk before it takes the old file's place, so that a power cut
  // leaves the old file or the new one, never an empty one (EINVAL: a file
  // system with nothing to sync).
  if (::fsync(fd) != 0 && errno != EINVAL) {
    error = errno;
    return false;
  }
  return true;
}

// A name for the temporary file beside the target, hidden and unlikely to
// be taken; the caller retries on EEXIST.
std::string hidden_name(const std::filesystem::path& folder, const std::filesystem::path& target,
                        unsigned long long salt) {
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%012llx", salt & 0xFFFFFFFFFFFFULL);
  return (folder / ("." + target.filename().string() + suffix)).string();
}

void sync_folder(const std::filesystem::path& folder) {
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace

std::string replace_file(const std::string& path, std::string_view content, mode_t mode) {
  const std::filesystem::path target(path);
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::random_device entropy;
  const unsigned long long salt = (static_cast<unsigned long long>(entropy()) << 32) ^ entropy() ^
                                  static_cast<unsigned long long>(::getpid());

  int error = 0;
  int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd >= 0) {
    // umask takes bits from the mode given to open; the file gets them all.
    ::fchmod(fd, mode);
    if (!write_all(fd, content, error)) {
      ::close(fd);
      return system_words(error);
    }
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    for (unsigned long long attempt = 0; attempt < 100; ++attempt) {
      const std::string named = hidden_name(folder, target, salt + attempt);
      if (::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno == EEXIST) continue;
        error = errno;
        break;
      }
      ::close(fd);
      if (std::rename(named.c_str(), path.c_str()) != 0) {
        error = errno;
        ::unlink(named.c_str());
        return system_words(error);
      }
      sync_folder(folder);
      return "";
    }
    ::close(fd);
    // No /proc, or a link refused: the named way below.
  }

  // A named temporary file, removed on every failure.
  std::string named;
  for (unsigned long long attempt = 0; attempt < 100; ++attempt) {
    named = hidden_name(folder, target, salt + 7919 * attempt);
    fd = ::open(named.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) break;
  }
  if (fd < 0) return system_words(errno);
  ::fchmod(fd, mode);
  if (!write_all(fd, content, error)) {
    ::close(fd);
    ::unlink(named.c_str());
    return system_words(error);
  }
  if (::close(fd) != 0 || std::rename(named.c_str(), path.c_str()) != 0) {
    error = errno;
    ::unlink(named.c_str());
    return system_words(error);
  }
  sync_folder(folder);
  return "";
}

}  // namespace foucault::notebook

// Reading an input file in blocks with POSIX calls: the kind of file is known
// from the open descriptor before the first byte is read.
#include "notebook/input_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "notebook/notebook.h"
#include "platform/files.h"

namespace foucault::notebook {

namespace {

constexpr std::size_t kBlockBytes = 1 << 16;

std::string kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISFIFO(mode)) return "is a pipe, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
#ifdef S_ISSOCK
  if (S_ISSOCK(mode)) return "is a socket, not a regular file";
#endif
  return "is not a regular file";
}

// "64 MB", "1 GB".
std::string size_text(std::size_t bytes) {
  if (bytes >= (std::size_t{1} << 30) && bytes % (std::size_t{1} << 30) == 0) {
    return std::to_string(bytes >> 30) + " GB";
  }
  if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0) {
    return std::to_string(bytes >> 20) + " MB";
  }
  return std::to_string(bytes) + " bytes";
}

}  // namespace

InputFile::InputFile(std::string path, std::size_t max_bytes, std::string_view what)
    : path_(std::move(path)),
      max_bytes_(max_bytes),
      too_large_("larger than " + size_text(max_bytes) + ", the most " + std::string(what) +
                 " may be") {
  // Opened without waiting, so that a FIFO with no writer is refused rather
  // than waited for; a regular file reads the same either way.
  fd_ = platform::open_for_reading(path_);
  if (fd_ < 0)
    throw InputError(path_, 0, 0, "", std::string("cannot be read: ") + std::strerror(errno));
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    const int error = errno;
    ::close(fd_);
    throw InputError(path_, 0, 0, "", std::string("cannot be read: ") + std::strerror(error));
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd_);
    throw InputError(path_, 0, 0, "", kind_of(info.st_mode));
  }
  if (static_cast<unsigned long long>(info.st_size) > max_bytes_) {
    ::close(fd_);
    throw InputError(path_, 0, 0, "", too_large_);
  }
  size_ = static_cast<std::size_t>(info.st_size);
  platform::finish_opening(fd_);
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool InputFile::fill() {
  if (at_end_) return false;
  // Drop what was handed out before growing the buffer.
  if (start_ > 0) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  const std::size_t old = buffer_.size();
  buffer_.resize(old + kBlockBytes);
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data() + old, kBlockBytes);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      buffer_.resize(old);
      throw InputError(path_, 0, 0, "",
                       std::string("cannot be read to its end: ") + std::strerror(error));
    }
    buffer_.resize(old + static_cast<std::size_t>(got));
    total_ += static_cast<std::size_t>(got);
    // A file that grows while it is read is held to the same cap.
    if (total_ > max_bytes_) {
      throw InputError(path_, 0, 0, "", too_large_);
    }
    if (got == 0) at_end_ = true;
    return got > 0;
  }
}

bool InputFile::next_line(std::string& line) {
  std::size_t searched = start_;
  for (;;) {
    const std::size_t newline = buffer_.find('\n', searched);
    if (newline != std::string::npos) {
      line.assign(buffer_, start_, newline - start_);
      start_ = newline + 1;
      return true;
    }
    const std::size_t kept = buffer_.size() - start_;
    if (!fill()) break;
    searched = kept;  // fill() moved the unread bytes to the front
  }
  if (start_ >= buffer_.size()) return false;
  line.assign(buffer_, start_, std::string::npos);
  start_ = buffer_.size();
  return true;
}

std::string InputFile::rest() {
  while (fill()) {
  }
  std::string text = buffer_.substr(start_);
  start_ = buffer_.size();
  return text;
}

std::string InputFile::some(std::size_t bytes) {
  while (buffer_.size() - start_ < bytes && fill()) {
  }
  const std::size_t taken = std::min(bytes, buffer_.size() - start_);
  std::string text = buffer_.substr(start_, taken);
  start_ += taken;
  return text;
}

}  // namespace foucault::notebook

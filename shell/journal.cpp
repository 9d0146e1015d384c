// The journal line, written by hand with the fewest digits that read back to
// each stored float, and the file it is appended to.
#include "shell/journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>

#include "notebook/journal_format.h"
#include "reduction/single_precision.h"

namespace foucault {

std::string shortest_number_text(float value) {
  if (!std::isfinite(value)) return "null";
  char buffer[32];
  // Without a format or a precision, to_chars gives the shortest text that
  // reads back to the same float, in the "C" locale whatever the user's.
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string utc_time_text(std::chrono::system_clock::time_point time) {
  const std::time_t seconds =
      std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char buffer[32];
  const std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return std::string(buffer, length);
}

std::string journal_line(const MirrorSetup& mirror, const ZoneTable& zones,
                         std::chrono::system_clock::time_point time) {
  const int z = zone_count(mirror);
  auto column = [&](int zone_column) {
    std::string list = "[";
    for (int i = 1; i <= z; ++i) {
      if (i > 1) list += ", ";
      list += shortest_number_text(zones.at(i, zone_column));
    }
    return list + "]";
  };
  namespace format = notebook::journal_format;
  // Appended piece by piece (GCC 12 warns of an overlapping copy in a chain
  // of operator+ on temporaries).
  std::string line = "{";
  auto field = [&line](const char* name, const std::string& value) {
    if (line.size() > 1) line += ", ";
    line += '"';
    line += name;
    line += "\": ";
    line += value;
  };
  field(format::kVersionKey, std::to_string(format::kVersion));
  std::string quoted_time = utc_time_text(time);
  quoted_time.insert(quoted_time.begin(), '"');
  quoted_time += '"';
  field(format::kTimeKey, quoted_time);
  field(format::kDiameterKey, shortest_number_text(mirror.diameter_mm));
  field(format::kFocalLengthKey, shortest_number_text(mirror.focal_length_mm));
  field(format::kConicKey, shortest_number_text(mirror.conic));
  field(format::kZonesKey, column(kRadExt));
  field(format::kReadingsKey, column(kDro1));
  line += "}\n";
  return line;
}

JournalFile::JournalFile(std::string path, MissingFolder missing_folder, std::string program_name,
                         std::ostream& errors, JournalClock clock)
    : path_(std::move(path)),
      missing_folder_(missing_folder),
      program_name_(std::move(program_name)),
      errors_(errors),
      clock_(std::move(clock)) {}

void JournalFile::record_set(const MirrorSetup& mirror, const ZoneTable& zones) {
  const std::string failure = append(journal_line(mirror, zones, clock_()));
  last_set_kept_ = failure.empty();
  if (failure.empty() || failure_reported_) return;
  failure_reported_ = true;
  errors_ << program_name_ << ": journal " << path_ << ": " << failure
          << "; sets are not kept in it while this lasts\n";
  errors_.flush();
}

std::optional<std::string> JournalFile::file_of_last_set() const {
  if (!last_set_kept_) return std::nullopt;
  return path_;
}

namespace {

std::string errno_text() { return std::generic_category().message(errno); }

// Makes the missing folders above the file, private to the user as the
// desktop's data folders are. A failure shows when the file is opened.
void create_folders(const std::filesystem::path& file) {
  std::filesystem::path folder;
  for (const std::filesystem::path& part : file.parent_path()) {
    folder /= part;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
  }
}

// Whether a regular file ends in the middle of a line: the end of a line cut
// short by a crash or a full disk, after which a new line must start afresh
// so as not to be glued to it.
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

// Takes the file's lock, which other copies of the program take around the
// check of the last line and their write, so that one never sees another's
// line half written. A holder never keeps it longer than one write; one that
// is stuck is given up on after a tenth of a second.
bool lock_briefly(int fd) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace

std::string JournalFile::append(const std::string& line) {
  if (missing_folder_ == MissingFolder::create) create_folders(path_);
  // O_NONBLOCK: a named pipe without a reader fails at once instead of
  // holding the dialogue; it changes nothing for a regular file.
  const int fd =
      ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return errno_text();

  // Without the lock the line is still appended whole; only the check of a
  // cut line is left out, since another program's write could fool it.
  const bool locked = lock_briefly(fd);
  const std::string text = locked && ends_inside_a_line(fd, path_) ? "\n" + line : line;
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

}  // namespace foucault

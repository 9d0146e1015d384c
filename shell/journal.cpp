// The journal line, written by hand with the fewest digits that read back to
// each stored float, and the file it is appended to.
#include "shell/journal.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>

#include "notebook/journal_format.h"
#include "platform/files.h"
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

std::string JournalFile::append(const std::string& line) {
  if (missing_folder_ == MissingFolder::create) platform::create_private_folders(path_);
  return platform::append_journal_line(path_, line);
}

}  // namespace foucault

// The journal of reading sets: one JSON line appended to a file for every set
// of readings typed, so that nothing typed is lost when the program closes.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "reduction/zone_table.h"

namespace foucault {

// Where the program flow hands each set of readings once its last zone
// reading has been entered. The dialogue goes on whatever happens inside, so
// an implementation never throws and never waits on the user.
class SetJournal {
 public:
  virtual ~SetJournal() = default;
  virtual void record_set(const MirrorSetup& mirror, const ZoneTable& zones) = 0;
  // The file that holds the set last recorded, to read the session back
  // from; nothing when the set could not be kept or is kept in no file.
  virtual std::optional<std::string> file_of_last_set() const { return std::nullopt; }
};

using JournalClock = std::function<std::chrono::system_clock::time_point()>;

// The shortest decimal text that reads back to the same float, as JSON takes
// it ("0.53", "1e-05", "-0"); "null" for a value that is not finite.
std::string shortest_number_text(float value);

// The time in UTC to the second: "2026-12-23T18:40:05Z".
std::string utc_time_text(std::chrono::system_clock::time_point time);

// One line of the journal, newline included: the mirror's diameter, focal
// length and conic, the outer radius and reading of zones 1 to Z, as stored.
std::string journal_line(const MirrorSetup& mirror, const ZoneTable& zones,
                         std::chrono::system_clock::time_point time);

// What a journal does when the folder of its file does not exist.
enum class MissingFolder { create, fail };

// The journal as a file. Every set is appended with one write on a descriptor
// opened for appending, then synced: several programs may append to the same
// file at once without mixing their lines, and a crash loses at most the line
// being written. A file that cannot be written costs one line on `errors` for
// the whole run; later sets are tried again.
class JournalFile final : public SetJournal {
 public:
  JournalFile(std::string path, MissingFolder missing_folder, std::string program_name,
              std::ostream& errors, JournalClock clock = std::chrono::system_clock::now);

  void record_set(const MirrorSetup& mirror, const ZoneTable& zones) override;
  std::optional<std::string> file_of_last_set() const override;

  const std::string& path() const { return path_; }

 private:
  // Returns an empty text, or why the line could not be appended.
  std::string append(const std::string& line);

  std::string path_;
  MissingFolder missing_folder_;
  std::string program_name_;
  std::ostream& errors_;
  JournalClock clock_;
  bool failure_reported_ = false;
  bool last_set_kept_ = false;
};

}  // namespace foucault

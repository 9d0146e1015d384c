// The few file operations whose calls differ between POSIX and Windows: opening
// a file to read it, replacing a file whole and locking it for that, appending
// a line to a journal, making a user's private folders. Each has a POSIX side (files_posix.cpp)
// and a Windows side (files_windows.cpp); paths are UTF-8 on both.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace foucault::platform {

// Opens PATH for reading in binary, without waiting on a FIFO that has no
// writer and without taking a terminal: a descriptor, or -1 with errno set.
// `finish_opening` puts it back to blocking reads once it is known to be a
// regular file.
int open_for_reading(const std::string& path);
void finish_opening(int fd);

// What is at PATH, its link not followed.
enum class FileKind { none, regular, link, folder, other };
FileKind file_kind(const std::string& path);

// The null device open for writing ("/dev/null", "NUL"), or -1.
int open_null_for_writing();

// Makes each missing folder above FILE, private to the user. A failure shows
// when the file itself is opened.
void create_private_folders(const std::string& file);

// Writes CONTENT into a new file beside PATH, on the disk, then puts it in
// PATH's place in one step, so that a reader, a crash or a power cut sees the
// old file or the new one, never a part of either. The new file is made
// without a name where the file system allows it (O_TMPFILE), so that a
// program killed while writing leaves nothing behind, and gets its name only
// as it takes the old file's place. An existing file at PATH is replaced, a
// symbolic link by a file of its own name. MODE, when given, is the new
// file's permission bits, all of them; without it, those of any new file
// (0666 less the umask). Windows has no such bits: MODE is not used there.
// Empty, or why it could not (the system's words).
std::string replace_file(const std::string& path, std::string_view content,
                         std::optional<unsigned> mode = std::nullopt);

// An exclusive hold on a file that is read, changed and replaced whole
// (replace_file) by more than one program at once: while one holds it, every
// other that asks for the same file's lock waits. Once held, PATH names the
// file that was locked, even when another holder replaced it meanwhile. The
// file may be read while the lock is held, through any handle: on Windows the
// lock is not a byte range of the file, which would block other readers.
// Held by the thread that took it, and let go when the object goes.
class FileLock {
 public:
  enum class State { held, unreadable, not_regular, busy };

  // Takes the lock of the file at PATH, waiting up to PATIENCE for another
  // holder to let it go (busy after that).
  FileLock(const std::string& path, std::chrono::milliseconds patience);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  State state() const { return state_; }
  // Why the file could not be opened, when unreadable (the system's words).
  const std::string& reason() const { return reason_; }
  // The file's permission bits, for replace_file (0644 on Windows).
  unsigned mode() const { return mode_; }

 private:
  State state_ = State::busy;
  std::string reason_;
  unsigned mode_ = 0644;
  // A descriptor on POSIX, a mutex's handle on Windows.
  std::intptr_t held_ = -1;
};

// Appends LINE (which ends in a newline) to the journal at PATH, creating the
// file. When the file ends inside a line, cut short by a crash or a full disk,
// a newline goes first so that the new line is not glued to it; the check and
// the write are made under the file's lock, which other copies of the program
// take too. Empty, or why it could not.
std::string append_journal_line(const std::string& path, const std::string& line);

}  // namespace foucault::platform

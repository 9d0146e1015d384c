// The few file operations whose calls differ between POSIX and Windows: opening
// a file to read it, replacing a file whole, appending a line to a journal,
// making a user's private folders. Each has a POSIX side (files_posix.cpp)
// and a Windows side (files_windows.cpp); paths are UTF-8 on both.
#pragma once

#include <string>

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
// PATH's place in one step, so that a power cut leaves the old file or the new
// one, never an empty one. Empty, or why it could not.
std::string replace_file(const std::string& path, const std::string& content);

// Appends LINE (which ends in a newline) to the journal at PATH, creating the
// file. When the file ends inside a line, cut short by a crash or a full disk,
// a newline goes first so that the new line is not glued to it; the check and
// the write are made under the file's lock, which other copies of the program
// take too. Empty, or why it could not.
std::string append_journal_line(const std::string& path, const std::string& line);

}  // namespace foucault::platform

// Opening the files the companion reads with their limits: only a regular
// file is read (a device, a FIFO or a folder is refused before anything is
// read from it, so that /dev/zero or a pipe with no writer can neither fill
// the memory nor block), and never more than a cap.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace foucault::notebook {

// What the readers take at most: a notebook is a page of text, a journal a
// line a set for decades.
inline constexpr std::size_t kMaxNotebookBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxJournalBytes = std::size_t{1} << 30;

// An input file open for reading. Throws InputError (naming the file and, for
// a file too large, the cap) when it is not a regular file, cannot be opened,
// or holds more than `max_bytes`.
class InputFile {
 public:
  // `what` names the kind of file in the message: "a notebook".
  InputFile(std::string path, std::size_t max_bytes, std::string_view what);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The next line, without its newline; false at the end of the file. A
  // last line without a newline is still a line.
  bool next_line(std::string& line);
  // The whole rest of the file.
  std::string rest();
  // At most `bytes` more bytes (fewer at the end of the file).
  std::string some(std::size_t bytes);
  // The file's size when it was opened.
  std::size_t size_when_opened() const { return size_; }

 private:
  bool fill();  // more bytes into the buffer; false at the end

  std::string path_;
  std::size_t max_bytes_;
  std::string too_large_;  // the message for a file beyond the cap
  int fd_ = -1;
  std::size_t total_ = 0;
  std::size_t size_ = 0;
  std::string buffer_;
  std::size_t start_ = 0;  // first byte of the buffer not yet handed out
  bool at_end_ = false;
};

}  // namespace foucault::notebook

// The list of photographs of a knife-edge run: a CSV of file names and the
// knife's micrometer reading for each, in millimetres or inches.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace foucault::photos {

// A photograph that cannot be taken, or a list that does not parse: the
// message names the file (and the line, where there is one).
// File names and texts from the list are shown safe for a terminal: every
// control character but the message's own line breaks as a visible escape.
class PhotoError : public std::runtime_error {
 public:
  explicit PhotoError(const std::string& what);
};

// The most a frame list may hold: a line a photograph, for many thousands.
inline constexpr std::size_t kMaxFrameListBytes = std::size_t{16} << 20;

struct FrameEntry {
  std::string path;  // as resolved: relative names are taken from the list's folder
  double knife_mm = 0;
  int line = 0;  // where the list gives it
};

// Parses the text of a frame list: a header "file,knife_mm" or
// "file,knife_in", then one "name,number" per line (blank lines skipped; a
// name may be quoted, with "" for a quote inside). `list_path` names the file
// in messages and gives the folder relative names are taken from. Throws
// PhotoError naming the line of the first fault.
std::vector<FrameEntry> parse_frame_list(std::string_view text, const std::string& list_path);

// Reads and parses the list at `path`, a regular file of at most
// kMaxFrameListBytes. Throws PhotoError.
std::vector<FrameEntry> read_frame_list(const std::string& path);

// Splits one line of a list into its fields, as the lists above are read;
// false when a quote is left open.
bool split_list_fields(std::string_view line, std::vector<std::string>& fields);

}  // namespace foucault::photos

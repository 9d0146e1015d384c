// The keys of a pasted text.
#include "console/paste.h"

#include "console/cp437.h"

namespace foucault {

// Turns UTF-8 text into one-byte code page 437 keys, cutting a paste at its first line break.
std::vector<std::string> text_keys(std::string_view utf8) {
  std::vector<std::string> keys;
  for (const char c : cp437(utf8)) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F) continue;
    keys.emplace_back(1, c);
  }
  return keys;
}

std::vector<std::string> paste_keys(std::string_view utf8) {
  // Without a line break, npos makes substr take everything.
  return text_keys(utf8.substr(0, utf8.find_first_of("\r\n")));
}

}  // namespace foucault

// The keys of a pasted text.
#include "console/paste.h"

#include "console/cp437.h"

namespace foucault {

std::vector<std::string> paste_keys(std::string_view utf8) {
  const std::size_t end = utf8.find_first_of("\r\n");
  std::vector<std::string> keys;
  for (const char c : cp437(utf8.substr(0, end))) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F) continue;
    keys.emplace_back(1, c);
  }
  return keys;
}

}  // namespace foucault

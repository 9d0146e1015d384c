// Reading key scripts, and keeping them compact.
#include "console/headless/key_script.h"

#include <string>

#include "console/cp437.h"

namespace foucault {
namespace {

// Reads script text into items and packs each item into one 32-bit word. read_script does the
// parsing and hands every item to a callback, so parse_key_script can build plain ScriptItems
// while KeyScript::parse packs the same items through add. Keys of one or two bytes live inside
// their word; other text goes into texts_ and the word holds its index. kind and text unpack the
// words again, so they, add and the index shift in append must agree on the bit layout.
struct NamedKey {
  std::string_view name;
  std::string key;
};

// The NUL is built with an explicit length, because a plain "\0" literal would convert to an empty
// string. F1 becomes the two bytes 0 and 59.
std::string scan_key(int scan_code) { return std::string(1, '\0') + static_cast<char>(scan_code); }

const std::vector<NamedKey>& named_keys() {
  static const std::vector<NamedKey> keys = {
      {"Enter", "\r"},        {"Esc", "\x1b"},         {"Backspace", "\b"},
      {"Tab", "\t"},          {"F1", scan_key(59)},    {"F2", scan_key(60)},
      {"F3", scan_key(61)},   {"F4", scan_key(62)},    {"F5", scan_key(63)},
      {"F6", scan_key(64)},   {"F7", scan_key(65)},    {"F8", scan_key(66)},
      {"F9", scan_key(67)},   {"F10", scan_key(68)},   {"F11", scan_key(133)},
      {"F12", scan_key(134)}, {"Up", scan_key(72)},    {"Down", scan_key(80)},
      {"Left", scan_key(75)}, {"Right", scan_key(77)}, {"Home", scan_key(71)},
      {"End", scan_key(79)},  {"PgUp", scan_key(73)},  {"PgDn", scan_key(81)},
      {"Ins", scan_key(82)},  {"Del", scan_key(83)},
  };
  return keys;
}

// Length of the UTF-8 sequence that starts at `at`: what its lead byte
// announces when that many continuation bytes follow, else 1. A stray byte
// (a Latin-1 letter, a cut sequence) is then one byte alone, dropped, and
// never takes the newline or the characters after it with it.
std::size_t utf8_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // Checked before the loop so that text[at + k] stays in range: a lead byte 0xE2 with only one
  // byte after it counts as length 1.
  if (at + length > text.size()) return 1;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// The one reader of scripts: hands each item to `add(kind, text, ahead)`.
template <typename Add>
void read_script(std::string_view utf8, Add&& add) {
  // Stays set until the next key takes it; snapshots and pastes in between leave it alone, so
  // {Ahead}{Snap:a}x marks x.
  bool ahead = false;
  auto add_key = [&](std::string_view key) {
    add(ScriptItem::Kind::key, key, ahead);
    ahead = false;
  };
  std::size_t i = 0;
  while (i < utf8.size()) {
    char c = utf8[i];
    if (c == '{') {
      // Must come before the search for a closing brace: {{Enter} is the key { followed by the
      // characters E, n, t, e, r and }.
      if (i + 1 < utf8.size() && utf8[i + 1] == '{') {
        add_key("{");
        i += 2;
        continue;
      }
      std::size_t close = utf8.find('}', i);
      if (close == std::string_view::npos) {
        throw ScriptError("unterminated key token: " + std::string(utf8.substr(i)));
      }
      std::string_view token = utf8.substr(i + 1, close - i - 1);
      i = close + 1;
      if (token == "Ahead") {
        ahead = true;
        continue;
      }
      if (token.starts_with("Paste:")) {
        add(ScriptItem::Kind::paste, token.substr(6), false);
        continue;
      }
      if (token.starts_with("Snap:")) {
        // The name becomes a file name in the snapshot folder, never a path.
        const std::string_view name = token.substr(5);
        if (name.empty() || name == "." || name == ".." ||
            name.find('/') != std::string_view::npos) {
          throw ScriptError("snapshot name must be a plain file name: {" + std::string(token) +
                            "}");
        }
        add(ScriptItem::Kind::snapshot, name, false);
        continue;
      }
      bool found = false;
      // Names match exactly, case included, so {enter} ends in the ScriptError below.
      for (const NamedKey& named : named_keys()) {
        if (named.name == token) {
          add_key(named.key);
          found = true;
          break;
        }
      }
      if (!found) throw ScriptError("unknown key token: {" + std::string(token) + "}");
      continue;
    }
    if (c == '\n') {
      add_key("\r");
      ++i;
      continue;
    }
    const std::size_t length = utf8_length(utf8, i);
    const std::string converted = cp437(utf8.substr(i, length));
    i += length;
    // A character outside code page 437 cannot be typed on this keyboard.
    if (!converted.empty()) add_key(converted);
  }
}

}  // namespace

std::vector<ScriptItem> parse_key_script(std::string_view utf8) {
  std::vector<ScriptItem> items;
  read_script(utf8, [&](ScriptItem::Kind kind, std::string_view text, bool ahead) {
    // The view may point into a string local to read_script, so the text is copied before the
    // callback returns.
    items.push_back({kind, std::string(text), ahead});
  });
  return items;
}

KeyScript::KeyScript(const std::vector<ScriptItem>& items) {
  items_.reserve(items.size());
  for (const ScriptItem& item : items) add(item.kind, item.text, item.ahead);
}

KeyScript KeyScript::parse(std::string_view utf8) {
  KeyScript script;
  // No more items than bytes: one reservation, and no copy as it grows.
  script.items_.reserve(utf8.size());
  read_script(utf8, [&](ScriptItem::Kind kind, std::string_view text, bool ahead) {
    script.add(kind, text, ahead);
  });
  // Named tokens leave much of the reservation unused: {Enter} is seven bytes but one item.
  script.items_.shrink_to_fit();
  return script;
}

void KeyScript::add(ScriptItem::Kind kind, std::string_view text, bool ahead) {
  const std::uint32_t ahead_bit = ahead ? kAhead : 0;
  // F1 typed ahead packs as 0x20013B00: 59 in bits 8-15, the two-byte flag and the ahead flag. An
  // empty key has no first byte to store, so it goes to texts_ as a long_key.
  if (kind == ScriptItem::Kind::key && !text.empty() && text.size() <= 2) {
    std::uint32_t bits = static_cast<unsigned char>(text[0]);
    if (text.size() == 2)
      bits |= kTwoBytes | static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8;
    items_.push_back(std::uint32_t{short_key} << 30 | ahead_bit | bits);
    return;
  }
  // The index has to fit below the ahead bit, or it would change the flags of its item.
  if (texts_.size() >= kIndex) throw ScriptError("too many snapshots and pastes in one script");
  const Tag tag = kind == ScriptItem::Kind::snapshot ? snapshot
                  : kind == ScriptItem::Kind::paste  ? paste
                                                     : long_key;
  // The size is read before the text is added, which makes it the index of that new text.
  items_.push_back(std::uint32_t{tag} << 30 | ahead_bit |
                   static_cast<std::uint32_t>(texts_.size()));
  texts_.emplace_back(text);
}

void KeyScript::append(KeyScript other) {
  if (items_.empty() && texts_.empty()) {
    *this = std::move(other);
    return;
  }
  const auto shift = static_cast<std::uint32_t>(texts_.size());
  items_.reserve(items_.size() + other.items_.size());
  for (std::uint32_t item : other.items_) {
    // The other script's texts land behind the ones already here: with three present, its index 0
    // becomes 3. Short keys hold their bytes in those bits and must not be shifted.
    items_.push_back(item >> 30 == short_key ? item : item + shift);
  }
  for (std::string& text : other.texts_) texts_.push_back(std::move(text));
}

ScriptItem::Kind KeyScript::kind(std::size_t i) const {
  switch (items_[i] >> 30) {
    case snapshot:
      return ScriptItem::Kind::snapshot;
    case paste:
      return ScriptItem::Kind::paste;
    // Covers short_key and long_key alike; callers see no difference between them.
    default:
      return ScriptItem::Kind::key;
  }
}

std::string KeyScript::text(std::size_t i) const {
  const std::uint32_t item = items_[i];
  // The mask strips the tag and the ahead flag, leaving the index.
  if (item >> 30 != short_key) return texts_[item & kIndex];
  std::string key(1, static_cast<char>(item & 0xFF));
  if ((item & kTwoBytes) != 0) key += static_cast<char>((item >> 8) & 0xFF);
  return key;
}

}  // namespace foucault

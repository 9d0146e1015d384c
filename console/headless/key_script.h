// Key scripts of the headless runner: the text of --keys and --keys-file read
// into keys, snapshots and pastes, and kept in a few bytes a key, so that a
// script of millions of keys costs megabytes, not a hundred times its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace foucault {

// One element of a key script: a key, a request to write the screen, or a
// paste.
struct ScriptItem {
  enum class Kind { key, snapshot, paste };
  Kind kind = Kind::key;
  std::string text;    // the key (code page 437 text), the snapshot name or the pasted UTF-8 text
  bool ahead = false;  // the key is already waiting at the next poll
};

// A key script that cannot be read; what() names the offending token.
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The items of a script in order, four bytes each: a key of one or two bytes
// (a character, or a NUL and a scan code) is held in place; any other text
// (a snapshot's name, a paste, a longer key) beside the items, by number.
class KeyScript {
 public:
  KeyScript() = default;
  explicit KeyScript(const std::vector<ScriptItem>& items);

  // Reads a key script (see parse_key_script). Throws ScriptError.
  static KeyScript parse(std::string_view utf8);

  void add(ScriptItem::Kind kind, std::string_view text, bool ahead);
  void append(KeyScript other);

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  ScriptItem::Kind kind(std::size_t i) const;
  bool ahead(std::size_t i) const { return (items_[i] & kAhead) != 0; }
  // The key, the snapshot's name or the pasted text.
  std::string text(std::size_t i) const;
  ScriptItem item(std::size_t i) const { return {kind(i), text(i), ahead(i)}; }

 private:
  // Bits 30-31: what the item is; bit 29: typed ahead; bit 16: a key of two
  // bytes, bits 0-15 its bytes; or, for the others, bits 0-28 the number of
  // their text.
  enum Tag : std::uint32_t { short_key = 0, snapshot = 1, paste = 2, long_key = 3 };
  static constexpr std::uint32_t kAhead = 1u << 29;
  static constexpr std::uint32_t kTwoBytes = 1u << 16;
  static constexpr std::uint32_t kIndex = kAhead - 1;

  std::vector<std::uint32_t> items_;
  std::vector<std::string> texts_;
};

// Reads a key script: each UTF-8 character is one key, a newline is Enter,
// {Name} names a key, {{ is a literal {, {Snap:NAME} writes the screen,
// {Ahead} makes the next key already waiting, {Paste:TEXT} pastes TEXT (up
// to the closing brace) as the window's Ctrl+V pastes the clipboard.
std::vector<ScriptItem> parse_key_script(std::string_view utf8);

}  // namespace foucault

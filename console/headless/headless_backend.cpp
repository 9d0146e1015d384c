// Scripted keys and recorded tones for the headless runner and the tests.
#include "console/headless/headless_backend.h"

#include <array>
#include <iterator>
#include <utility>

#include "console/cp437.h"
#include "console/paste.h"
#include "console/program_exit.h"

namespace foucault {
namespace {

struct NamedKey {
  std::string_view name;
  std::string key;
};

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
  if (at + length > text.size()) return 1;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

}  // namespace

std::vector<ScriptItem> parse_key_script(std::string_view utf8) {
  std::vector<ScriptItem> items;
  bool ahead = false;
  auto add_key = [&](std::string key) {
    items.push_back({ScriptItem::Kind::key, std::move(key), ahead});
    ahead = false;
  };
  std::size_t i = 0;
  while (i < utf8.size()) {
    char c = utf8[i];
    if (c == '{') {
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
        items.push_back({ScriptItem::Kind::paste, std::string(token.substr(6)), false});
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
        items.push_back({ScriptItem::Kind::snapshot, std::string(name), false});
        continue;
      }
      bool found = false;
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
    std::string converted = cp437(utf8.substr(i, length));
    i += length;
    // A character outside code page 437 cannot be typed on this keyboard.
    if (!converted.empty()) add_key(converted);
  }
  return items;
}

HeadlessBackend::HeadlessBackend(std::vector<ScriptItem> script) : script_(std::move(script)) {}

HeadlessBackend::HeadlessBackend(std::string_view script_text)
    : script_(parse_key_script(script_text)) {}

void HeadlessBackend::append(std::vector<ScriptItem> items) {
  for (ScriptItem& item : items) script_.push_back(std::move(item));
}

void HeadlessBackend::present(const Screen& screen, std::optional<EntryCursor> cursor) {
  screen_ = &screen;
  entry_waiting_ = cursor.has_value();
}

void HeadlessBackend::take_snapshots() {
  while (next_ < script_.size() && script_[next_].kind == ScriptItem::Kind::snapshot) {
    if (snapshot_writer_ && screen_ != nullptr) snapshot_writer_(script_[next_].text, *screen_);
    ++next_;
  }
}

std::string HeadlessBackend::poll_key() {
  // A poll that does not wait finds only a key typed ahead of it.
  std::size_t look = next_;
  while (look < script_.size() && script_[look].kind == ScriptItem::Kind::snapshot) ++look;
  if (look < script_.size() && script_[look].ahead) {
    take_snapshots();
    return script_[next_++].text;
  }
  return {};
}

std::string HeadlessBackend::wait_key() {
  ++waits_;
  for (;;) {
    take_snapshots();
    if (next_ >= script_.size()) throw ProgramExit{3};
    if (script_[next_].kind == ScriptItem::Kind::key) {
      if (!script_[next_].ahead) tone_sounding_ = false;
      return script_[next_++].text;
    }
    // A paste: its keys take its place in the script.
    const std::string text = std::move(script_[next_].text);
    script_.erase(script_.begin() + static_cast<std::ptrdiff_t>(next_));
    if (!entry_waiting_) continue;
    std::vector<ScriptItem> keys;
    for (std::string& key : paste_keys(text)) {
      keys.push_back({ScriptItem::Kind::key, std::move(key), false});
    }
    script_.insert(script_.begin() + static_cast<std::ptrdiff_t>(next_),
                   std::make_move_iterator(keys.begin()), std::make_move_iterator(keys.end()));
  }
}

void HeadlessBackend::tone(double freq_hz, double duration_ticks) {
  tones_.push_back({freq_hz, duration_ticks});
  tone_sounding_ = true;
}

bool HeadlessBackend::keys_left() const {
  for (std::size_t i = next_; i < script_.size(); ++i) {
    if (script_[i].kind != ScriptItem::Kind::snapshot) return true;
  }
  return false;
}

}  // namespace foucault

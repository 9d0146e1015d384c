// The translation of SDL keyboard events into the program's key texts: one
// code page 437 character, or a NUL and the PC scan code for keys that have
// no character, and the buffer that keeps them. Pure, so they can be tested
// without a window.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace foucault::sdl {

// What a key press asks of the window.
enum class KeyDownAction {
  none,               // the key gives nothing, or gives its character through text input
  key,                // the key gives `KeyDown::key` to the program
  toggle_fullscreen,  // Alt+Enter: handled by the window, never seen by the program
  paste,              // Ctrl+V, Shift+Insert: the clipboard typed into a line entry
  open_report,        // Ctrl+R: the journal's report in the browser, never seen by the program
};

struct KeyDown {
  KeyDownAction action = KeyDownAction::none;
  std::string key;
};

// A key-down event (also its repeats): the keys without a printable character.
// Printable characters come from text input instead (keys_for_text).
KeyDown translate_key_down(SDL_Keycode sym, Uint16 modifiers);

// A text input event: one key per character of code page 437, in order;
// characters outside the code page are dropped.
std::vector<std::string> keys_for_text(std::string_view utf8);

// The keys typed and not yet read, in the order they came. Every key is kept
// however fast keys come (automation, a paste); the capacity only keeps a
// runaway sender from taking all memory.
class KeyBuffer {
 public:
  explicit KeyBuffer(std::size_t capacity) : capacity_(capacity) {}

  // Keeps the key; false, and the key dropped, when the buffer is full.
  bool push(std::string key) {
    if (keys_.size() >= capacity_) return false;
    keys_.push_back(std::move(key));
    return true;
  }
  // The oldest key, removed; an empty text when none waits.
  std::string pop() {
    if (keys_.empty()) return {};
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }
  bool empty() const { return keys_.empty(); }

 private:
  std::size_t capacity_;
  std::deque<std::string> keys_;
};

}  // namespace foucault::sdl

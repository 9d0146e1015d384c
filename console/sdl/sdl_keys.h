// The translation of SDL keyboard events into the program's key texts: one
// code page 437 character, or a NUL and the PC scan code for keys that have
// no character. Pure functions, so they can be tested without a window.
#pragma once

#include <SDL.h>

#include <string>
#include <string_view>
#include <vector>

namespace foucault::sdl {

// What a key press asks of the window.
enum class KeyDownAction {
  none,               // the key gives nothing, or gives its character through text input
  key,                // the key gives `KeyDown::key` to the program
  toggle_fullscreen,  // Alt+Enter: handled by the window, never seen by the program
  paste,              // Ctrl+V, Shift+Insert: the clipboard typed into a line entry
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

}  // namespace foucault::sdl

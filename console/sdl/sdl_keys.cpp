// SDL key events in the program's vocabulary: characters from text input,
// control keys as their ASCII codes, the other keys as a NUL and the scan
// code a PC keyboard gives them.
#include "console/sdl/sdl_keys.h"

#include "console/paste.h"

namespace foucault::sdl {
namespace {

// The braces build a string of exactly two chars; a string literal would end at its leading NUL
// and give an empty key. F1 becomes the bytes 0 and 59.
std::string scan_code_key(char code) { return std::string{'\0', code}; }

// The PC scan codes of the keys that have no character.
std::string extended_key(SDL_Keycode sym) {
  // Modifiers are not looked at here, so Shift+F1 gives the same code as F1.
  switch (sym) {
    case SDLK_F1:
      return scan_code_key(59);
    case SDLK_F2:
      return scan_code_key(60);
    case SDLK_F3:
      return scan_code_key(61);
    case SDLK_F4:
      return scan_code_key(62);
    case SDLK_F5:
      return scan_code_key(63);
    case SDLK_F6:
      return scan_code_key(64);
    case SDLK_F7:
      return scan_code_key(65);
    case SDLK_F8:
      return scan_code_key(66);
    case SDLK_F9:
      return scan_code_key(67);
    case SDLK_F10:
      return scan_code_key(68);
    case SDLK_F11:
      // 133 and 134 do not fit a signed char, so where char is signed the second byte is negative;
      // a reader must convert it to unsigned char to get 133 back.
      return scan_code_key(static_cast<char>(133));
    case SDLK_F12:
      return scan_code_key(static_cast<char>(134));
    case SDLK_HOME:
      return scan_code_key(71);
    case SDLK_UP:
      return scan_code_key(72);
    case SDLK_PAGEUP:
      return scan_code_key(73);
    case SDLK_LEFT:
      return scan_code_key(75);
    case SDLK_RIGHT:
      return scan_code_key(77);
    case SDLK_END:
      return scan_code_key(79);
    case SDLK_DOWN:
      return scan_code_key(80);
    case SDLK_PAGEDOWN:
      return scan_code_key(81);
    case SDLK_INSERT:
      return scan_code_key(82);
    case SDLK_DELETE:
      return scan_code_key(83);
    default:
      // An empty string means the key has no scan code here; translate_key_down tests for it.
      return {};
  }
}

// With Num Lock off the keypad's digits are the cursor keys drawn on them.
SDL_Keycode keypad_as_cursor_key(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_KP_7:
      return SDLK_HOME;
    case SDLK_KP_8:
      return SDLK_UP;
    case SDLK_KP_9:
      return SDLK_PAGEUP;
    case SDLK_KP_4:
      return SDLK_LEFT;
    case SDLK_KP_6:
      return SDLK_RIGHT;
    case SDLK_KP_1:
      return SDLK_END;
    case SDLK_KP_2:
      return SDLK_DOWN;
    case SDLK_KP_3:
      return SDLK_PAGEDOWN;
    case SDLK_KP_0:
      return SDLK_INSERT;
    case SDLK_KP_PERIOD:
      return SDLK_DELETE;
    default:
      return SDLK_UNKNOWN;
  }
}

}  // namespace

// The order of tests matters: the combinations the window handles itself are taken out before the
// plain keys, or Alt+Enter would arrive as "\r" and Shift+Insert as scan code 82.
KeyDown translate_key_down(SDL_Keycode sym, Uint16 modifiers) {
  const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER || sym == SDLK_RETURN2;
  if (enter && (modifiers & KMOD_ALT) != 0) return {KeyDownAction::toggle_fullscreen, {}};
  if (enter) return {KeyDownAction::key, "\r"};
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool alt = (modifiers & KMOD_ALT) != 0;
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  if ((sym == SDLK_v && ctrl && !alt) || (sym == SDLK_INSERT && shift && !ctrl && !alt)) {
    return {KeyDownAction::paste, {}};
  }
  if (sym == SDLK_r && ctrl && !alt) return {KeyDownAction::open_report, {}};
  switch (sym) {
    case SDLK_BACKSPACE:
      return {KeyDownAction::key, "\b"};
    case SDLK_TAB:
      return {KeyDownAction::key, "\t"};
    case SDLK_ESCAPE:
      return {KeyDownAction::key, "\x1b"};
    default:
      break;
  }
  // With Num Lock off, keypad 7 becomes Home and so yields 71. With it on, sym stays a keypad
  // code, extended_key finds nothing, and the digit comes as text input instead.
  if ((modifiers & KMOD_NUM) == 0) {
    if (const SDL_Keycode cursor_key = keypad_as_cursor_key(sym); cursor_key != SDLK_UNKNOWN) {
      sym = cursor_key;
    }
  }
  std::string key = extended_key(sym);
  // Letters and digits end here: their characters arrive in SDL_TEXTINPUT events, and returning
  // them here too would type each one twice.
  if (key.empty()) return {};
  return {KeyDownAction::key, std::move(key)};
}

// One text event can carry several characters; handle_event queues the returned keys in order.
std::vector<std::string> keys_for_text(std::string_view utf8) { return text_keys(utf8); }

}  // namespace foucault::sdl

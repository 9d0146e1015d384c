// The window's key translation: SDL key events to the program's key texts, and the
// buffer that keeps them.
#include "console/sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace foucault::sdl {
namespace {

std::string scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

TEST(SdlKeys, KeysWithoutCharacterGiveTheirCodes) {
  struct Case {
    SDL_Keycode sym;
    Uint16 modifiers;
    std::string key;
  };
  const Case cases[] = {
      {SDLK_RETURN, KMOD_NONE, "\r"},
      {SDLK_KP_ENTER, KMOD_NONE, "\r"},
      {SDLK_BACKSPACE, KMOD_NONE, "\b"},
      {SDLK_TAB, KMOD_NONE, "\t"},
      {SDLK_ESCAPE, KMOD_NONE, "\x1b"},
      {SDLK_RETURN, KMOD_LSHIFT, "\r"},
      {SDLK_F1, KMOD_NONE, scan(59)},
      {SDLK_F5, KMOD_NONE, scan(63)},
      {SDLK_F10, KMOD_NONE, scan(68)},
      {SDLK_F11, KMOD_NONE, scan(133)},
      {SDLK_F12, KMOD_NONE, scan(134)},
      {SDLK_UP, KMOD_NONE, scan(72)},
      {SDLK_LEFT, KMOD_NONE, scan(75)},
      {SDLK_RIGHT, KMOD_NONE, scan(77)},
      {SDLK_DOWN, KMOD_NONE, scan(80)},
      {SDLK_HOME, KMOD_NONE, scan(71)},
      {SDLK_END, KMOD_NONE, scan(79)},
      {SDLK_PAGEUP, KMOD_NONE, scan(73)},
      {SDLK_PAGEDOWN, KMOD_NONE, scan(81)},
      {SDLK_INSERT, KMOD_NONE, scan(82)},
      {SDLK_DELETE, KMOD_NONE, scan(83)},
      // The keypad without Num Lock is the cursor block.
      {SDLK_KP_8, KMOD_NONE, scan(72)},
      {SDLK_KP_PERIOD, KMOD_NONE, scan(83)},
      {SDLK_KP_7, KMOD_NONE, scan(71)},
      {SDLK_KP_3, KMOD_NONE, scan(81)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.sym));
    const KeyDown down = translate_key_down(c.sym, c.modifiers);
    EXPECT_EQ(down.action, KeyDownAction::key);
    EXPECT_EQ(down.key, c.key);
  }
}

TEST(SdlKeys, PrintableKeysAndModifiersAloneGiveNothingOnKeyDown) {
  // Their characters come from text input; counting them here too would
  // type every character twice.
  for (const SDL_Keycode sym : {SDLK_a, SDLK_1, SDLK_SPACE, SDLK_PERIOD, SDLK_MINUS, SDLK_LSHIFT,
                                SDLK_LCTRL, SDLK_LALT, SDLK_CAPSLOCK}) {
    SCOPED_TRACE(SDL_GetKeyName(sym));
    EXPECT_EQ(translate_key_down(sym, KMOD_NONE).action, KeyDownAction::none);
  }
  // With Num Lock on the keypad types digits through text input.
  EXPECT_EQ(translate_key_down(SDLK_KP_8, KMOD_NUM).action, KeyDownAction::none);
  EXPECT_EQ(translate_key_down(SDLK_KP_PERIOD, KMOD_NUM).action, KeyDownAction::none);
}

TEST(SdlKeys, CtrlVAndShiftInsertPasteAndCtrlROpensTheReport) {
  struct Case {
    SDL_Keycode sym;
    Uint16 modifiers;
    KeyDownAction action;
  };
  const Case cases[] = {
      {SDLK_v, KMOD_LCTRL, KeyDownAction::paste},
      {SDLK_v, KMOD_RCTRL | KMOD_NUM, KeyDownAction::paste},
      {SDLK_v, KMOD_LCTRL | KMOD_LSHIFT, KeyDownAction::paste},
      {SDLK_INSERT, KMOD_LSHIFT, KeyDownAction::paste},
      {SDLK_INSERT, KMOD_RSHIFT, KeyDownAction::paste},
      {SDLK_v, KMOD_NONE, KeyDownAction::none},  // a v, from text input
      {SDLK_v, KMOD_LCTRL | KMOD_LALT, KeyDownAction::none},
      // Ctrl+R shows the journal's report; the program never sees it.
      {SDLK_r, KMOD_LCTRL, KeyDownAction::open_report},
      {SDLK_r, KMOD_RCTRL | KMOD_NUM, KeyDownAction::open_report},
      {SDLK_r, KMOD_NONE, KeyDownAction::none},
      {SDLK_INSERT, KMOD_NONE, KeyDownAction::key},
      {SDLK_INSERT, KMOD_LCTRL | KMOD_LSHIFT, KeyDownAction::key},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(SDL_GetKeyName(c.sym)) + " " + std::to_string(c.modifiers));
    EXPECT_EQ(translate_key_down(c.sym, c.modifiers).action, c.action);
  }
}

TEST(SdlKeys, AltEnterTogglesFullScreenAndNeverReachesTheProgram) {
  for (const Uint16 alt : {Uint16{KMOD_LALT}, Uint16{KMOD_RALT}, Uint16{KMOD_LALT | KMOD_NUM}}) {
    for (const SDL_Keycode sym : {SDLK_RETURN, SDLK_KP_ENTER}) {
      const KeyDown down = translate_key_down(sym, alt);
      EXPECT_EQ(down.action, KeyDownAction::toggle_fullscreen);
      EXPECT_TRUE(down.key.empty());
    }
  }
}

TEST(SdlKeys, TextBecomesOneCodePage437KeyPerCharacter) {
  using Keys = std::vector<std::string>;
  EXPECT_EQ(keys_for_text("1"), Keys{"1"});
  EXPECT_EQ(keys_for_text("-.5E"), (Keys{"-", ".", "5", "E"}));
  // é, è, Å and « exist in the code page; the euro sign and CJK do not.
  EXPECT_EQ(keys_for_text("é"), Keys{"\x82"});
  EXPECT_EQ(keys_for_text("èÅ«"), (Keys{"\x8a", "\x8f", "\xae"}));
  EXPECT_EQ(keys_for_text("€"), Keys{});
  EXPECT_EQ(keys_for_text("a€b漢"), (Keys{"a", "b"}));
  // Control characters only ever come from key-down events.
  EXPECT_EQ(keys_for_text("\r\t\x7f"), Keys{});
  EXPECT_EQ(keys_for_text(""), Keys{});
}

TEST(SdlKeys, TheBufferKeepsKeysInOrderUpToItsCapacity) {
  KeyBuffer buffer(3);
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(buffer.pop(), "");
  for (const char* key : {"1", "\r", "2"}) EXPECT_TRUE(buffer.push(key));
  EXPECT_FALSE(buffer.push("3"));  // full: dropped
  EXPECT_EQ(buffer.pop(), "1");
  EXPECT_TRUE(buffer.push("4"));
  for (const char* key : {"\r", "2", "4"}) EXPECT_EQ(buffer.pop(), key);
  EXPECT_TRUE(buffer.empty());
}

}  // namespace
}  // namespace foucault::sdl

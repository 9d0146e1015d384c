// The seam between the console model and the host that shows it. The model
// calls these; a backend never changes the model.
#pragma once

#include <optional>
#include <string>

#include "console/screen.h"

namespace foucault {

// Where line entry would draw its blinking cursor (row and column from 1),
// and the colour the typed characters take.
struct EntryCursor {
  int row = 1;
  int column = 1;
  int attribute = 7;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Called whenever the program is about to read a key, with the screen as it
  // stands. The reference stays valid for the backend's whole life (the
  // Console owns one Screen), so a backend may keep it for later dumps.
  // `cursor` is set while a line entry waits for a character. A backend may
  // leave the showing to a later call while keys typed ahead wait, and may
  // throw ProgramExit as poll_key does.
  virtual void present(const Screen& screen, std::optional<EntryCursor> cursor) = 0;

  // Returns the next key at once, or an empty text when none is waiting.
  // A key is one code page 437 character, or a NUL and the PC scan code.
  // May throw ProgramExit when the user asked to quit.
  virtual std::string poll_key() = 0;

  // Waits for the next key and returns it; never returns an empty text.
  // Sleeps while waiting. May throw ProgramExit.
  virtual std::string wait_key() = 0;

  // Queues a tone; returns at once. Tones play one after the other.
  virtual void tone(double freq_hz, double duration_ticks) = 0;

  // Whether a tone queued earlier is still sounding. Asked before a warning
  // tone, which is not queued behind one still heard. A backend without
  // sound has none sounding.
  virtual bool tone_sounding() { return false; }

  // Sets the title of the program's window (UTF-8), after a reduction; it is
  // no part of the emulated screen. A backend without a window keeps it, at
  // most, for a test to read.
  virtual void set_title(const std::string& title) { (void)title; }
};

}  // namespace foucault

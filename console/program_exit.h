// The end of the program. A backend throws it from a key read when the user
// closed the window or the key script ran out; the menu's choice 5 throws it
// too. Only the entry points catch it.
#pragma once

namespace foucault {

struct ProgramExit {
  int status = 0;
};

}  // namespace foucault

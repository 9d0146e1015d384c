// Placeholder until this stage is written.
#include "shell/main_menu.h"

namespace foucault {

void print_centred(Console&, double, std::string_view) {}
int show_main_menu(Console& console, const ProgramState&) {
  for (;;) {
    std::string key = console.read_key();
    if (key.size() == 1 && key[0] >= '1' && key[0] <= '5') return key[0] - '0';
  }
}

}  // namespace foucault

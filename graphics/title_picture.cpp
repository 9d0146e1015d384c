// Placeholder until this stage is written.
#include "graphics/title_picture.h"

namespace foucault {

void draw_title_picture(Console&, ProgramState&) {}
void show_title_picture(Console&, const ProgramState&) {}
void draw_entry_form(Console&, const ProgramState&) {}

}  // namespace foucault

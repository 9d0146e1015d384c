// The introduction and the loop of stages that makes up a run.
#include "shell/program_flow.h"

#include <cstdlib>

#include "console/cp437.h"
#include "console/program_exit.h"
#include "entry/mirror_parameters.h"
#include "entry/zone_readings.h"
#include "graphics/profile_graph.h"
#include "graphics/title_picture.h"
#include "reduction/reduction.h"
#include "reduction/results_table.h"
#include "shell/main_menu.h"
#include "shell/session_title.h"

namespace foucault {

// Shows the introduction, then drives the run as a loop of stages over one shared ProgramState.
// The stages fall through in the order parameters, readings, scale, menu, so entering at one runs
// all that follow it, and a reduction is always computed before the menu appears. The menu's
// choice then sets where the next pass enters: choice 3, for example, asks for new readings and a
// scale but keeps the mirror's parameters.
void show_introduction(Console& console) {
  auto line = [&console](std::string_view utf8) { console.print_text(cp437(utf8), EndLine::yes); };
  console.set_color(10);
  line("");
  line("");
  line("          L O G I C I E L");
  line("");
  console.set_color(7);
  line("          pour le contrôle, lors de donner la forme,");
  line("          o bien a travaille terminé, de miroirs concaves objectifs,");
  line("          sphériques, elliptiques, paraboliques et hyperboliques,");
  line("          selon le méthode de Foucault.");
  line("");
  line("          Ce logiciel doit être utilisé avec des appareilles de Foucault");
  line("          dont «l'étoile» est solidaire avec le couteau");
  line("          et écrains a échancrures jusque a 10 zones.");
  line("");
  line("          Il indique la précision du miroir pour Lamda=5600 Å,");
  line("          aussi sur le verre comme sur le fronte d'onde.");
  line("");
  line("          La valeur minime sur le verre est de Lamda/8,");
  line("          correspondente sur le fronte d'onde a Lamda/4.");
  line("");
  line("");
  console.set_color(14);
  console.tab_to(13);
  line("       Foucault - réduction des mesures zonales");
  console.tab_to(18);
  line("       Logiciel libre, licence MIT");
}

namespace {

// The order matches the cases of the switch in run_program, which rely on falling through; a new
// stage has to be placed with that in mind.
enum class Stage { parameters, readings, scale, menu };

}  // namespace

void run_program(Console& console, ProgramState& state, SetJournal* journal,
                 SessionFigures figures) {
  show_introduction(console);
  console.wait_key();
  draw_title_picture(console, state);

  Stage stage = Stage::parameters;
  // The session's figures, read back from the journal after each set kept.
  std::string title;
  for (;;) {
    switch (stage) {
      case Stage::parameters:
        state.layout_flag = LayoutFlag::normal;
        draw_entry_form(console, state);
        enter_mirror_parameters(console, state);
        [[fallthrough]];
      case Stage::readings:
        enter_zone_readings(console, state);
        // Recorded before the scale is asked for, so the set is already handed over if the run
        // ends at that question.
        if (journal != nullptr) {
          journal->record_set(state.mirror, state.zones);
          if (figures == SessionFigures::in_title) {
            const std::optional<std::string> file = journal->file_of_last_set();
            // Without a file for the last set the title goes back to the bare name, so figures of
            // an earlier set do not stay beside new readings.
            title = file ? journal_session_title(
                               *file, title_language_from_locale(std::getenv("LC_ALL"),
                                                                 std::getenv("LC_MESSAGES"),
                                                                 std::getenv("LANG")))
                         : kProgramTitle;
          }
        }
        [[fallthrough]];
      case Stage::scale:
        ask_y_scale(console, state);
        compute_reduction(state);
        // Empty when there is no journal or no figures are wanted; the window then keeps the title
        // it has.
        if (!title.empty()) console.backend().set_title(title);
        // One key typed while the computation was announced is dropped.
        console.poll_key();
        [[fallthrough]];
      case Stage::menu:
        // Leaves the switch only, not the loop, so control goes on to the menu below.
        break;
    }
    state.menu_choice = show_main_menu(console, state);
    switch (state.menu_choice) {
      case 1:
        show_results_table(console, state);
        stage = Stage::menu;
        break;
      case 2:
        show_profile_graph(console, state);
        // Back from the graph, the scale is asked for again and the reduction recomputed before
        // the menu returns.
        stage = Stage::scale;
        break;
      case 3:
        stage = Stage::readings;
        break;
      case 4:
        stage = Stage::parameters;
        break;
      default:
        // show_main_menu returns only 1 to 5, so this is choice 5.
        throw ProgramExit{0};
    }
  }
}

}  // namespace foucault

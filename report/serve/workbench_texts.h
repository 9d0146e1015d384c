// The words of the workbench's controls, in the page's language.
#pragma once

#include <string_view>

#include "report/texts.h"

namespace foucault::report {

struct WorkbenchTexts {
  std::string_view title;
  std::string_view view;
  std::string_view session, latest, all_sets, average, reference, surface, wavelength;
  std::string_view tester, foucault, ronchi, knife, grating, slit, side, right, left, lines,
      per_inch, per_mm, measured, target, null_of_zone;
  std::string_view new_set, zone, date, date_hint, set_session, session_hint, angle, rezeroed, add,
      added, sending;
  std::string_view journal_form;
  std::string_view stale;    // before the reader's message
  std::string_view stopped;  // the server cannot be reached
  std::string_view refused;  // a set the server refused, above its message
  std::string_view serving;  // on the terminal, with the page's address
};

const WorkbenchTexts& workbench_texts(Language language);

}  // namespace foucault::report

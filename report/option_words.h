// The words of the options that several commands of foucault-report take,
// each with the value it stands for, for add_word_option: one list for
// every command, in the order the help shows them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "report/texts.h"

namespace foucault::report {

template <typename Value>
using OptionWords = std::vector<std::pair<std::string, Value>>;

// --average
inline OptionWords<analysis::Average> average_words() {
  return {{"mean", analysis::Average::mean},
          {"median", analysis::Average::median},
          {"trimmed", analysis::Average::trimmed}};
}

// --reference
inline OptionWords<analysis::Reference> reference_words() {
  return {{"rms", analysis::Reference::rms},
          {"edge", analysis::Reference::edge},
          {"pv", analysis::Reference::pv}};
}

// --surface
inline OptionWords<analysis::SurfaceModel> surface_words() {
  return {{"steps", analysis::SurfaceModel::steps}, {"smooth", analysis::SurfaceModel::smooth}};
}

// --lang
inline OptionWords<Language> language_words() {
  return {{"fr", Language::fr}, {"en", Language::en}};
}

}  // namespace foucault::report

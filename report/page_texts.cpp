// Filling the values into the pages' texts, and the names every output shares.
#include "report/page_texts.h"

namespace foucault::report {

// One pass from left to right: a value goes straight to the output and is not scanned again, so a
// "{}" inside a value stays as it is. With too few values the remaining "{}" are kept, and surplus
// values are ignored: "{} of {}" with the single value 2 gives "2 of {}".
std::string fill(std::string_view text, const std::vector<std::string>& values) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The length is tested before the next character is read, so a "{" that ends the text is
    // copied like any other.
    if (text[i] == '{' && i + 1 < text.size() && text[i + 1] == '}' && next < values.size()) {
      out += values[next++];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The tests for 0 and -1 are exact and the order matters: -1.2 is a hyperboloid, -0.5 a prolate
// ellipse, 0.3 an oblate one.
std::string_view conic_name(const PageTexts& t, double conic) {
  if (conic == 0) return t.sphere;
  if (conic == -1) return t.paraboloid;
  if (conic < -1) return t.hyperboloid;
  if (conic < 0) return t.ellipse_prolate;
  return t.ellipse_oblate;
}

std::string_view average_name(const PageTexts& t, analysis::Average average) {
  switch (average) {
    case analysis::Average::median:
      return t.average_median;
    case analysis::Average::trimmed:
      return t.average_trimmed;
    case analysis::Average::mean:
      break;
  }
  // The mean leaves the switch to end here, so every path returns a name.
  return t.average_mean;
}

std::string_view reference_name(const PageTexts& t, analysis::Reference reference) {
  switch (reference) {
    case analysis::Reference::edge:
      return t.reference_edge;
    case analysis::Reference::pv:
      return t.reference_pv;
    case analysis::Reference::rms:
      break;
  }
  return t.reference_rms;
}

std::string_view tester_name(const TesterNames& names, analysis::Tester tester) {
  return tester == analysis::Tester::fixed ? names.fixed : names.moving;
}

std::string_view effective_radius_name(const EffectiveRadiusNames& names,
                                       analysis::EffectiveRadius rule) {
  switch (rule) {
    case analysis::EffectiveRadius::rms:
      return names.rms;
    case analysis::EffectiveRadius::carlin:
      return names.carlin;
    case analysis::EffectiveRadius::listed:
      return names.listed;
    case analysis::EffectiveRadius::mean:
      break;
  }
  return names.mean;
}

}  // namespace foucault::report

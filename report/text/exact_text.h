// The tester's theory, the margins, the Zernike terms and the comparison with
// an interferometer, as text.
#pragma once

#include <string>
#include <string_view>

#include "report/exact_texts.h"
#include "report/report.h"

namespace foucault::report {

// The sentence naming the theory where it is not the closed form -b z(h) of
// a source on the knife, or where the mirror has a hole; empty otherwise.
std::string theory_sentence(const analysis::Mirror& mirror, notebook::Units units,
                            const ExactTexts& t);

// A change of a figure: four decimals, or two figures and an exponent when
// smaller, a dash where it does not exist.
std::string change_text(double value);

// The sentence naming the length that matters most (empty without margins),
// and the one holding the structural spread against the Monte Carlo's band.
std::string largest_sentence(const ExactTexts& texts, const analysis::Margins& margins);
std::string spread_sentence(const ExactTexts& texts, const analysis::Margins& margins);

// A term's index as it is written: "Z8".
std::string zernike_label(int index);

// The parts, each after a blank line and its title.
void exact_text_part(std::string& out, const Report& report, std::string_view lang);

}  // namespace foucault::report

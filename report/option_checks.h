// Checks of option values shared by the commands of foucault-report: each
// turns a slip on the command line (an empty file name, a seed out of range,
// a wavelength that is not light) into a usage error naming the option.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace foucault::report {

// Refuses an empty value: `--html ""` names no file, `--session ""` no
// session. `what` says what was expected: "a file name".
CLI::Validator non_empty(std::string_view what);

// A whole number from 0 to 2^64 - 1, written in decimal digits alone.
CLI::Validator seed_number();

// A finite number from `low` to `high`, `unit` written after the bounds.
CLI::Validator number_from_to(double low, double high, std::string_view unit);

// Any finite number; the command checks its range and names the option.
CLI::Validator finite_number();

// A finite number, 0 or more.
CLI::Validator not_negative_number();

// A finite number above zero.
CLI::Validator positive_number();

// A finite number above 0 and at most `most`.
CLI::Validator number_up_to(double most);

// An option that takes one of a few words, each standing for a value; its
// type in the help is the words between bars.
template <typename Value, typename Target>
CLI::Option* add_word_option(CLI::App& app, const std::string& name, const std::string& help,
                             std::vector<std::pair<std::string, Value>> words, Target& target) {
  std::vector<std::string> names;
  std::string type;
  for (const auto& [word, value] : words) {
    names.push_back(word);
    type.append(type.empty() ? "" : "|").append(word);
  }
  return app
      .add_option_function<std::string>(
          name,
          [words, &target](const std::string& text) {
            for (const auto& [word, value] : words) {
              if (word == text) target = value;
            }
          },
          help)
      ->check(CLI::IsMember(names).description(""))
      ->type_name(type);
}

}  // namespace foucault::report

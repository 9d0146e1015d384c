// Unknown options named as typed, with the nearest known one.
#include "report/unknown_option.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "report/command_output.h"
#include "report/command_texts.h"

namespace foucault::report {

namespace {

// Levenshtein's edit distance, by the two-row dynamic programme.
std::size_t edit_distance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> previous(b.size() + 1), current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t substitute = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitute});
    }
    std::swap(previous, current);
  }
  return previous[b.size()];
}

// The subcommand that was parsed, or the application itself.
const CLI::App& parsed_command(const CLI::App& app) {
  for (const CLI::App* sub : app.get_subcommands({})) {
    if (sub->parsed()) return *sub;
  }
  return app;
}

std::vector<std::string> long_options(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

}  // namespace

std::string nearest_option(const std::string& typed, const std::vector<std::string>& known) {
  // "--refrence=rms" is the option "--refrence".
  const std::string name = typed.substr(0, typed.find('='));
  std::string best;
  // Within a third of the name after its "--", and at least 2.
  const std::size_t letters = name.size() > 2 ? name.size() - 2 : 0;
  std::size_t best_distance = std::max<std::size_t>(2, letters / 3) + 1;
  for (const std::string& candidate : known) {
    const std::size_t distance = edit_distance(name, candidate);
    if (distance < best_distance) {
      best = candidate;
      best_distance = distance;
    }
  }
  return best;
}

std::string unexpected_arguments(const CLI::App& app, int argc, const char* const* argv,
                                 Language language) {
  const CLI::App& command = parsed_command(app);
  std::vector<std::string> left = app.remaining(true);
  // The first argument left over in the order typed: the parser keeps them
  // in its own order.
  std::string first = left.empty() ? std::string() : left.front();
  for (int i = 1; i < argc; ++i) {
    if (std::find(left.begin(), left.end(), argv[i]) != left.end()) {
      first = argv[i];
      break;
    }
  }
  const CommandTexts& t = command_texts(language);
  if (first.size() > 1 && first[0] == '-') {
    const std::string meant = nearest_option(first, long_options(command));
    std::string text = fmt::format(fmt::runtime(t.unknown_option), first);
    if (!meant.empty()) text += fmt::format(fmt::runtime(t.did_you_mean), meant);
    return text;
  }
  return fmt::format(fmt::runtime(t.unexpected_argument), first);
}

Language language_of_arguments(int argc, const char* const* argv) {
  std::optional<Language> asked;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string value;
    if (arg == "--lang" && i + 1 < argc) value = argv[i + 1];
    if (arg.rfind("--lang=", 0) == 0) value = arg.substr(7);
    if (value == "fr") asked = Language::fr;
    if (value == "en") asked = Language::en;
  }
  return language_of(asked);
}

}  // namespace foucault::report

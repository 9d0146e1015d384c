/*
 * Writes program output and prefixed complaints to C streams, and settles the language: an
 * explicit choice wins before the locale is looked at.
 */
#include "report/command_output.h"

#include <cstdlib>

#include "platform/environment.h"

namespace foucault::report {

void print(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

void complain(std::FILE* err, const std::string& message) {
  print(err, "foucault-report: " + message + "\n");
}

Language language_of(const std::optional<Language>& asked) {
  if (asked) return *asked;
  const std::optional<std::string> lang = platform::language_locale();
  // A variable that is not set arrives as a null pointer.
  return language_from_locale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                              lang ? lang->c_str() : nullptr);
}

}  // namespace foucault::report

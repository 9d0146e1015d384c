// --history's value: a whole number of sessions from 1, or all.
#include "report/history_option.h"

#include <charconv>
#include <limits>
#include <string>

#include "report/report.h"

namespace foucault::report {

namespace {

// The count of "N" or "all"; 0 for any other text.
std::size_t session_count(const std::string& text) {
  if (text == "all") return std::numeric_limits<std::size_t>::max();
  std::size_t count = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, count);
  // from_chars stops at the first character it can't use, so "12x" would yield 12; requiring the
  // stop at the end rejects it. "-3" and a number too large for size_t fail through the error.
  if (text.empty() || error != std::errc{} || stop != end) return 0;
  return count;
}

}  // namespace

// The callback keeps a reference to `sessions`, which must still exist when the app parses.
void add_history_option(CLI::App& app, std::size_t& sessions) {
  app.add_option_function<std::string>(
         "--history", [&sessions](const std::string& text) { sessions = session_count(text); },
         "The sessions the history reduces and shows: the latest N, the earlier ones only "
         "counted, or all (default " +
             std::to_string(kHistorySessions) + ")")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            // Zero doubles as the mark of unreadable text, so "0" itself is refused here too.
            if (session_count(text) == 0) {
              return "expected a number of sessions from 1, or all, not \"" + text + "\"";
            }
            return "";
          },
          ""))
      ->type_name("N|all");
}

}  // namespace foucault::report

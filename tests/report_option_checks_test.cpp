// The checks of option values that every command of foucault-report shares:
// what each accepts, and the reason it gives for what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "report/option_checks.h"

namespace foucault::report {
namespace {

// The validator's verdict on the text: "" when accepted, else its reason.
std::string verdict(const CLI::Validator& check, std::string text) { return check(text); }

// Every row makes one comparison, since a CLI11 validator returns an empty string on success and
// its message on failure. The rows sit on the edges of each range: number_up_to leaves out 0 but
// takes its limit, while number_from_to takes both ends. "1e400" is a well-formed number beyond
// the range of a double, and 18446744073709551615 is 2^64 - 1, so the next row is one past the
// largest 64-bit seed.
TEST(OptionChecks, AcceptWhatTheySayAndNameWhatTheyRefuse) {
  const struct {
    CLI::Validator check;
    const char* text;
    const char* reason;  // empty: accepted
  } cases[] = {
      {finite_number(), "-1.5", ""},
      {finite_number(), "1e3", ""},
      {finite_number(), "", "expected a number, not \"\""},
      {finite_number(), "1.5mm", "expected a number, not \"1.5mm\""},
      {finite_number(), "nan", "expected a number, not \"nan\""},
      {finite_number(), "-inf", "expected a number, not \"-inf\""},
      {finite_number(), "1e400", "expected a number, not \"1e400\""},
      {not_negative_number(), "0", ""},
      {not_negative_number(), "-0.001", "expected a number, 0 or more, not \"-0.001\""},
      {positive_number(), "1e-9", ""},
      {positive_number(), "0", "expected a positive number, not \"0\""},
      {number_up_to(50), "50", ""},
      {number_up_to(50), "50.0001", "expected a number above 0 and at most 50, not \"50.0001\""},
      {number_up_to(50), "0", "expected a number above 0 and at most 50, not \"0\""},
      {number_from_to(200, 2000, "nm"), "200", ""},
      {number_from_to(200, 2000, "nm"), "2000", ""},
      {number_from_to(200, 2000, "nm"), "199.9",
       "expected a number from 200 to 2000 nm, not \"199.9\""},
      {number_from_to(0, 0.5, "mm"), "0.6", "expected a number from 0 to 0.5 mm, not \"0.6\""},
      {non_empty("a file name"), "x.png", ""},
      {non_empty("a file name"), "", "expected a file name, not an empty text"},
      {seed_number(), "18446744073709551615", ""},
      {seed_number(), "18446744073709551616",
       "expected a whole number from 0 to 18446744073709551615, not \"18446744073709551616\""},
      {seed_number(), "-1", "expected a whole number from 0 to 18446744073709551615, not \"-1\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(verdict(c.check, c.text), c.reason);
  }
}

TEST(OptionChecks, AWordOptionSetsTheValueOfItsWordAndRefusesOthers) {
  // The option variable starts at right, so "left" is the row that shows a write, and the refused
  // rows expect right because a failed parse must leave the variable as it was.
  enum class Side { left, right };
  for (const auto& [given, accepted, expected] :
       {std::tuple{"left", true, Side::left}, std::tuple{"right", true, Side::right},
        std::tuple{"up", false, Side::right}, std::tuple{"Left", false, Side::right}}) {
    SCOPED_TRACE(given);
    // Each word gets a new App: an option name can be added only once to an App.
    CLI::App app;
    Side side = Side::right;
    add_word_option<Side>(app, "--side", "", {{"left", Side::left}, {"right", Side::right}}, side);
    // CLI11 takes the first entry as the program's name, so parsing begins at "--side".
    const char* argv[] = {"program", "--side", given};
    if (accepted) {
      EXPECT_NO_THROW(app.parse(3, argv));
    } else {
      EXPECT_THROW(app.parse(3, argv), CLI::ValidationError);
    }
    EXPECT_EQ(side, expected);
    // The type name is the accepted words joined in the order given, whatever became of the parse.
    EXPECT_EQ(app.get_option("--side")->get_type_name(), "left|right");
  }
}

}  // namespace
}  // namespace foucault::report

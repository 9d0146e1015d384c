// The numbers shown and read do not follow the C locale: under a locale
// whose decimal separator is a comma, the typical run shows the same screens,
// plays the same tones and still refuses "0,53".
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <map>
#include <string>
#include <vector>

#include "console/headless/screen_files.h"
#include "console/number_format.h"
#include "shell/program_flow.h"
#include "support/script_backend.h"

namespace foucault {
namespace {

// The first locale found that writes a decimal comma: FOUCAULT_COMMA_LOCALE
// when set, else a few usual names. Empty when the system has none.
std::string find_comma_locale() {
  std::vector<std::string> names;
  if (const char* chosen = std::getenv("FOUCAULT_COMMA_LOCALE")) names.emplace_back(chosen);
  for (const char* name : {"fr_FR.UTF-8", "fr_FR.utf8", "de_DE.UTF-8", "de_DE.utf8"}) {
    names.emplace_back(name);
  }
  for (const std::string& name : names) {
    if (std::setlocale(LC_ALL, name.c_str()) == nullptr) continue;
    const bool comma = std::localeconv()->decimal_point[0] == ',';
    std::setlocale(LC_ALL, "C");
    if (comma) return name;
  }
  return {};
}

// The C and C++ locales of the process set for the test's length.
class CommaLocale {
 public:
  explicit CommaLocale(const std::string& name) : previous_(std::locale()) {
    std::locale::global(std::locale(name));  // sets the C locale too
  }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;
  ~CommaLocale() {
    std::locale::global(previous_);
    std::setlocale(LC_ALL, "C");
  }

 private:
  std::locale previous_;
};

struct RunRecord {
  std::map<std::string, std::vector<std::string>> texts;
  std::map<std::string, std::vector<std::uint8_t>> pixels;
  std::string tones_file;
  int status = -1;
};

// The typical run: every stop of it a snapshot, the tones written as the
// headless runner writes them.
RunRecord typical_run() {
  testing::ScriptedRun run(
      "{Snap:intro}x{Snap:diameter}200\n1200\n{Snap:zones}\n{Snap:conic}-1\n{Snap:radii}\n\n\n\n"
      "{Snap:readings}0\n0,53\n{Snap:refused}0.53\n1.05\n1.68\n{Snap:scale}\n{Snap:menu}"
      "1{Snap:table}x2{Snap:graph}x{Snap:scale_after_graph}2.5\n{Snap:menu_after_graph}5");
  RunRecord result;
  run.backend.set_snapshot_writer([&result](const std::string& name, const Screen& screen) {
    result.texts[name] = screen.text_lines();
    result.pixels[name] = screen.compose().pixels;
  });
  try {
    run_program(run.console, run.state);
  } catch (const ProgramExit& exit) {
    result.status = exit.status;
  }
  const std::string path = ::testing::TempDir() + "locale_test_tones.txt";
  EXPECT_EQ(write_tones(run.backend.tones(), path), "");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file != nullptr) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      result.tones_file.append(buffer, n);
    }
    std::fclose(file);
  }
  return result;
}

TEST(Locale, ACommaLocaleChangesNothingShownOrRead) {
  const std::string comma_locale = find_comma_locale();
  if (comma_locale.empty()) GTEST_SKIP() << "no locale with a decimal comma is installed";

  const RunRecord plain = typical_run();
  ASSERT_EQ(plain.status, 0);
  ASSERT_EQ(plain.texts.size(), 13u);
  ASSERT_FALSE(plain.tones_file.empty());

  CommaLocale comma(comma_locale);
  ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));
  EXPECT_EQ(format_free(6.15f), " 6.15 ");
  EXPECT_EQ(format_picture("###.###", -0.25f), " -0.250");
  EXPECT_EQ(parse_number_line("0.53"), 0.53f);
  EXPECT_EQ(parse_number_line("0,53"), std::nullopt);

  const RunRecord localised = typical_run();
  EXPECT_EQ(localised.status, plain.status);
  EXPECT_EQ(localised.tones_file, plain.tones_file);
  for (const auto& [name, lines] : plain.texts) {
    SCOPED_TRACE(name);
    EXPECT_EQ(localised.texts.at(name), lines);
    EXPECT_TRUE(localised.pixels.at(name) == plain.pixels.at(name));
  }
}

}  // namespace
}  // namespace foucault

// The readers' messages in French: every text their throw sites can write
// has its French, each French is found again from its English filled in,
// and the command prints them so, its places as in English.
#include "report/reader_texts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace foucault::report {
namespace {

std::string source(const std::string& file) {
  std::ifstream in(std::string(FOUCAULT_SOURCE_DIR) + "/" + file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The C++ string literals of a piece of code, escapes read, adjacent ones
// joined.
std::vector<std::string> literals(const std::string& code) {
  std::vector<std::string> found;
  bool joining = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code[i] == '\'' && i + 2 < code.size()) {  // a character: '"' is none
      i += code[i + 1] == '\\' ? 3 : 2;
      continue;
    }
    if (code[i] != '"') {
      if (!std::isspace(static_cast<unsigned char>(code[i]))) joining = false;
      continue;
    }
    std::string text;
    for (++i; i < code.size() && code[i] != '"'; ++i) {
      if (code[i] == '\\' && i + 1 < code.size()) {
        ++i;
        text += code[i] == 'n' ? '\n' : code[i];
      } else {
        text += code[i];
      }
    }
    if (joining) {
      found.back() += text;
    } else {
      found.push_back(text);
    }
    joining = true;
  }
  return found;
}

// A literal that names a field, a key or an option, or joins the parts: not
// a message's words. (A message of one word, "missing", is checked by the
// table's own test.)
bool is_message_text(const std::string& text) {
  if (text.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos) return false;
  if (text.find(' ') != std::string::npos) return true;
  return text.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") != std::string::npos &&
         text.find_first_of(".[]") == std::string::npos && text.rfind("--", 0) != 0;
}

bool in_table(std::string text) {
  // The joins around a value ("expected " … " readings, one per zone").
  const std::string blanks = " :;,(";
  text.erase(0, text.find_first_not_of(blanks));
  text.erase(text.find_last_not_of(blanks + ")") + 1);
  if (text.empty()) return true;
  // A whole message with its values in it.
  if (reader_message(text, Language::fr) != text) return true;
  for (const ReaderText& entry : reader_texts()) {
    if (std::string(entry.english).find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(ReaderTexts, EveryThrowSitesTextHasItsFrench) {
  // The statements that make a reader's message, by what begins them.
  const std::regex site(
      R"((throw |fail\(|fail_at\(|fault\(|too_large_\(|Hint =|return "is |return "expected |reader_message\(|line \+?= ")[^;]*;)");
  int sites = 0;
  for (const char* file :
       {"notebook/notebook.cpp", "notebook/input_file.cpp", "notebook/journal.cpp",
        "notebook/decimal_comma.h", "photos/frame_list.cpp", "photos/frame_decoder.cpp",
        "report/photo_reading.cpp", "report/journal_options.cpp", "report/photos_command.cpp",
        "report/cli.cpp", "report/option_checks.cpp"}) {
    const std::string code = source(file);
    ASSERT_FALSE(code.empty()) << file;
    for (auto at = std::sregex_iterator(code.begin(), code.end(), site);
         at != std::sregex_iterator(); ++at) {
      ++sites;
      for (const std::string& text : literals(at->str())) {
        if (is_message_text(text)) {
          EXPECT_TRUE(in_table(text)) << file << ": \"" << text << "\"";
        }
      }
    }
  }
  EXPECT_GT(sites, 100);
}

TEST(ReaderTexts, EachFrenchIsFoundFromItsEnglish) {
  // Every text filled with a value comes back as its own French: no text
  // earlier in the table takes it.
  const auto fill = [](std::string_view pattern) {
    std::string text(pattern);
    for (std::size_t at; (at = text.find("{}")) != std::string::npos;) text.replace(at, 2, "7");
    for (std::size_t at; (at = text.find("}}")) != std::string::npos;) text.replace(at, 2, "}");
    for (char n = '0'; n <= '9'; ++n) {
      const std::string index = std::string("{") + n + "}";
      for (std::size_t at; (at = text.find(index)) != std::string::npos;) text.replace(at, 3, "7");
    }
    return text;
  };
  for (const ReaderText& entry : reader_texts()) {
    const std::string english = fill(entry.english);
    EXPECT_EQ(reader_message(english, Language::fr), fill(entry.french)) << english;
    EXPECT_EQ(reader_message("notes.toml:3:1: mirror.conic: " + english, Language::fr),
              "notes.toml:3:1: mirror.conic: " + fill(entry.french))
        << english;
    EXPECT_EQ(reader_message(english, Language::en), english);
  }
}

TEST(ReaderTexts, TheReadersWordsInAValueAreFrenchAndTheRestKept) {
  for (const char* type : {"a table", "a list", "a text", "an integer", "a number", "true or false",
                           "a date", "a time", "a date and time"}) {
    const std::string french =
        reader_message(std::string("expected a number, found ") + type, Language::fr);
    EXPECT_EQ(french.rfind("un nombre est attendu, pas ", 0), 0u) << type;
    EXPECT_EQ(french.find(type), std::string::npos) << french;
  }
  // A word of the file as long as the longest part that is put into French,
  // and one longer, kept as it is.
  for (const std::size_t quoted : {std::size_t{8192 - 60}, std::size_t{1} << 20}) {
    const std::string word = "a.toml:1:2: mirror.units: unknown word \"" +
                             std::string(quoted, 'x') + "\" (expected \"mm\", \"in\")";
    EXPECT_EQ(reader_message(word, Language::fr).find("mot inconnu") != std::string::npos,
              word.size() <= 8192);
  }
  // A quoted word of the file stays as typed.
  EXPECT_EQ(
      reader_message("frames.csv:2: the knife reading \"value\" is not a number", Language::fr),
      "frames.csv:2: la lecture du couteau «\u00a0value\u00a0» n'est pas un nombre");
  // A text in French already is kept as it is.
  const std::string french = "pas de carnet\u00a0; donnez-en un";
  EXPECT_EQ(reader_message(french, Language::fr), french);
  // A part not in the table is kept as it is; the others joined in French.
  EXPECT_EQ(reader_message("a.toml:1:2: something new; use a point as the decimal separator "
                           "(0.62, not 0,62)",
                           Language::fr),
            "a.toml:1:2: something new\u00a0; le séparateur décimal est le point (0.62, et non "
            "0,62)");
}

class ReaderMessagesCliTest : public testing::ProgramRunTest {
 protected:
  ReaderMessagesCliTest() : ProgramRunTest("foucault-reader-texts") {}
  int run(const std::string& arguments, const std::string& environment = "LC_ALL=C") {
    return run_captured(testing::report_command(arguments, environment));
  }
};

constexpr char kMirror[] =
    "[mirror]\ndiameter = 200\nfocal_length = 1200\nconic = -1\nzones = [40, 70, 100]\n";

TEST_F(ReaderMessagesCliTest, BadNotebooksFramesAndOptionsAreToldInFrench) {
  const std::string example = std::string(FOUCAULT_SOURCE_DIR) + "/examples/200f6_paraboloid.toml";
  struct Case {
    std::string arguments, environment, said;
  };
  const std::string comma = write("comma.toml", "[mirror]\ndiameter = 200,5\n");
  const std::string count = write("count.toml", std::string(kMirror) +
                                                    "[[set]]\ndate = 2026-12-20\n"
                                                    "readings = [0,10, 0,62, 1.4]\n");
  const std::string word = write("word.toml", std::string(kMirror) + "tester = \"mobile\"\n");
  const std::string type = write("type.toml", "[mirror]\ndiameter = \"200\"\n");
  const std::string header = write("header.csv", "fichier,couteau\na.png,0.1\n");
  const std::string fields = write("fields.csv", "file,knife_mm\na.png,-0,42\n");
  // A JPEG whose frame header gives four components, a printer's inks.
  const std::string cmyk = write("cmyk.jpg", std::string("\xff\xd8\xff\xc0\x00\x14\x08\x00\x10\x00"
                                                         "\x10\x04\x01\x11\x00\x02\x11\x00\x03\x11"
                                                         "\x00\x04\x11\x00\xff\xd9",
                                                         26));
  const std::string inks =
      write("inks.csv", "file,knife_mm\n" + cmyk + ",0.1\n" + cmyk + ",0.2\n" + cmyk + ",0.3\n");
  const Case cases[] = {
      {comma, "LC_ALL=C",
       comma + ":2:15: paire clé-valeur\u00a0: un commentaire ou un blanc est attendu, pas "
               "«\u00a0,\u00a0»\u00a0; le séparateur décimal est le point (0.62, et non 0,62)"},
      {count, "LANG=fr_FR.UTF-8",
       count + ":8:12: set[1].readings\u00a0: 3 lectures sont attendues, une par zone, et il y "
               "en a 5\u00a0; le séparateur décimal est le point (0.62, et non 0,62)"},
      {word, "LC_ALL=C",
       word + ":6:10: mirror.tester\u00a0: mot inconnu «\u00a0mobile\u00a0» (attendu\u00a0: "
              "\"moving\", \"fixed\")"},
      {type, "LC_ALL=C",
       type + ":2:12: mirror.diameter\u00a0: un nombre est attendu, pas un texte"},
      {path("none.toml"), "LC_ALL=C",
       path("none.toml") + ": ne peut être lu\u00a0: aucun fichier ou dossier de ce nom"},
      {"photos " + example + " " + header, "LC_ALL=C",
       "foucault-report: " + header +
           ":1: l'en-tête «\u00a0file,knife_mm\u00a0» ou «\u00a0file,knife_in\u00a0» est attendu"},
      {"photos " + example + " " + fields, "LC_ALL=C",
       "foucault-report: " + fields +
           ":2: un nom de fichier et une lecture du couteau sont attendus, et il y a 3 "
           "champs\u00a0; le séparateur décimal est le point (0.62, et non 0,62)"},
      {"photos " + example + " " + inks, "LC_ALL=C",
       "foucault-report: " + cmyk +
           ": un JPEG CMJN (les quatre encres d'une imprimerie), pas une photo en niveaux de gris "
           "ou en couleur\u00a0; enregistrez la photo en RVB ou en niveaux de gris"},
      {"photos " + example + " " + inks + " --disc 10,10,200000", "LC_ALL=C",
       "foucault-report: --disc\u00a0: X, Y et R d'au plus 100000 pixels dans un sens ou dans "
       "l'autre, le plus que puisse avoir une photo"},
      {example + " --monte-carlo beaucoup", "LC_ALL=C",
       "foucault-report: --monte-carlo: la valeur «\u00a0beaucoup\u00a0» n'est pas entre 0 et "
       "1000000\n"
       "Lancez avec --help pour en savoir plus."},
      {example + " --surface lisse", "LC_ALL=C",
       "foucault-report: --surface: «\u00a0lisse\u00a0» n'est pas parmi {steps,smooth}\n"
       "Lancez avec --help pour en savoir plus."},
  };
  for (const Case& c : cases) {
    const bool by_locale = c.environment != "LC_ALL=C";
    EXPECT_NE(run(c.arguments + (by_locale ? "" : " --lang fr"), c.environment), 0);
    EXPECT_EQ(err_, c.said + "\n") << c.arguments;
  }
  // The journal's lines left out, and a mirror it does not hold.
  const std::string mirror =
      "\"diameter_mm\": 200, \"focal_length_mm\": 1200, \"conic\": -1, \"zones_mm\": [44, 66, 84, "
      "100]";
  const std::string journal = write(
      "journal.jsonl", "{\"version\": 1, \"time\": \"2026-12-20T21:30:00Z\", " + mirror +
                           ", \"readings_mm\": [0, 0.52, 1.06, 1.66]}\n{\"version\": 1, \"time\": "
                           "\"2026-12-20T21:40:00Z\", " +
                           mirror + ", \"readings_mm\": [0, 0.52]}\n{\"version\": 2}\n");
  EXPECT_EQ(run("--journal " + journal + " --lang fr"), 0) << err_;
  EXPECT_EQ(err_, journal +
                      ":2: readings_mm: 4 lectures sont attendues, une par zone, et il y en a "
                      "2\u00a0; la ligne est laissée de côté\n" +
                      journal +
                      ":3: version: version inconnue 2 (ce lecteur connaît la 1)\u00a0; la ligne "
                      "est laissée de côté\n");
  EXPECT_EQ(run("--journal " + journal + " --mirror 3 --lang fr"), 2);
  EXPECT_NE(err_.find("--mirror: le journal a 1 miroir, pas 3 (voir --list)"), std::string::npos)
      << err_;
  // In English the same messages are the readers' own.
  EXPECT_NE(run(count), 0);
  EXPECT_EQ(err_, count +
                      ":8:12: set[1].readings: expected 3 readings, one per zone, found 5; use a "
                      "point as the decimal separator (0.62, not 0,62)\n");
}

}  // namespace
}  // namespace foucault::report

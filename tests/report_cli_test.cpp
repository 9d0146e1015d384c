// foucault-report from the outside: its outputs, its exit statuses, and the
// language it chooses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "report/texts.h"
#include "tests/support/program_run.h"
#include "tests/support/tested_programs.h"

namespace foucault::report {
namespace {

namespace fs = std::filesystem;

// Runs the built report program as a child process through the shell and judges what it leaves:
// its exit status, the captured standard output and error, and the files in the fixture's folder.
// A case writes a notebook or journal where it needs one, calls run(), then reads out_ and err_,
// which hold the latest run only, so they are checked before the next call. JSON output is parsed
// and compared by key sets and values, text output by fragments or exact lines. Status 1 goes with
// a notebook, page or browser that failed, status 2 with a bad command line. Two plain tests call
// the language functions directly, without a process.
const std::string kExample = std::string(FOUCAULT_SOURCE_DIR) + "/examples/200f6_paraboloid.toml";

class ReportCliTest : public testing::ProgramRunTest {
 protected:
  ReportCliTest() : ProgramRunTest("foucault-report") {}

  // Runs foucault-report with the arguments (shell-quoted by the caller) in
  // an English locale unless `environment` says otherwise.
  int run(const std::string& arguments, const std::string& environment = "LC_ALL=C") {
    // An environment passed in takes the place of LC_ALL=C and is not added to it. A caller that
    // needs the C locale together with other variables has to repeat it, as the journal's time
    // zone and the PATH for xdg-open do below.
    return run_captured(testing::report_command(arguments, environment));
  }
};

// Gives the names as a set, so that a comparison ignores their order and fails both for a key that
// is lacking and for one that is new. Adding a key to the JSON report therefore means adding it to
// the expected sets here.
std::set<std::string> keys(const nlohmann::json& object) {
  std::set<std::string> names;
  for (auto it = object.begin(); it != object.end(); ++it) names.insert(it.key());
  return names;
}

TEST_F(ReportCliTest, PrintsTheReportOfTheExample) {
  ASSERT_EQ(run(kExample), 0) << err_;
  EXPECT_EQ(err_, "");
  for (const char* part : {"Mirror: 200 f/6 Pyrex", "zone", "wavefront RMS", "Strehl", "Verdicts",
                           "Couder", "Millies-Lacroix", "History"}) {
    EXPECT_NE(out_.find(part), std::string::npos) << part;
  }
  // The latest session is the default, and it fits a terminal of 80 columns.
  EXPECT_NE(out_.find("Session: 2026-12-12, 5 sets"), std::string::npos) << out_;
  std::istringstream lines(out_);
  for (std::string line; std::getline(lines, line);) {
    // Counts characters, not bytes: a UTF-8 continuation byte has the form 10xxxxxx and is passed
    // over. The letter λ is CE BB, of which only CE counts, so it takes one column of the 80 and
    // not two.
    std::size_t columns = 0;
    for (char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_LE(columns, 80u) << line;
  }
}

TEST_F(ReportCliTest, JsonHoldsEveryKeyOfTheSchema) {
  // The session's name has blanks in it, so it carries its own single quotes for the shell;
  // without them it would arrive as several arguments.
  ASSERT_EQ(run(kExample + " --json --session 'after 30 min of W strokes'"), 0) << err_;
  nlohmann::json report = nlohmann::json::parse(out_);
  using Keys = std::set<std::string>;
  // The comparison is of whole sets, so a figure that does not exist must still have its key, with
  // null as its value. A reader of the JSON can then rely on the same keys from one report to the
  // next.
  EXPECT_EQ(keys(report),
            (Keys{"mirror",          "session",        "average",         "reference",
                  "correction_mm",   "zones",          "surface",         "wavefront",
                  "by_reference",    "best_fit_conic", "airy_radius_mm",  "couder",
                  "millies_lacroix", "warnings",       "confidence",      "history",
                  "surface_model",   "other_model",    "glass_to_remove", "compare",
                  "astigmatism",     "margins",        "zernike",         "zernike_comparison"}));
  EXPECT_EQ(report["surface_model"], "steps");
  EXPECT_EQ(keys(report["other_model"]),
            (Keys{"wavefront_pv_waves", "wavefront_rms_waves", "strehl"}));
  EXPECT_EQ(
      keys(report["mirror"]),
      (Keys{"name", "diameter_mm", "radius_of_curvature_mm", "conic", "tester", "obstruction_mm",
            "wavelength_nm", "effective_radius", "radius_sd_mm", "zones_sd_mm", "hole_mm",
            "source_offset_mm", "source_beside", "source_distance_mm", "theory"}));
  EXPECT_EQ(
      keys(report["margins"]),
      (Keys{"nominal", "lengths", "largest", "structural", "structural_spread_wavefront_rms_waves",
            "monte_carlo_band_wavefront_rms_waves", "model_dominates"}));
  EXPECT_EQ(report["zernike"]["terms"].size(), 5u);
  // On a json object that is not const, operator[] creates an absent key with a null value. This
  // check alone would pass without the key; the set of keys compared above is what shows that the
  // report wrote it.
  EXPECT_TRUE(report["zernike_comparison"].is_null());
  EXPECT_EQ(keys(report["session"]), (Keys{"name", "sets", "dates"}));
  EXPECT_EQ(report["session"]["name"], "after 30 min of W strokes");
  EXPECT_EQ(report["session"]["sets"], 4);
  EXPECT_EQ(report["session"]["dates"].size(), 4u);
  EXPECT_EQ(report["average"], "mean");
  EXPECT_EQ(report["reference"], "rms");
  // Asserted, not just expected, because the loop below would check nothing at all if the list
  // were empty.
  ASSERT_EQ(report["zones"].size(), 6u);
  for (const nlohmann::json& zone : report["zones"]) {
    EXPECT_EQ(keys(zone),
              (Keys{"outer_radius_mm", "effective_radius_mm", "reading_mm", "sd_mm", "sem_mm", "n",
                    "outliers", "theoretical_mm", "error_mm", "corrected_error_mm", "height_waves",
                    "ta_over_airy", "ml_tolerance_mm", "hidden"}));
    EXPECT_TRUE(zone["outliers"].is_array());
    // Equal to the session's 4 sets: each zone was read once in each set, and outliers are listed
    // without being taken out of the count unless that is asked for.
    EXPECT_EQ(zone["n"], 4);
  }
  EXPECT_EQ(keys(report["surface"]), (Keys{"pv_waves", "rms_waves", "lambda_over_n"}));
  EXPECT_EQ(keys(report["wavefront"]), (Keys{"pv_waves", "rms_waves", "lambda_over_n", "strehl",
                                             "strehl_marechal", "strehl_diffraction"}));
  EXPECT_EQ(keys(report["by_reference"]), (Keys{"edge", "rms", "pv"}));
  for (const char* name : {"edge", "rms", "pv"}) {
    EXPECT_EQ(keys(report["by_reference"][name]),
              (Keys{"correction_mm", "surface_pv_waves", "wavefront_rms_waves", "strehl"}));
  }
  EXPECT_EQ(keys(report["couder"]), (Keys{"max_ratio", "correction_mm", "pass"}));
  EXPECT_EQ(keys(report["millies_lacroix"]), (Keys{"ratio", "correction_mm", "pass"}));
  for (const nlohmann::json& warning : report["warnings"]) {
    EXPECT_EQ(keys(warning), (Keys{"code", "message"}));
  }
  ASSERT_TRUE(report["confidence"].is_object());
  EXPECT_EQ(keys(report["confidence"]),
            (Keys{"draws", "seed", "wavefront_rms_waves", "wavefront_pv_waves", "strehl",
                  "best_fit_conic", "noise_floor_wavefront_rms_waves"}));
  for (const char* name :
       {"wavefront_rms_waves", "wavefront_pv_waves", "strehl", "best_fit_conic"}) {
    EXPECT_EQ(keys(report["confidence"][name]), (Keys{"mean", "sd", "p05", "p95"}));
  }
  // The command line gives neither --monte-carlo nor --seed, so these are the figures used when
  // nothing is asked. A fixed seed is also what lets two runs on the same notebook be compared
  // whole.
  EXPECT_EQ(report["confidence"]["draws"], 2000);
  EXPECT_EQ(report["confidence"]["seed"], 1);
  // The history holds the notebook's three sessions although --session chose one of them; the
  // chosen one is the second. The size is asserted first because the entry at index 1 is read
  // below.
  ASSERT_EQ(report["history"].size(), 3u);
  for (const nlohmann::json& entry : report["history"]) {
    EXPECT_EQ(keys(entry), (Keys{"session", "date", "sets", "wavefront_pv_waves",
                                 "wavefront_rms_waves", "strehl", "surface_lambda_over_n"}));
  }
  EXPECT_EQ(report["history"][1]["session"], "after 30 min of W strokes");
}

TEST_F(ReportCliTest, JsonIsInMillimetresWithNullsWhereNothingExists) {
  // One set, written in inches, with no scatter to draw from.
  const std::string notebook = write("inches.toml", R"([mirror]
units = "in"
diameter = 8
focal_length = 48
conic = -1
zones = [2, 3, 4]
[[set]]
date = 2026-12-20
readings = [0, 0.02, 0.05]
)");
  // The wavelength of the command line is used, as the notebook gives none; it is in nanometres
  // whatever the notebook's unit of length.
  ASSERT_EQ(run(notebook + " --json --wavelength 550"), 0) << err_;
  nlohmann::json report = nlohmann::json::parse(out_);
  EXPECT_DOUBLE_EQ(report["mirror"]["diameter_mm"].get<double>(), 203.2);
  // The focal length of 48 in makes a radius of curvature of 2 x 48 = 96 in, or 2438.4 mm. The
  // diameter is 8 x 25.4 = 203.2 mm and the last zone's edge 4 x 25.4 = 101.6 mm.
  EXPECT_DOUBLE_EQ(report["mirror"]["radius_of_curvature_mm"].get<double>(), 96 * 25.4);
  EXPECT_EQ(report["mirror"]["wavelength_nm"], 550);
  EXPECT_DOUBLE_EQ(report["zones"][2]["outer_radius_mm"].get<double>(), 101.6);
  // A standard deviation needs at least two readings of a zone. With one set there is none, hence
  // no standard error either, and no scatter from which the confidence could be drawn.
  EXPECT_TRUE(report["zones"][0]["sd_mm"].is_null());
  EXPECT_TRUE(report["zones"][0]["sem_mm"].is_null());
  EXPECT_TRUE(report["confidence"].is_null());
  // The set names no session, so its date serves as the name.
  EXPECT_EQ(report["session"]["name"], "2026-12-20");

  // The text shows the notebook's own units.
  ASSERT_EQ(run(notebook), 0) << err_;
  EXPECT_NE(out_.find("diameter 8.000 in"), std::string::npos) << out_;
}

TEST_F(ReportCliTest, AFigureThatDoesNotExistIsADashOrNull) {
  // One zone: no best-fit conic, and a flat profile of PV 0 (lambda / N without end).
  const std::string notebook = write("one.toml", R"([mirror]
diameter = 150
focal_length = 750
conic = 0
zones = [75]
[[set]]
date = 2026-12-20
readings = [0.5]
)");
  ASSERT_EQ(run(notebook), 0) << err_;
  // The line end is part of the text looked for, so the dash must stand alone, with no unit or
  // figure after it.
  EXPECT_NE(out_.find("best-fit conic               —\n"), std::string::npos) << out_;
  EXPECT_NE(out_.find("λ/∞"), std::string::npos) << out_;
  EXPECT_EQ(out_.find("nan"), std::string::npos) << out_;
  ASSERT_EQ(run(notebook + " --json"), 0) << err_;
  nlohmann::json report = nlohmann::json::parse(out_);
  EXPECT_TRUE(report["best_fit_conic"].is_null());
  EXPECT_TRUE(report["surface"]["lambda_over_n"].is_null());
  EXPECT_EQ(report["warnings"][0]["code"], "few_zones");
}

TEST_F(ReportCliTest, CsvHasAHeaderAndOneRowPerZone) {
  ASSERT_EQ(run(kExample + " --csv --session all"), 0) << err_;
  std::istringstream lines(out_);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  // One header and the example's six zones. Asserted because rows[0] and rows[6] are read below,
  // which would be out of bounds in a shorter output.
  ASSERT_EQ(rows.size(), 7u) << out_;
  EXPECT_EQ(rows[0].rfind("zone,outer_radius_mm,effective_radius_mm,reading_mm,", 0), 0u);
  for (const std::string& row : rows) {
    // Thirteen commas make fourteen fields. A decimal comma, or a comma inside a field, would
    // raise the count and break the columns for whoever reads the file.
    EXPECT_EQ(std::count(row.begin(), row.end(), ','), 13) << row;
  }
  EXPECT_EQ(rows[6].rfind("6,100,95,", 0), 0u) << rows[6];

  // Each number in the shortest text that reads back to it to 15 digits,
  // the value the JSON report gives: no arithmetic noise in a 17th digit.
  ASSERT_EQ(run(kExample + " --json --session all"), 0) << err_;
  const nlohmann::json zones = nlohmann::json::parse(out_)["zones"];
  // In the order of the CSV columns after the zone's number: fields[k + 1] is matched with
  // names[k], and rows[i + 1] with zones[i], because of the header. A column inserted among these
  // must be inserted here at the same place.
  const std::vector<std::string> names = {
      "outer_radius_mm", "effective_radius_mm", "reading_mm", "sd_mm", "sem_mm", "n"};
  for (std::size_t i = 0; i < zones.size(); ++i) {
    std::vector<std::string> fields;
    std::istringstream row(rows[i + 1]);
    for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
    for (std::size_t k = 0; k < names.size(); ++k) {
      SCOPED_TRACE(rows[i + 1] + " " + names[k]);
      const double value = zones[i][names[k]].get<double>();
      // Zeros count only once a digit from 1 to 9 has been met, and the point never does. So 0.186
      // has 3 significant digits, its leading zero left out, and 100 has 3 as well.
      std::size_t significant = 0;
      for (char c : fields[k + 1]) {
        significant += (c >= '1' && c <= '9') || (c == '0' && significant > 0);
      }
      EXPECT_LE(significant, 15u);
      // Rounding to 15 significant digits moves a number by at most 5e-15 of its size, so 1e-14
      // leaves room for that and for little else. For a value of 0 the tolerance is 0 too, and the
      // field must read back as exactly 0.
      EXPECT_NEAR(std::stod(fields[k + 1]), value, 1e-14 * std::fabs(value));
    }
  }
  // The latest session's mean of zone 1, 0.18600000000000008 in binary.
  ASSERT_EQ(run(kExample + " --csv"), 0) << err_;
  // The effective radius of zone 1 is 15, halfway between the centre and its edge at 30. The line
  // break in front ties the text to the start of a row.
  EXPECT_NE(out_.find("\n1,30,15,0.186,"), std::string::npos) << out_;
}

TEST_F(ReportCliTest, ABadNotebookGivesItsPlaceAndNoReport) {
  const std::string notebook = write("bad.toml", R"([mirror]
diameter = 200
radius_of_curvature = 2400
conic = -1
zones = [44, 66, 84, 100]
[[set]]
date = 2026-12-20
readings = [0, 0.5, 1.1]
)");
  for (const char* format : {"", " --json", " --csv"}) {
    SCOPED_TRACE(format);
    // The notebook is read before anything is printed, so the fault is the same for each format
    // and standard output stays empty: a program fed by a pipe never gets half a report.
    EXPECT_EQ(run(notebook + format), 1);
    EXPECT_EQ(out_, "");
    EXPECT_EQ(err_,
              notebook + ":8:12: set[1].readings: expected 4 readings, one per zone, found 3\n");
  }
  EXPECT_EQ(run(path("none.toml")), 1);
  EXPECT_EQ(out_, "");
  EXPECT_EQ(err_.rfind(path("none.toml") + ": cannot be read", 0), 0u) << err_;
}

TEST_F(ReportCliTest, ABadCommandLineNamesTheOption) {
  struct Case {
    std::string arguments;
    std::string named;  // in the message
  };
  // Each entry breaks one rule: a word outside the choices, two formats at once, a number out of
  // range or not a number, a value left out, an unknown option, a second notebook, a session that
  // does not exist. Only the name in the message is checked here, apart from --seed, whose wording
  // is checked as well.
  const std::vector<Case> cases = {
      {kExample + " --average mode", "--average"},
      {kExample + " --reference best", "--reference"},
      {kExample + " --json --csv", "--json"},
      {kExample + " --monte-carlo -5", "--monte-carlo"},
      {kExample + " --monte-carlo many", "--monte-carlo"},
      {kExample + " --wavelength 0", "--wavelength"},
      {kExample + " --reading-sd -0.01", "--reading-sd"},
      {kExample + " --seed", "--seed"},
      {kExample + " --seed abc", "--seed: expected a whole number"},
      {kExample + " --lang de", "--lang"},
      {kExample + " --colour", "--colour"},
      {kExample + " " + kExample, kExample},
      {kExample + " --session 'no such'", "--session"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(run(c.arguments), 2);
    EXPECT_EQ(out_, "");
    // The program's name comes first, whereas a fault in a notebook starts with the notebook's
    // path, as the test above shows. The two kinds can so be told apart by their start as well as
    // by the status.
    EXPECT_EQ(err_.rfind("foucault-report: ", 0), 0u) << err_;
    EXPECT_NE(err_.find(c.named), std::string::npos) << err_;
  }
  // What a misspelt option is told to do next: the first unknown one as
  // typed, the nearest known one of its command, in the report's language.
  const struct {
    std::string arguments, err;
  } misspelt[] = {
      {kExample + " --colour",
       "foucault-report: unknown option --colour\n"
       "Run with --help for more information.\n"},
      {kExample + " --refrence rms --zz",
       "foucault-report: unknown option --refrence (did you mean --reference?)\n"
       "Run with --help for more information.\n"},
      {"mask --diamter 200 --zones 4",
       "foucault-report: unknown option --diamter (did you mean "
       "--diameter?)\nRun with --help for more information.\n"},
      {kExample + " --lang fr --sesion all",
       "foucault-report: option inconnue --sesion (vouliez-vous dire --session\u00a0?)\n"
       "Lancez avec --help pour en savoir plus.\n"},
  };
  for (const auto& c : misspelt) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(run(c.arguments), 2);
    EXPECT_EQ(err_, c.err);
  }
}

TEST_F(ReportCliTest, HelpListsTheOptionsAndExitStatuses) {
  ASSERT_EQ(run("--help"), 0);
  for (const char* part :
       {"--session", "--average", "--reference", "--wavelength", "--monte-carlo", "--seed",
        "--reading-sd", "--flip", "--drop-outliers", "--json", "--csv", "--lang", "Exit status"}) {
    EXPECT_NE(out_.find(part), std::string::npos) << part;
  }
}

TEST_F(ReportCliTest, SubcommandHelpNamesTheProgram) {
  for (const char* subcommand : {"mask", "sheet"}) {
    SCOPED_TRACE(subcommand);
    ASSERT_EQ(run(std::string(subcommand) + " --help"), 0);
    EXPECT_NE(out_.find(std::string("Usage: foucault-report ") + subcommand), std::string::npos)
        << out_;
  }
}

TEST_F(ReportCliTest, HelpFitsEightyColumnsWithDescriptionsUnderEachOther) {
  for (const char* command : {"--help", "mask --help", "sheet --help"}) {
    SCOPED_TRACE(command);
    ASSERT_EQ(run(command), 0);
    std::istringstream lines(out_);
    // Bytes are counted here, which is never fewer than the columns taken, so the limit also holds
    // should a letter outside ASCII get into the help.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  }
  ASSERT_EQ(run("--help"), 0);
  // A description carried over starts under the one above it, and no word is
  // lost to the wrapping.
  const std::string place = testing::kWindowsPrograms
                                ? "%APPDATA%\\foucault\\journal.jsonl), the mirror of\n"
                                : "$XDG_DATA_HOME/foucault/journal.jsonl,\n";
  EXPECT_NE(out_.find("  --journal [FILE]            Read the program's journal (default:\n"
                      "                              " +
                      place),
            std::string::npos)
      << out_;
}

TEST_F(ReportCliTest, ADashReadsTheNotebookFromStandardInput) {
  ASSERT_EQ(run(kExample + " --json"), 0);
  const nlohmann::json from_file = nlohmann::json::parse(out_);
  ASSERT_EQ(run("- --json <" + kExample), 0) << err_;
  nlohmann::json from_input = nlohmann::json::parse(out_);
  // The whole reports are compared, with the figures drawn at random in them. That can hold only
  // because the draws start from the same seed in both runs.
  EXPECT_EQ(from_input, from_file);
  // A fault names standard input, as compilers do.
  std::ofstream(path("bad.toml")) << "[mirror]\ndiameter = \n";
  // The stream above was a temporary, destroyed at the end of its own statement, so the text is
  // flushed and the file closed before the program opens it. A named stream still open here could
  // leave the file empty.
  EXPECT_EQ(run("- <" + path("bad.toml")), 1);
  EXPECT_EQ(err_.rfind("<stdin>:2:", 0), 0u) << err_;
}

TEST_F(ReportCliTest, HtmlAndExportWriteAnExistingFileAnew) {
  for (const std::string option : {"--html", "--export"}) {
    SCOPED_TRACE(option);
    const std::string target = path("old" + option);
    // The old content is shorter than the page and the notebook that replace it, and the temporary
    // stream is closed again before the program runs.
    std::ofstream(target) << "old";
    ASSERT_EQ(run(kExample + " " + option + " " + target), 0) << err_;
    const std::string written = read("old" + option);
    EXPECT_NE(written, "old");
    EXPECT_NE(written.find("Pyrex"), std::string::npos);
    // Nothing left beside it: the temporary was renamed over the file.
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir_)) files.insert(entry.path().filename());
    // The two captures belong to the fixture. The target is removed at the end of each round, or
    // the second option would find the first one's file in the listing as well.
    EXPECT_EQ(files, (std::set<std::string>{"err", "out", "old" + option}));
    fs::remove(target);
  }
  // The notebook read is never exported over itself: its notes would go.
  fs::copy_file(kExample, path("mine.toml"));
  // Refused with status 1, and the comparison below with the example from which it was copied
  // shows that not a byte of the notebook was touched.
  EXPECT_EQ(run(path("mine.toml") + " --export " + path("mine.toml")), 1);
  EXPECT_NE(err_.find("read from it"), std::string::npos) << err_;
  EXPECT_EQ(read("mine.toml"), [] {
    std::ifstream in(kExample);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }());
}

TEST_F(ReportCliTest, SpeaksTheLanguageOfTheLocaleOrOfLang) {
  ASSERT_EQ(run(kExample, "LANG=fr_FR.UTF-8"), 0) << err_;
  EXPECT_NE(out_.find("Miroir\u00a0: 200 f/6 Pyrex"), std::string::npos) << out_;
  // The option is given against a French LC_ALL to show that it wins over the locale.
  ASSERT_EQ(run(kExample + " --lang en", "LC_ALL=fr_FR.UTF-8"), 0);
  EXPECT_NE(out_.find("Mirror: 200 f/6 Pyrex"), std::string::npos);
  ASSERT_EQ(run(kExample + " --lang fr"), 0);
  EXPECT_NE(out_.find("Miroir"), std::string::npos);
}

// In French, the whole: the text, the page and the star test use one word
// for each thing (TA/ρ), a natural verdict, "onde" after a number under 2
// and "ondes" from 2, and decimal points; the notebook --export writes opens
// with a French comment.
TEST_F(ReportCliTest, TheFrenchIsWhole) {
  std::string all;
  // The outputs are gathered in one string, so that the wording is checked across the text, the
  // page and the star test at once. The comparison is asked for so that its sentences are covered
  // too.
  ASSERT_EQ(run(kExample + " --compare previous", "LANG=fr_FR.UTF-8"), 0) << err_;
  all += out_;
  ASSERT_EQ(run(kExample + " --lang fr --html " + path("page.html")), 0) << err_;
  all += read("page.html");
  ASSERT_EQ(run("star " + kExample + " --lang fr --defocus 1.5"), 0) << err_;
  all += out_;
  for (const char* word : {"AT/ρ", "réussi", "échoué", "zéro de la zone", "front d'onde"}) {
    EXPECT_EQ(all.find(word), std::string::npos) << word;
  }
  EXPECT_NE(all.find(": conforme."), std::string::npos);
  // Every "<number> onde(s)" agrees; no decimal comma outside the base64
  // of the pictures.
  const std::regex waves("([0-9]+(\\.[0-9]+)?) (ondes?)\\b");
  int agreeing = 0;
  for (std::sregex_iterator it(all.begin(), all.end(), waves), end; it != end; ++it) {
    const bool plural = (*it)[3] == "ondes";
    // The French plural starts at 2: 1.999 takes "onde" and 2 takes "ondes". A number below 2 with
    // "ondes" fails just as one from 2 with "onde" does.
    EXPECT_EQ(plural, std::stod((*it)[1]) >= 2) << it->str();
    ++agreeing;
  }
  // Without a minimum the loop would also pass on texts in which no number of waves was found, and
  // would then prove nothing.
  EXPECT_GT(agreeing, 5);
  // The texts without the pictures' base64, scanned by hand: a regular
  // expression would recurse through a picture's length.
  std::string text_only;
  // Each round copies the text up to the next "base64," and goes on from the quote that closes the
  // picture. When no picture is left the rest is copied and the loop ends; a picture without a
  // closing quote ends it too.
  for (std::size_t at = 0; at != std::string::npos;) {
    const std::size_t picture = all.find("base64,", at);
    text_only.append(all, at, picture == std::string::npos ? std::string::npos : picture - at);
    at = picture == std::string::npos ? picture : all.find('"', picture);
  }
  bool in_tag = false;
  // Starts at the second character and stops before the last, so that both neighbours of a comma
  // exist. Writing i + 1 < size() instead of subtracting from the size keeps an empty text from
  // wrapping round to a huge bound.
  for (std::size_t i = 1; i + 1 < text_only.size(); ++i) {
    const char c = text_only[i];
    // True from a "<" up to the next ">", so commas between the numbers of an attribute are passed
    // over. Outside tags "0,62" is reported, while a comma followed by a blank is not.
    in_tag = c == '<' || (in_tag && c != '>');
    const auto digit = [](char d) { return d >= '0' && d <= '9'; };
    EXPECT_FALSE(!in_tag && c == ',' && digit(text_only[i - 1]) && digit(text_only[i + 1]))
        << text_only.substr(i - std::min<std::size_t>(i, 40), 80);
  }
  // The messages too: a session the notebook does not hold.
  EXPECT_EQ(run(kExample + " --lang fr --session nulle"), 2);
  EXPECT_EQ(err_.rfind("foucault-report: --session: pas de séance «\u00a0nulle\u00a0» dans ", 0),
            0u)
      << err_;
  EXPECT_EQ(run("star " + kExample + " --lang fr --session nulle"), 2);
  // The star command has the same message, ending with the sessions that could have been chosen
  // and the word "all", which is not translated because it is typed as it stands.
  EXPECT_NE(err_.find("«\u00a02026-12-12\u00a0», ou all)"), std::string::npos) << err_;
  ASSERT_EQ(run(kExample + " --lang fr --export " + path("fr.toml")), 0) << err_;
  EXPECT_EQ(read("fr.toml").rfind("# Un carnet de miroir", 0), 0u);
  EXPECT_NE(out_.find("le miroir 200 f/6 Pyrex et ses 12 séries en 3 séances"), std::string::npos)
      << out_;
}

// The number in front decides, whatever form the text had: a wrong "ondes" after 0.018 loses its s
// and a wrong "onde" after 2.5 gains one. Without a number directly before it the word is left
// alone, as in "en ondes de 560 nm", and so is a longer word that merely begins like it.
TEST(WavesAgreed, OndeUnderTwoOndesFromTwo) {
  const struct {
    const char* text;
    const char* agreed;
  } cases[] = {
      {"RMS 0.018 ondes, PV 2.5 onde", "RMS 0.018 onde, PV 2.5 ondes"},
      {"-0.042 ondes et 8 ondes, 1.999 ondes", "-0.042 onde et 8 ondes, 1.999 onde"},
      {"en ondes de 560 nm ; secondes 3 ondelettes", "en ondes de 560 nm ; secondes 3 ondelettes"},
  };
  for (const auto& c : cases) EXPECT_EQ(waves_agreed(c.text), c.agreed);
}

TEST_F(ReportCliTest, PageCommandsRefuseBadValuesNamingTheOption) {
  const std::string page = path("page");
  struct Case {
    std::string arguments;
    int status;
    std::string message;
  };
  // Status 2 is for what the command line itself shows to be wrong: an option lacking, out of
  // range or of no use without another. Status 1 is for what only the disk can tell, here a
  // notebook that is not there and a folder that does not exist.
  const Case cases[] = {
      {"mask --diameter 200 --zones 4 --svg " + page, 2, "--focal-length"},
      {"mask --diameter 20 --focal-length 1200 --zones 4 --svg " + page, 2, "--diameter"},
      {"mask --diameter nan --focal-length 1200 --svg " + page, 2, "--diameter"},
      {"mask --diameter 200 --focal-length 100 --svg " + page, 2, "--focal-length"},
      {"mask --diameter 200 --focal-length 1200 --zones 11 --svg " + page, 2, "--zones"},
      {"mask --diameter 200 --focal-length 1200 --zones 3.5 --svg " + page, 2, "--zones"},
      {"mask --diameter 200 --layout equal-area --svg " + page, 2, "--zones"},
      {"mask --diameter 200 --focal-length 1200 --layout spiral --svg " + page, 2, "--layout"},
      {"mask --diameter 200 --focal-length 1200", 2, "--svg"},
      {"sheet " + kExample + " --sets 0 --html " + page, 2, "--sets"},
      {"sheet " + kExample + " --html " + page, 2, "--sets"},
      {"sheet " + path("missing.toml") + " --sets 2 --html " + page, 1, "missing.toml"},
      {kExample + " --open", 2, "--open"},
      {kExample + " --html " + path("no/such/folder/page.html"), 1, "page.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(run(c.arguments), c.status);
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
    EXPECT_EQ(out_, "");
    // The cases share one path for the page, so a refusal that still wrote something would show at
    // once, and would fail the cases after it as well.
    EXPECT_FALSE(fs::exists(page));
  }
}

TEST_F(ReportCliTest, PagesAreWrittenWholeAndTheTextStaysQuiet) {
  ASSERT_EQ(run(kExample + " --html " + path("report.html")), 0) << err_;
  EXPECT_EQ(out_, "");  // the page replaces the text report
  EXPECT_EQ(read("report.html").rfind("<!DOCTYPE html>", 0), 0u);
  ASSERT_EQ(run(kExample + " --monte-carlo 0 --html " + path("report.html")), 0) << err_;
  EXPECT_NE(read("report.html").find("--monte-carlo 0 turns them off"), std::string::npos);
  ASSERT_EQ(run(kExample + " --json --html " + path("report.html")), 0) << err_;
  // With --json the page does not take the place of the output: the JSON goes to standard output
  // and the page to its file in the same run.
  EXPECT_EQ(nlohmann::json::parse(out_).count("wavefront"), 1u);
  ASSERT_EQ(run("mask --diameter 200 --focal-length 1200 --svg " + path("mask.svg")), 0) << err_;
  // The width is in real millimetres and equals the mirror's 200 mm diameter, which is what lets
  // the mask be printed at full size.
  EXPECT_NE(read("mask.svg").find("width=\"200mm\""), std::string::npos);
  ASSERT_EQ(run("sheet " + kExample + " --sets 3 --lang fr --html " + path("sheet.html")), 0)
      << err_;
  EXPECT_NE(read("sheet.html").find("<html lang=\"fr\">"), std::string::npos);
  // No temporary is left beside the files.
  std::size_t files = 0;
  for (auto it = fs::directory_iterator(dir_); it != fs::directory_iterator(); ++it) ++files;
  // The page written three times under one name counts once.
  EXPECT_EQ(files, 5u);  // out, err, report.html, mask.svg, sheet.html
}

// --open hands the page to xdg-open as one argument, without a shell: a name
// full of shell syntax stays a name.
TEST_F(ReportCliTest, OpenShowsThePageThroughXdgOpenWithoutAShell) {
  // Windows hands a page to the program associated with its type.
  if (testing::kWindowsPrograms) GTEST_SKIP() << "xdg-open is the POSIX desktop's";
  fs::create_directories(dir_ / "bin");
  const std::string fake =
      write("bin/xdg-open",
            "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/args\"\n"
            "exit \"${XDG_OPEN_STATUS:-0}\"\n");
  fs::permissions(fake, fs::perms::owner_all);
  const std::string name = "a b;touch pwned$(touch pwned2)'.html";
  const std::string page = path(name);
  // Inside single quotes the shell knows no escape, so the apostrophe of the name is written '\'':
  // close the quotes, an escaped apostrophe, open them again. This quoting serves the test's own
  // shell only; the program receives the plain name.
  const std::string quoted = "'" + std::string("a b;touch pwned$(touch pwned2)'\\''.html") + "'";
  const std::string env = "LC_ALL=C PATH=" + path("bin") + ":/usr/bin:/bin";
  ASSERT_EQ(run("--html " + path("") + quoted + " --open " + kExample, env), 0) << err_;
  EXPECT_EQ(out_, page + "\n");
  // A count of 1 shows that the blank did not split the name, and the second line that no
  // character of it was changed on the way.
  EXPECT_EQ(read("bin/args"), "1\n" + page + "\n");
  EXPECT_TRUE(fs::exists(page));
  EXPECT_FALSE(fs::exists(path("pwned")));
  EXPECT_FALSE(fs::exists(path("pwned2")));
  // The relative name is looked for in the test's own working directory, beside the two checks in
  // its folder, since a touch would write wherever its shell happened to be.
  EXPECT_FALSE(fs::exists("pwned"));

  // A browser that cannot be started: the page stays, the message says so.
  EXPECT_EQ(run("--html " + path("r.html") + " --open " + kExample, env + " XDG_OPEN_STATUS=3"), 1);
  EXPECT_TRUE(fs::exists(path("r.html")));
  EXPECT_NE(err_.find("could not be shown"), std::string::npos) << err_;
}

TEST(LanguageFromLocale, TheFirstVariableSetDecides) {
  struct Case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    Language expected;
  };
  // The order is LC_ALL, LC_MESSAGES, LANG, and an empty variable counts as one that is not set.
  // With "C" first the answer is English although the other two are French; with two empty ones
  // LANG decides. The language has to be the whole of "fr", alone or before a "_", so "fri" is not
  // French.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, Language::en},
      {nullptr, nullptr, "fr_FR.UTF-8", Language::fr},
      {nullptr, nullptr, "fr", Language::fr},
      {nullptr, "fr_CA.UTF-8", "en_GB.UTF-8", Language::fr},
      {"C", "fr_FR.UTF-8", "fr_FR.UTF-8", Language::en},
      {"", "", "fr_BE@euro", Language::fr},
      {"en_US.UTF-8", nullptr, "fr_FR", Language::en},
      {nullptr, nullptr, "fri", Language::en},
      {nullptr, nullptr, "POSIX", Language::en},
  };
  for (const Case& c : cases) {
    // A null pointer stands for a variable not set and is shown as "-", because building a
    // std::string from null is undefined.
    SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "-") + " " +
                 (c.lc_messages ? c.lc_messages : "-") + " " + (c.lang ? c.lang : "-"));
    EXPECT_EQ(language_from_locale(c.lc_all, c.lc_messages, c.lang), c.expected);
  }
}

namespace {

// Stops inside the [mirror] table, so that a test can add the zones and other keys of the mirror
// directly. They have to come before the first [[set]], or TOML would take them as keys of the
// set.
const std::string kMirror200 = "[mirror]\ndiameter = 200\nradius_of_curvature = 2400\nconic = -1\n";

}  // namespace

// The report's judgements as a user reads them: the approximations of the
// Strehl ratio marked past their range and the diffraction Strehl judging, a
// zero never negative, λ/N past a thousand, hidden zones, and the two foci.
TEST_F(ReportCliTest, SaysWhereEachJudgementHolds) {
  // A sphere read as a 200 mm f/4 paraboloid: far past 0.15 waves RMS.
  const std::string sphere =
      write("sphere.toml",
            "[mirror]\ndiameter = 200\nradius_of_curvature = 1600\nconic = -1\n"
            "zones = [40, 60, 80, 100]\n[[set]]\ndate = 2026-12-20\n"
            "readings = [0, 0, 0, 0]\n");
  // A paraboloid of this radius would spread the readings over about 2.4 mm: the outer and inner
  // zones have mean radii of 90 and 20 mm, and (8100 - 400) / 3200 = 2.41. Equal readings mean one
  // common centre of curvature, hence a sphere.
  ASSERT_EQ(run(sphere), 0) << err_;
  EXPECT_NE(out_.find("Strehl (diffraction)"), std::string::npos) << out_;
  EXPECT_NE(out_.find("(!) The wavefront RMS exceeds 0.15 waves"), std::string::npos) << out_;
  EXPECT_NE(out_.find("< 0.8: not yet diffraction-limited"), std::string::npos) << out_;
  // The blank at the end keeps true small negatives such as -0.004 printed with more digits out of
  // the search.
  EXPECT_EQ(out_.find("-0.00 "), std::string::npos) << out_;
  ASSERT_EQ(run(sphere + " --json"), 0) << err_;
  const nlohmann::json report = nlohmann::json::parse(out_);
  // So far out the approximation has come down to exactly 0, while the diffraction figure stays
  // above it; that is why the latter has to judge here.
  EXPECT_EQ(report["wavefront"]["strehl_marechal"], 0.0);
  EXPECT_GT(report["wavefront"]["strehl_diffraction"].get<double>(), 0);
  EXPECT_LT(report["wavefront"]["strehl_diffraction"].get<double>(), 0.5);
  // The character after the zero belongs to the text looked for, as otherwise a genuine value such
  // as -0.05 would match.
  for (const char* negative_zero : {"-0.0,", "-0.0}", "-0.0]"}) {
    EXPECT_EQ(out_.find(negative_zero), std::string::npos) << negative_zero;
  }

  // Readings within 0.0001 mm of the theory: a surface of λ/>1000.
  const std::string fine = write("fine.toml", kMirror200 +
                                                  "zones = [50, 100]\n[[set]]\ndate = 2026-12-20\n"
                                                  "readings = [0, 1.0417]\n");
  // The zones' mean radii are 25 and 75 mm, and with a source moving with the knife the readings
  // should differ by (5625 - 625) / 4800 = 1.04167 mm. The notebook has 1.0417, only some 0.00003
  // mm away.
  ASSERT_EQ(run(fine), 0) << err_;
  EXPECT_NE(out_.find("λ/>1000"), std::string::npos) << out_;

  // Zone 1 behind a 50 mm obstruction, read 1.8 mm off, is shown as hidden
  // and decides nothing.
  const std::string hidden =
      write("hidden.toml", kMirror200 +
                               "obstruction = 50\nzones = [20, 40, 60, 80, 100]\n[[set]]\n"
                               "date = 2026-12-20\nreadings = [1.8, 0.16666667, 0.5, 1, "
                               "1.6666667]\n");
  ASSERT_EQ(run(hidden + " --json"), 0) << err_;
  const nlohmann::json h = nlohmann::json::parse(out_);
  // The obstruction reaches 25 mm from the centre, so zone 1, which ends at 20 mm, lies wholly
  // behind it. Zone 2 runs from 20 to 40 mm and is still partly seen, so it counts.
  EXPECT_TRUE(h["zones"][0]["hidden"].get<bool>());
  EXPECT_TRUE(h["zones"][0]["ta_over_airy"].is_null());
  EXPECT_TRUE(h["couder"]["pass"].get<bool>());
  EXPECT_TRUE(h["millies_lacroix"]["pass"].get<bool>());
  // The four other readings are those of a paraboloid: between mean radii of 30 and 90 mm, (8100 -
  // 900) / 4800 = 1.5 mm, as read. Were zone 1 let into the fit, its 1.8 mm would pull the conic
  // far from -1.
  EXPECT_NEAR(h["best_fit_conic"].get<double>(), -1, 1e-3);
  EXPECT_TRUE(h["warnings"].empty()) << h["warnings"];
  ASSERT_EQ(run(hidden), 0) << err_;
  EXPECT_NE(out_.find("hidden: wholly behind the obstruction"), std::string::npos) << out_;

  // An edge zone 0.15 mm off: Couder fails at the least-RMS focus, and
  // Millies-Lacroix passes at its own; the report says where that focus lies.
  const std::string edge =
      write("edge.toml", kMirror200 +
                             "zones = [30, 50, 70, 85, 100]\n[[set]]\ndate = 2026-12-20\n"
                             "readings = [0, 0.2864583, 0.703125, 1.2044271, 1.5856771]\n");
  // Only the last reading departs from the paraboloid: at mean radii of 92.5 and 15 mm the
  // difference should be 1.7357 mm, and 1.5857 is written.
  ASSERT_EQ(run(edge), 0) << err_;
  EXPECT_NE(out_.find("fails."), std::string::npos) << out_;
  EXPECT_NE(out_.find("The mirror passes at its best focus, which lies"), std::string::npos)
      << out_;
}

TEST_F(ReportCliTest, AHistoryOfManySessionsReducesTheLatestAndCountsTheRest) {
  // A journal of 103 nights, one set each, its sessions named in UTC.
  const std::string kUtc = "LC_ALL=C TZ=UTC";
  {
    // The block around the stream closes the file before the program reads it.
    std::ofstream journal(path("journal.jsonl"));
    for (int night = 0; night < 103; ++night) {
      char line[256];
      std::snprintf(line, sizeof line,
                    "{\"version\": 1, \"time\": \"2026-%02d-%02dT20:00:00Z\", \"diameter_mm\": "
                    "200, \"focal_length_mm\": 1200, \"conic\": -1, \"zones_mm\": [44, 66, 84, "
                    "100], \"readings_mm\": [0, 0.53, 1.05, %.2f]}\n",
                    1 + night / 28, 1 + night % 28, 1.60 + 0.001 * night);
      journal << line;
    }
  }
  const std::string journal = " --journal " + path("journal.jsonl") + " --monte-carlo 0";
  // Counts the history's lines by their start: two blanks before a date, or "> " for the session
  // reported, which is at most one. The line break in front keeps dates inside other lines from
  // counting.
  const auto rows = [this] {
    std::size_t count = 0;
    for (std::size_t at = out_.find("\n  2026-"); at != std::string::npos;
         at = out_.find("\n  2026-", at + 1)) {
      ++count;
    }
    return count + (out_.find("\n> 2026-") != std::string::npos ? 1 : 0);
  };
  // The time zone is fixed because sessions are named by date: in a zone far enough east, 20:00
  // UTC already falls on the next day.
  ASSERT_EQ(run(journal, kUtc), 0) << err_;
  EXPECT_EQ(rows(), 100u);
  EXPECT_NE(out_.find("  … and 3 earlier sessions (--history all reduces every one).\n"),
            std::string::npos)
      << out_;
  EXPECT_NE(out_.find("> 2026-04-19"), std::string::npos) << "the latest marked";
  // Of 103 nights the last 100 are shown, so 3 January is the newest one left out and would be the
  // first to appear if the limit were off by one.
  EXPECT_EQ(out_.find("2026-01-03 "), std::string::npos) << "the third night is counted only";

  ASSERT_EQ(run(journal + " --history all", kUtc), 0) << err_;
  EXPECT_EQ(rows(), 103u);
  EXPECT_EQ(out_.find("earlier sessions"), std::string::npos);

  ASSERT_EQ(run(journal + " --history 2 --json", kUtc), 0) << err_;
  const nlohmann::json report = nlohmann::json::parse(out_);
  ASSERT_EQ(report["history"].size(), 2u);
  // The entries run from the oldest to the latest, so the first of the two is the night before
  // last. The 101 left out are 103 - 2.
  EXPECT_EQ(report["history"][0]["session"], "2026-04-18");
  EXPECT_EQ(report["history_earlier_sessions"], 101);

  // The quotes around the value let the empty one through as an argument of its own; without them
  // the shell would drop it and --history would have no value at all.
  for (const char* bad : {"0", "-1", "some", ""}) {
    EXPECT_EQ(run(journal + " --history '" + bad + "'"), 2) << bad;
    EXPECT_NE(err_.find("--history"), std::string::npos) << err_;
  }
}

}  // namespace
}  // namespace foucault::report

// The command line of foucault-report and the run of a notebook report.
#include "report/cli.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "foucault/version.h"
#include "notebook/notebook.h"
#include "report/page_commands.h"
#include "report/print/sheet.h"
#include "report/report.h"
#include "report/text/csv_report.h"
#include "report/text/json_report.h"
#include "report/text/text_report.h"

namespace foucault::report {

namespace {

constexpr const char* kFooter =
    "Exit status: 0 done, 1 bad input (the message names the file, line and field),\n"
    "2 bad command line (the message names the option).";

void print(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

void complain(std::FILE* err, const std::string& message) {
  print(err, "foucault-report: " + message + "\n");
}

// An option that takes one of a few words, each standing for a value.
template <typename Value, typename Target>
void add_word_option(CLI::App& app, const std::string& name, const std::string& help,
                     std::vector<std::pair<std::string, Value>> words, Target& target) {
  std::vector<std::string> names;
  std::string type;
  for (const auto& [word, value] : words) {
    names.push_back(word);
    type.append(type.empty() ? "" : "|").append(word);
  }
  app.add_option_function<std::string>(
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

// A finite number above zero.
CLI::Validator positive_number() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        char* end = nullptr;
        double value = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || !std::isfinite(value) || value <= 0) {
          return "expected a positive number, not \"" + text + "\"";
        }
        return "";
      },
      "");
}

// Any finite number; the command checks its range and names the option.
CLI::Validator finite_number() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        char* end = nullptr;
        double value = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || !std::isfinite(value)) {
          return "expected a number, not \"" + text + "\"";
        }
        return "";
      },
      "");
}

// A whole number from 0 to 2^64 - 1, written in decimal digits.
CLI::Validator seed_number() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const bool digits = !text.empty() && text.size() <= 20 &&
                            text.find_first_not_of("0123456789") == std::string::npos;
        if (!digits || (text.size() == 20 && text > "18446744073709551615")) {
          return "expected a whole number from 0 to 18446744073709551615, not \"" + text + "\"";
        }
        return "";
      },
      "");
}

CLI::App* add_mask_options(CLI::App& app, MaskCommand& command) {
  CLI::App* mask = app.add_subcommand(
      "mask", "Writes a zone mask to print at 1:1 (SVG in millimetres) and cut from card.");
  mask->footer(kFooter);
  MaskRequest& r = command.request;
  mask->add_option("--diameter", r.diameter_mm, "The mirror's diameter in mm, 50 to 1000")
      ->required()
      ->check(finite_number())
      ->type_name("D");
  mask->add_option_function<double>(
          "--focal-length", [&r](double f) { r.focal_length_mm = f; },
          "The focal length in mm, from D to 100 D; needed by the program layout")
      ->check(finite_number())
      ->type_name("F");
  mask->add_option_function<double>(
          "--zones",
          [&r](double zones) {
            // Not a whole number: a count the mask refuses, with its message.
            r.zones =
                zones == std::floor(zones) && std::abs(zones) < 1000 ? static_cast<int>(zones) : 0;
          },
          "The number of zones, 2 to 10 (default with the program layout: the program's advice "
          "for D and F)")
      ->check(finite_number())
      ->type_name("N");
  add_word_option<MaskLayout>(
      *mask, "--layout",
      "The radii the program proposes for D and F, or boundary k at "
      "(D/2) sqrt(k/N) (default: program)",
      {{"program", MaskLayout::program}, {"equal-area", MaskLayout::equal_area}}, r.layout);
  mask->add_option("--svg", command.svg_path, "The SVG file to write")
      ->required()
      ->type_name("FILE");
  add_word_option<Language>(*mask, "--lang",
                            "The language of the mask (default: from LC_ALL, LC_MESSAGES or LANG)",
                            {{"fr", Language::fr}, {"en", Language::en}}, command.language);
  return mask;
}

CLI::App* add_sheet_options(CLI::App& app, SheetCommand& command) {
  CLI::App* sheet = app.add_subcommand(
      "sheet", "Writes a data sheet to print and fill in at the tester (HTML, A4).");
  sheet->footer(kFooter);
  sheet->add_option("notebook", command.notebook_path, "The mirror notebook (TOML)")
      ->required()
      ->type_name("NOTEBOOK.toml");
  sheet->add_option("--sets", command.sets, "The number of sets to leave room for, 1 to 12")
      ->required()
      ->check(CLI::Range(1, kMostSheetSets))
      ->type_name("N");
  sheet->add_option("--html", command.html_path, "The HTML file to write")
      ->required()
      ->type_name("FILE");
  add_word_option<Language>(*sheet, "--lang",
                            "The language of the sheet (default: from LC_ALL, LC_MESSAGES or LANG)",
                            {{"fr", Language::fr}, {"en", Language::en}}, command.language);
  return sheet;
}

}  // namespace

void add_report_options(CLI::App& app, ReportCommand& command) {
  app.add_option("notebook", command.notebook_path,
                 "The mirror notebook (TOML); without it, the program's journal is read")
      ->type_name("NOTEBOOK.toml");
  app.add_option("--session", command.session,
                 "The session to reduce: its name, or all to pool every set "
                 "(default: the latest)")
      ->type_name("NAME|all");
  add_word_option<analysis::Average>(app, "--average",
                                     "How the sets are combined zone by zone (default: mean)",
                                     {{"mean", analysis::Average::mean},
                                      {"median", analysis::Average::median},
                                      {"trimmed", analysis::Average::trimmed}},
                                     command.analysis.average);
  add_word_option<analysis::Reference>(
      app, "--reference",
      "The correction chosen: least RMS, profile closed at the edge, least PV "
      "(default: rms)",
      {{"rms", analysis::Reference::rms},
       {"edge", analysis::Reference::edge},
       {"pv", analysis::Reference::pv}},
      command.analysis.reference);
  app.add_option("--wavelength", command.wavelength_nm,
                 "The wavelength in nm, in place of the notebook's (default 560)")
      ->check(positive_number())
      ->type_name("NM");
  app.add_option("--monte-carlo", command.analysis.monte_carlo_draws,
                 "Random draws for the confidence of each figure; 0 turns it off (default 2000)")
      ->check(CLI::Range(0, 1'000'000))
      ->type_name("M");
  app.add_option("--seed", command.analysis.seed,
                 "The seed of the draws: the same seed gives the same figures (default 1)")
      ->check(seed_number())
      ->type_name("S");
  app.add_option("--reading-sd", command.analysis.reading_sd_mm,
                 "The scatter of one reading in mm, for the confidence of a single set")
      ->check(positive_number())
      ->type_name("MM");
  app.add_flag("--flip", command.analysis.flip,
               "Negate every reading (a micrometer that counts the other way)");
  app.add_flag("--drop-outliers", command.analysis.drop_outliers,
               "Leave outlying readings out of the average");
  CLI::Option* json = app.add_flag_callback(
      "--json", [&command] { command.format = Format::json; }, "Write the report as JSON");
  CLI::Option* csv = app.add_flag_callback(
      "--csv", [&command] { command.format = Format::csv; }, "Write the zone table as CSV");
  json->excludes(csv);
  csv->excludes(json);
  CLI::Option* html = app.add_option("--html", command.html_path,
                                     "Write the report as one self-contained HTML page with its "
                                     "charts; the text is then not printed (--json and --csv are)")
                          ->type_name("FILE");
  app.add_flag("--open", command.open,
               "Show the HTML page in the default browser (xdg-open) and print where it is")
      ->needs(html);
  std::optional<Language>& language = command.language;
  add_word_option<Language>(app, "--lang",
                            "The language of the text (default: from LC_ALL, LC_MESSAGES or LANG)",
                            {{"fr", Language::fr}, {"en", Language::en}}, language);
}

Language chosen_language(const ReportCommand& command) {
  if (command.language) return *command.language;
  return language_from_locale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                              std::getenv("LANG"));
}

ExitStatus run_report(const ReportCommand& command, Streams streams) {
  Source source;
  try {
    source = load_source(command.notebook_path, command.journal, streams.err);
  } catch (const notebook::InputError& error) {
    print(streams.err, std::string(error.what()) + "\n");
    return ExitStatus::bad_input;
  } catch (const std::invalid_argument& error) {
    complain(streams.err, error.what());
    return ExitStatus::bad_command_line;
  }
  if (!command.journal.export_path.empty()) {
    const std::string failure = export_notebook(source, command.journal.export_path, streams.out);
    if (failure.empty()) return ExitStatus::done;
    complain(streams.err, failure);
    return ExitStatus::bad_input;
  }
  notebook::Notebook book = std::move(source.notebook);
  if (command.wavelength_nm) book.mirror.wavelength_nm = *command.wavelength_nm;

  SessionChoice choice;
  if (command.session == "all") {
    choice.kind = SessionChoice::Kind::all;
  } else if (!command.session.empty()) {
    choice = {SessionChoice::Kind::named, command.session};
  }
  const Texts& words = texts(chosen_language(command));
  std::string text;
  try {
    // Only the page draws the band around the profile.
    analysis::Options options = command.analysis;
    options.node_band = !command.html_path.empty();
    Report report = make_report(source.path, std::move(book), choice, options);
    if (!command.html_path.empty()) {
      const ExitStatus written = write_html_report(report, chosen_language(command),
                                                   command.html_path, command.open, streams);
      if (written != ExitStatus::done || command.format == Format::text) return written;
    }
    switch (command.format) {
      case Format::text:
        text = text_report(report, words);
        break;
      case Format::json:
        text = json_report(report, words).dump(2) + "\n";
        break;
      case Format::csv:
        text = csv_report(report);
        break;
    }
  } catch (const UnknownSession& error) {
    complain(streams.err, std::string("--session: ") + error.what());
    return ExitStatus::bad_command_line;
  }
  print(streams.out, text);
  if (std::fflush(streams.out) != 0 || std::ferror(streams.out)) {
    complain(streams.err, "the report could not be written");
    return ExitStatus::bad_input;
  }
  return ExitStatus::done;
}

int run(int argc, const char* const* argv, Streams streams) {
  CLI::App app{"Reduces the Foucault readings of a mirror notebook and reports its figures.",
               "foucault-report"};
  app.footer(kFooter);
  app.set_version_flag("--version", std::string("foucault-report ") + kVersion,
                       "Print the version and exit");
  ReportCommand command;
  add_report_options(app, command);
  add_journal_options(app, command.journal);
  MaskCommand mask;
  SheetCommand sheet;
  CLI::App* mask_app = add_mask_options(app, mask);
  CLI::App* sheet_app = add_sheet_options(app, sheet);
  app.require_subcommand(0, 1);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    const CLI::App* asked = mask_app->parsed() ? mask_app : sheet_app->parsed() ? sheet_app : &app;
    // A subcommand's usage line names the program before it, as git's do.
    print(streams.out, asked == &app ? app.help() : asked->help(app.get_name()));
    return 0;
  } catch (const CLI::CallForVersion& version) {
    print(streams.out, std::string(version.what()) + "\n");
    return 0;
  } catch (const CLI::ParseError& error) {
    complain(streams.err, error.what());
    return static_cast<int>(ExitStatus::bad_command_line);
  }
  try {
    if (mask_app->parsed()) return static_cast<int>(run_mask(mask, streams));
    if (sheet_app->parsed()) return static_cast<int>(run_sheet(sheet, streams));
    return static_cast<int>(run_report(command, streams));
  } catch (const std::exception& error) {
    complain(streams.err, std::string("cannot report: ") + error.what());
    return static_cast<int>(ExitStatus::bad_input);
  }
}

}  // namespace foucault::report

// The command line of foucault-report and the run of a notebook report.
#include "report/cli.h"

#include <cmath>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "foucault/version.h"
#include "notebook/notebook.h"
#include "report/command_output.h"
#include "report/command_steps.h"
#include "report/exact_outputs.h"
#include "report/command_texts.h"
#include "report/help_text.h"
#include "report/history_option.h"
#include "report/image_command.h"
#include "report/option_checks.h"
#include "report/option_words.h"
#include "report/page_commands.h"
#include "report/photos_command.h"
#include "report/print/sheet.h"
#include "report/report.h"
#include "report/serve_command.h"
#include "report/ronchi_photos_command.h"
#include "report/star_command.h"
#include "report/text/csv_report.h"
#include "report/text/json_report.h"
#include "report/text/text_report.h"
#include "report/unknown_option.h"

namespace foucault::report {

namespace {

constexpr const char* kFooter = kExitStatusFooter;

CLI::App* add_mask_options(CLI::App& app, MaskCommand& command) {
  CLI::App* mask = app.add_subcommand(
      "mask",
      "Writes a zone mask to print at 1:1 (SVG in millimetres, or PDF over as many sheets as it "
      "needs) and cut from card.");
  mask->footer(kFooter);
  MaskRequest& r = command.request;
  mask->add_option("notebook", command.notebook_path,
                   "A mirror notebook (TOML) whose diameter, zones and units the mask takes")
      ->type_name("NOTEBOOK.toml");
  mask->add_option("--diameter", r.diameter_mm,
                   "The mirror's diameter in mm, 50 to 1000 (without a notebook)")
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
  mask->add_option("--svg", command.svg_path,
                   "The SVG file to write; a browser prints it at 1:1 on A4 or Letter up to "
                   "200 mm")
      ->check(non_empty("a file name"))
      ->type_name("FILE");
  mask->add_option("--pdf", command.pdf_path,
                   "The PDF file to write, at exactly 1:1, split over sheets with overlap marks "
                   "and a scale bar on each")
      ->check(non_empty("a file name"))
      ->type_name("FILE");
  add_word_option<Paper>(*mask, "--paper", "The sheets of the PDF (default: a4)",
                         {{"a4", Paper::a4}, {"letter", Paper::letter}}, command.paper);
  mask->add_flag("--staggered", command.staggered,
                 "Add the second screen, its windows centred on the first one's boundaries, to "
                 "read in alternation with it");
  add_word_option<Language>(*mask, "--lang",
                            "The language of the mask (default: from LC_ALL, LC_MESSAGES or LANG)",
                            language_words(), command.language);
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
      ->check(non_empty("a file name"))
      ->type_name("FILE");
  add_word_option<Language>(*sheet, "--lang",
                            "The language of the sheet (default: from LC_ALL, LC_MESSAGES or LANG)",
                            language_words(), command.language);
  return sheet;
}

}  // namespace

void add_report_options(CLI::App& app, ReportCommand& command) {
  app.add_option("notebook", command.notebook_path,
                 "The mirror notebook (TOML), - for standard input; without it, the program's "
                 "journal is read")
      ->type_name("NOTEBOOK.toml");
  app.add_option("--session", command.session,
                 "The session to reduce: its name, or all to pool every set "
                 "(default: the latest)")
      ->check(non_empty("a session's name, or all"))
      ->type_name("NAME|all");
  add_word_option<analysis::Average>(app, "--average",
                                     "How the sets are combined zone by zone (default: mean)",
                                     average_words(), command.analysis.average);
  add_word_option<analysis::Reference>(
      app, "--reference",
      "The correction chosen: least RMS, profile closed at the edge, least PV "
      "(default: rms)",
      reference_words(), command.analysis.reference);
  app.add_option("--compare", command.compare,
                 "What the polishing did: the change of the surface from that session, or from "
                 "the one before the session reported")
      ->type_name("SESSION|previous");
  add_word_option<analysis::SurfaceModel>(
      app, "--surface",
      "The surface between the zones: slope error constant over each zone, or a monotone "
      "cubic through them (default: steps)",
      surface_words(), command.analysis.surface);
  app.add_option("--wavelength", command.wavelength_nm,
                 "The wavelength in nm, in place of the notebook's (default 560)")
      ->check(number_from_to(notebook::kMinWavelengthNm, notebook::kMaxWavelengthNm, "nm"))
      ->type_name("NM");
  app.add_option("--monte-carlo", command.analysis.monte_carlo_draws,
                 "Random draws for the confidence of each figure; 0 turns it off (default 2000)")
      ->check(CLI::Range(0, 1'000'000).description(""))
      ->type_name("M");
  app.add_option("--seed", command.analysis.seed,
                 "The seed of the draws: the same seed gives the same figures (default 1)")
      ->check(seed_number())
      ->type_name("S");
  app.add_option("--reading-sd", command.analysis.reading_sd_mm,
                 "The scatter of one reading in mm, for the confidence of a single set")
      ->check(positive_number())
      ->check(number_from_to(0, notebook::kMaxLengthMm, "mm"))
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
                          ->check(non_empty("a file name"))
                          ->type_name("FILE");
  app.add_flag("--open", command.open,
#ifdef _WIN32
               "Show the HTML page in the default browser and print where it is")
#else
               "Show the HTML page in the default browser (xdg-open) and print where it is")
#endif
      ->needs(html);
  app.add_option("--zernike-csv", command.zernike_csv_path,
                 "Write the symmetric Zernike terms of the wavefront as CSV")
      ->check(non_empty("a file name"))
      ->type_name("FILE");
  app.add_option("--wavefront-csv", command.wavefront_csv_path,
                 "Write the wavefront on a square grid as CSV (x, y in mm, waves; NaN outside "
                 "the aperture)")
      ->check(non_empty("a file name"))
      ->type_name("FILE");
  app.add_option("--compare-zernike", command.compare_zernike_path,
                 "Compare the wavefront with an interferometer's Zernike terms (a list whose "
                 "format the manual gives)")
      ->check(non_empty("a file name"))
      ->type_name("FILE");
  std::optional<Language>& language = command.language;
  add_word_option<Language>(app, "--lang",
                            "The language of the text (default: from LC_ALL, LC_MESSAGES or LANG)",
                            language_words(), language);
  add_history_option(app, command.history_sessions);
}

Language chosen_language(const ReportCommand& command) { return language_of(command.language); }

ExitStatus run_report(const ReportCommand& asked, Streams streams) {
  ReportCommand command = asked;
  command.journal.language = command.language;
  Source source;
  try {
    if (command.journal.list) {
      if (!command.notebook_path.empty()) {
        throw std::invalid_argument("--list: lists a journal's mirrors, not a notebook's");
      }
      print(streams.out, list_journal(command.journal, streams.err));
      return ExitStatus::done;
    }
    source = load_source(command.notebook_path, command.journal, streams.in, streams.err);
  } catch (const notebook::InputError& error) {
    print(streams.err, std::string(error.what()) + "\n");
    return ExitStatus::bad_input;
  } catch (const std::invalid_argument& error) {
    complain(streams.err, error.what());
    return ExitStatus::bad_command_line;
  }
  if (!command.journal.export_path.empty()) {
    const std::string failure =
        export_notebook(source, command.journal.export_path, streams.out, chosen_language(command));
    if (failure.empty()) return ExitStatus::done;
    complain(streams.err, failure);
    return ExitStatus::bad_input;
  }
  notebook::Notebook book = std::move(source.notebook);
  if (command.wavelength_nm) book.mirror.wavelength_nm = *command.wavelength_nm;

  const SessionChoice choice = session_choice(command.session);
  const Texts& words = texts(chosen_language(command));
  std::string text;
  try {
    // Only the page draws the band around the profile.
    analysis::Options options = command.analysis;
    options.node_band = !command.html_path.empty();
    Report report = make_report(source.path, std::move(book), choice, options, command.compare,
                                command.history_sessions);
    const ExitStatus exact = add_exact_outputs(report, command, streams.err);
    if (exact != ExitStatus::done) return exact;
    if (!command.html_path.empty()) {
      report.tester_surface =
          command.surface_asked ? options.surface : analysis::SurfaceModel::smooth;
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
  } catch (const UnknownComparison& error) {
    complain(streams.err, std::string("--compare: ") + error.what());
    return ExitStatus::bad_command_line;
  } catch (const UnknownSession& error) {
    complain(streams.err, std::string("--session: ") + error.what());
    return ExitStatus::bad_command_line;
  }
  return print_command_text(streams, text, "the report could not be written");
}

int run(int argc, const char* const* argv, Streams streams) {
  CLI::App app{"Reduces the Foucault readings of a mirror notebook and reports its figures.",
               "foucault-report"};
  app.footer(kFooter);
  // "/path" is a file on every system, never a Windows-style option (before
  // the subcommands, which take the setting from here).
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", std::string("foucault-report ") + kVersion,
                       "Print the version and exit");
  ReportCommand command;
  add_report_options(app, command);
  add_journal_options(app, command.journal);
  MaskCommand mask;
  SheetCommand sheet;
  CLI::App* mask_app = add_mask_options(app, mask);
  CLI::App* sheet_app = add_sheet_options(app, sheet);
  ImageCommand image;
  CLI::App* image_app = add_image_options(app, image);
  StarCommand star;
  CLI::App* star_app = add_star_options(app, star);
  PhotosCommand photos;
  CLI::App* photos_app = add_photos_options(app, photos);
  ServeCommand serve;
  CLI::App* serve_app = add_serve_options(app, serve);
  RonchiPhotosCommand ronchi;
  CLI::App* ronchi_app = add_ronchi_photos_options(app, ronchi);
  app.require_subcommand(0, 1);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    const CLI::App* asked = mask_app->parsed()     ? mask_app
                            : sheet_app->parsed()  ? sheet_app
                            : image_app->parsed()  ? image_app
                            : star_app->parsed()   ? star_app
                            : photos_app->parsed() ? photos_app
                            : serve_app->parsed()  ? serve_app
                            : ronchi_app->parsed() ? ronchi_app
                                                   : &app;
    // A subcommand's usage line names the program before it, as git's do.
    print(streams.out,
          wrap_help(asked == &app ? app.help() : asked->help(app.get_name()), kHelpColumns));
    return 0;
  } catch (const CLI::CallForVersion& version) {
    print(streams.out, std::string(version.what()) + "\n");
    return 0;
  } catch (const CLI::ExtrasError&) {
    const Language language = language_of_arguments(argc, argv);
    complain(streams.err, unexpected_arguments(app, argc, argv, language));
    print(streams.err, std::string(command_texts(language).run_help) + "\n");
    return static_cast<int>(ExitStatus::bad_command_line);
  } catch (const CLI::ParseError& error) {
    complain(streams.err, error.what());
    print(streams.err, "Run with --help for more information.\n");
    return static_cast<int>(ExitStatus::bad_command_line);
  }
  command.surface_asked = app.count("--surface") > 0;
  mask.request_given = mask_app->count("--diameter") + mask_app->count("--focal-length") +
                           mask_app->count("--zones") + mask_app->count("--layout") >
                       0;
  try {
    if (mask_app->parsed()) return static_cast<int>(run_mask(mask, streams));
    if (sheet_app->parsed()) return static_cast<int>(run_sheet(sheet, streams));
    if (image_app->parsed()) return static_cast<int>(run_image(image, streams));
    if (star_app->parsed()) return static_cast<int>(run_star(star, streams));
    if (photos_app->parsed()) return static_cast<int>(run_photos(photos, streams));
    if (serve_app->parsed()) return static_cast<int>(start_serve(argc, argv, streams));
    if (ronchi_app->parsed()) return static_cast<int>(run_ronchi_photos(ronchi, streams));
    return static_cast<int>(run_report(command, streams));
  } catch (const std::exception& error) {
    complain(streams.err, std::string("cannot report: ") + error.what());
    return static_cast<int>(ExitStatus::bad_input);
  }
}

}  // namespace foucault::report

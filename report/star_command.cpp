// The star subcommand: its options, the reduction and the files it writes.
#include "report/star_command.h"

#include <fmt/format.h>

#include <utility>

#include "notebook/notebook.h"
#include "report/command_output.h"
#include "report/command_steps.h"
#include "report/command_texts.h"
#include "report/images/png_image.h"
#include "report/option_checks.h"
#include "report/option_words.h"
#include "report/page_commands.h"
#include "report/report.h"
#include "report/star_texts.h"
#include "report/text/star_text.h"

namespace foucault::report {

CLI::App* add_star_options(CLI::App& app, StarCommand& command) {
  CLI::App* star = app.add_subcommand(
      "star",
      "Shows what the eyepiece will show: the star's image by diffraction (PSF), its encircled "
      "energy, the contrast of detail (MTF) against a perfect mirror, and the star test's "
      "images inside and outside focus.");
  star->footer(kExitStatusFooter);
  star->add_option("notebook", command.notebook_path,
                   "The mirror notebook (TOML); without it, the program's journal is read")
      ->type_name("NOTEBOOK.toml");
  star->add_option_function<std::string>(
          "--journal",
          [&command](const std::string& path) {
            command.journal.journal = true;
            command.journal.journal_path = path;
          },
#ifdef _WIN32
          "Read the program's journal (default: %APPDATA%\\foucault\\journal.jsonl), the "
          "mirror of its latest line")
#else
          "Read the program's journal (default: $XDG_DATA_HOME/foucault/journal.jsonl), the "
          "mirror of its latest line")
#endif
      ->expected(0, 1)
      ->type_name("[FILE]");
  star->add_option("--session", command.session,
                   "The session: its name, or all to pool every set (default: the latest)")
      ->check(non_empty("a session's name, or all"))
      ->type_name("NAME|all");
  add_word_option<analysis::Average>(*star, "--average",
                                     "How the sets are combined zone by zone (default: mean)",
                                     average_words(), command.analysis.average);
  add_word_option<analysis::Reference>(
      *star, "--reference", "The correction whose focus the star is seen at (default: rms)",
      reference_words(), command.analysis.reference);
  add_word_option<analysis::SurfaceModel>(*star, "--surface",
                                          "How the surface runs between the zones (default: steps)",
                                          surface_words(), command.surface);
  star->add_option("--wavelength", command.wavelength_nm,
                   "The wavelength in nm, 200 to 2000, in place of the notebook's")
      ->check(number_from_to(notebook::kMinWavelengthNm, notebook::kMaxWavelengthNm, "nm"))
      ->type_name("NM");
  star->add_flag("--flip", command.analysis.flip, "Negate every reading");
  star->add_flag("--drop-outliers", command.analysis.drop_outliers,
                 "Leave outlying readings out of the average");
  star->add_option("--defocus", command.defocus_waves,
                   "The defocus of the star test's images, in waves (default 8, at most 50)")
      ->check(number_up_to(kMostDefocusWaves))
      ->type_name("WAVES");
  star->add_option("--scale", command.scale,
                   "The images' scale in λf/D per pixel, the same for every mirror compared "
                   "(default: the one that holds the whole defocused star)")
      ->check(positive_number())
      ->type_name("S");
  star->add_flag("--json", command.json, "Write the figures and curves as JSON");
  star->add_option("--png-inside", command.png_inside, "Write the star inside focus as a grey PNG")
      ->check(non_empty("a file name"))
      ->type_name("FILE");
  star->add_option("--png-outside", command.png_outside,
                   "Write the star outside focus as a grey PNG")
      ->check(non_empty("a file name"))
      ->type_name("FILE");
  star->add_option("--png-focus", command.png_focus,
                   "Write the star at the focus of the reference as a grey PNG")
      ->check(non_empty("a file name"))
      ->type_name("FILE");
  add_word_option<Language>(*star, "--lang",
                            "The language of the text (default: from LC_ALL, LC_MESSAGES or LANG)",
                            language_words(), command.language);
  return star;
}

ExitStatus run_star(const StarCommand& command, Streams streams) {
  Source source;
  if (const ExitStatus loaded =
          load_command_source(command.notebook_path, command.journal, streams, source);
      loaded != ExitStatus::done) {
    return loaded;
  }
  notebook::Notebook book = std::move(source.notebook);
  if (command.wavelength_nm) book.mirror.wavelength_nm = *command.wavelength_nm;
  const SessionChoice choice = session_choice(command.session);
  analysis::Options options = command.analysis;
  options.monte_carlo_draws = 0;
  options.node_band = false;
  Report report;
  try {
    report = make_report(source.path, std::move(book), choice, options);
  } catch (const UnknownSession& error) {
    complain(streams.err,
             "--session: " + unknown_session_message(error, false, language_of(command.language)));
    return ExitStatus::bad_command_line;
  }
  const StarReport star = make_star_report(report.notebook.mirror, report.analysis, command.surface,
                                           command.defocus_waves);
  // Every PNG states its scale with a bar; the JSON and the text say it.
  const double defocused_px = defocused_scale(star, kStarPngSize, command.scale);
  const double focus_px = focus_scale(star, kStarPngSize, command.scale);
  const struct {
    const std::string* path;
    optics::FocusSide side;
    bool focus;
  } images[] = {{&command.png_inside, optics::FocusSide::inside, false},
                {&command.png_outside, optics::FocusSide::outside, false},
                {&command.png_focus, optics::FocusSide::inside, true}};
  for (const auto& image : images) {
    if (image.path->empty()) continue;
    const double per_px = image.focus ? focus_px : defocused_px;
    const optics::Image drawn = image.focus
                                    ? focus_image(star, kStarPngSize, per_px)
                                    : defocused_image(star, image.side, kStarPngSize, per_px);
    const optics::Image shown =
        with_scale_bar(drawn, per_px, scale_bar_length(per_px, kStarPngSize));
    if (const ExitStatus written = write_command_file(*image.path, grey_png(shown), streams.err);
        written != ExitStatus::done) {
      return written;
    }
  }
  const Language language = language_of(command.language);
  std::string text;
  if (command.json) {
    nlohmann::json json = star.test;
    json["aperture_mm"] = {{"inner", star.aperture_inner_mm}, {"outer", star.aperture_outer_mm}};
    json["images"] = {{"size_px", kStarPngSize},
                      {"defocused_per_px", defocused_px},
                      {"focus_per_px", focus_px},
                      {"defocused_scale_bar", scale_bar_length(defocused_px, kStarPngSize)},
                      {"focus_scale_bar", scale_bar_length(focus_px, kStarPngSize)}};
    text = json.dump(2) + "\n";
  } else {
    const StarTexts& words = star_texts(language);
    text = star_text(report, star, words, texts(language).pages) + "\n" +
           fmt::format(fmt::runtime(words.images_scale), fmt::format("{:.4g}", defocused_px),
                       fmt::format("{:g}", scale_bar_length(defocused_px, kStarPngSize))) +
           "\n";
  }
  return print_command_text(streams, text, "the report could not be written");
}

}  // namespace foucault::report

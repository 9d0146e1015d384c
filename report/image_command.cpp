// foucault-report image: its options, the checks of what was typed, and the
// PNG it writes.
#include "report/image_command.h"

#include <utility>
#include <vector>

#include "analysis/surface.h"
#include "notebook/notebook.h"
#include "report/command_output.h"
#include "report/command_steps.h"
#include "report/command_texts.h"
#include "report/images/png_image.h"
#include "report/option_checks.h"
#include "report/option_words.h"
#include "report/page_commands.h"
#include "report/print/mask.h"
#include "report/report.h"

namespace foucault::report {

namespace {

// Defines the image subcommand and carries it out. add_image_options() ties each option to a field
// of the command, and after parsing run_image() checks the pattern against the grating options,
// loads the notebook or journal, converts lengths to millimetres and draws. With --target the
// perfect mirror is drawn directly; otherwise the chosen session is analysed first and its surface
// drawn. The PNG is complete in memory before the output file is written, so an earlier failure
// leaves that file alone.
constexpr const char* kFooter =
    "Lengths (--at, --slit, --cut) are in the notebook's units, millimetres or inches as its\n"
    "mirror says; millimetres for the journal. --at is a micrometer reading in the readings'\n"
    "own zero; with --target, in the theory's, zone 1 at 0.\n";

}  // namespace

// The options keep references to the command's fields, and the slit's callback captures the
// command itself, so the command must outlive the parsing.
CLI::App* add_image_options(CLI::App& app, ImageCommand& command) {
  CLI::App* image = app.add_subcommand(
      "image",
      "Writes the picture the tester shows of the mirror, knife-edge shading or Ronchi bands, "
      "as a grey PNG, from the averaged readings (or the perfect mirror with --target).");
  image->footer(std::string(kFooter) + kExitStatusFooter);
  // CLI11 adds a validator's description to the type shown in the help; emptying it avoids listing
  // the two patterns twice.
  image->add_option("pattern", command.pattern, "foucault (knife edge) or ronchi (grating)")
      ->required()
      ->check(CLI::IsMember({"foucault", "ronchi"}).description(""))
      ->type_name("foucault|ronchi");
  image
      ->add_option("notebook", command.notebook_path,
                   "The mirror notebook (TOML); without it, the program's journal is read")
      ->type_name("NOTEBOOK.toml");
  add_journal_options(*image, command.journal);
  // CLI11's get_option() throws when the name is unknown, so this must come after the shared
  // journal options, which have to include --export.
  image->remove_option(image->get_option("--export"));
  image
      ->add_option("--at", command.at,
                   "The knife's (or the grating's) micrometer reading, in the notebook's units")
      ->required()
      ->check(finite_number())
      ->type_name("MM");
  image->add_option("--png", command.png_path, "The PNG file to write")
      ->required()
      ->check(non_empty("a file name"))
      ->type_name("FILE");
  // With this flag run_image() does not look at --session, --surface or --flip, which only shape
  // the measured surface. The notebook is still loaded for the mirror's dimensions and units.
  image->add_flag("--target", command.target,
                  "The perfect mirror of the notebook's conic in place of the measured one");
  image
      ->add_option("--session", command.session,
                   "The session whose readings make the image: its name, or all to pool "
                   "every set (default: the latest)")
      ->check(non_empty("a session's name, or all"))
      ->type_name("NAME|all");
  // The smooth surface by default: the steps' slope jumps at every boundary
  // would draw a ring there, and a dot at the centre, that are the model's.
  command.analysis.surface = analysis::SurfaceModel::smooth;
  add_word_option<analysis::SurfaceModel>(
      *image, "--surface",
      "The surface between the zones: slope error constant over each zone, or a "
      "monotone cubic through them (default: smooth)",
      surface_words(), command.analysis.surface);
  image->add_flag("--flip", command.analysis.flip,
                  "Negate every reading (a micrometer that counts the other way)");
  // A callback rather than a plain binding, because run_image() must know whether a width was
  // typed: a typed one is in the notebook's units, while the default is in millimetres.
  image
      ->add_option_function<double>(
          "--slit", [&command](double s) { command.slit = s, command.slit_given = true; },
          "The width of the slit's image at the knife, in the notebook's units (default 0.05 mm)")
      ->check(not_negative_number())
      ->type_name("MM");
  // Needs no such flag, since its default of 0 is the same length in either unit.
  image
      ->add_option("--cut", command.cut,
                   "Where the knife's edge stands across the slit's image, from its middle, "
                   "in the notebook's units (default 0)")
      ->check(finite_number())
      ->type_name("MM");
  add_word_option<optics::KnifeSide>(
      *image, "--knife-side",
      "The side the knife covers, as the tester sees the mirror (default: right)",
      {{"right", optics::KnifeSide::right}, {"left", optics::KnifeSide::left}}, command.side);
  CLI::Option* per_mm = image
                            ->add_option("--lines-per-mm", command.lines_per_mm,
                                         "The Ronchi grating's lines per millimetre")
                            ->check(positive_number())
                            ->type_name("L");
  CLI::Option* per_inch = image
                              ->add_option("--lines-per-inch", command.lines_per_inch,
                                           "The Ronchi grating's lines per inch (default 100)")
                              ->check(positive_number())
                              ->type_name("L");
  // Giving both is refused while parsing, so at most one of the two values is set when run_image()
  // converts it.
  per_mm->excludes(per_inch);
  per_inch->excludes(per_mm);
  image->add_flag("--mask", command.mask,
                  "Only the zone windows, within 15 degrees of the horizontal diameter, as "
                  "the mask subcommand cuts them from card");
  image
      ->add_option("--size", command.size_px,
                   "The image's width and height in pixels, 64 to 4096 (default 512)")
      ->check(CLI::Range(kSmallestImagePx, kLargestImagePx))
      ->type_name("PX");
  return image;
}

ExitStatus run_image(const ImageCommand& command, Streams streams) {
  // Checked before anything is loaded, so this mistake is reported without touching the notebook
  // or the journal. The test is whether an option was given, not what its value is.
  if ((command.lines_per_mm || command.lines_per_inch) && command.pattern != "ronchi") {
    complain(streams.err,
             std::string(command.lines_per_mm ? "--lines-per-mm" : "--lines-per-inch") +
                 ": a grating's lines are for the ronchi image only");
    return ExitStatus::bad_command_line;
  }
  Source source;
  // A failed load ends the command with the loader's own status.
  if (const ExitStatus loaded =
          load_command_source(command.notebook_path, command.journal, streams, source);
      loaded != ExitStatus::done) {
    return loaded;
  }
  const analysis::Mirror& mirror = source.notebook.mirror;
  // Millimetres per notebook unit: in an inch notebook, --at 0.5 becomes 12.7 mm.
  const double unit_mm = source.notebook.units == notebook::Units::in ? notebook::kMmPerInch : 1;

  optics::TesterSetup setup;
  setup.pattern =
      command.pattern == "ronchi" ? optics::TesterPattern::ronchi : optics::TesterPattern::foucault;
  setup.knife_mm = command.at * unit_mm;
  // The default must not be scaled: 0.05 taken as inches would make a slit of 1.27 mm.
  setup.slit_mm = command.slit_given ? command.slit * unit_mm : 0.05;
  setup.cut_mm = command.cut * unit_mm;
  setup.side = command.side;
  // Grating densities name their own unit, so the notebook's does not enter: 100 lines per inch
  // become 100 / 25.4 = 3.937 per mm. With neither option the setup keeps its own default.
  if (command.lines_per_mm) setup.lines_per_mm = *command.lines_per_mm;
  if (command.lines_per_inch) setup.lines_per_mm = *command.lines_per_inch / notebook::kMmPerInch;
  setup.mask = command.mask;
  // A window lies between two radii, so fewer than two give none, and the list of windows is left
  // as the setup has it.
  if (command.mask && mirror.zones_mm.size() >= 2) {
    // The windows as the printed mask cuts them, bridges of card between.
    Mask card;
    card.diameter_mm = mirror.diameter_mm;
    card.radii_mm = mirror.zones_mm;
    for (const MaskWindow& window : mask_windows(card)) {
      setup.windows_mm.emplace_back(window.inner_mm, window.outer_mm);
    }
  }
  setup.framing = optics::square_framing(command.size_px);

  std::string png;
  if (command.target) {
    png = tester_png(mirror, nullptr, setup);
  } else {
    const SessionChoice choice = session_choice(command.session);
    analysis::Options options = command.analysis;
    // The surface comes from the averaged readings; the random draws serve the confidence figures,
    // which a picture does not show.
    options.monte_carlo_draws = 0;
    // Only an unknown session is caught, as a mistake in the command line; other exceptions go on
    // to the caller.
    try {
      const Report report = make_report(source.path, source.notebook, choice, options);
      // A local object passed by pointer, so the picture has to be drawn inside this block, while
      // the surface exists.
      const analysis::Surface surface =
          analysis::make_surface(mirror, report.analysis, options.surface);
      png = tester_png(mirror, &surface, setup);
    } catch (const UnknownSession& error) {
      complain(streams.err,
               "--session: " + unknown_session_message(error, false, language_of(std::nullopt)));
      return ExitStatus::bad_command_line;
    }
  }
  // The status of the write becomes the command's, so a file that cannot be written is reported as
  // a failure.
  return write_command_file(command.png_path, png, streams.err);
}

}  // namespace foucault::report

// The ronchi-photos subcommand: its options, the checks on them, and what
// it writes; nothing is written unless every photograph was read.
#include "report/ronchi_photos_command.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "notebook/notebook.h"
#include "report/command_output.h"
#include "report/command_steps.h"
#include "report/option_checks.h"
#include "report/option_words.h"
#include "report/photos_command.h"

namespace foucault::report {

namespace {

// The command's own sentences, in the two languages.
struct RonchiTexts {
  // Both tables below fill these fields by position, and every field has the same type, so a field
  // moved here without moving its text in kEnglish and kFrench still compiles and prints the wrong
  // words.
  const char* title;
  const char* photographs;
  const char* conic;
  // A pattern for sentence() with one %s, the direction already turned into text.
  const char* meridian;
  const char* readings;
  const char* col_zone;
  const char* col_radius;
  const char* col_reading;
  const char* col_sd;
  // Takes three %s, in this order: PV, RMS, Strehl.
  const char* wavefront;
  const char* photo_header;
  const char* bands_header;
  // Takes six %s, in this order: the shift, its sd, the length unit, the PV, its sd, the RMS. A
  // translation may change the words around them but not their order.
  const char* astigmatism;
  const char* set_header;
  const char* model_steps;
  const char* model_smooth;
  const char* lines_per_inch;
  // Ends in a one-byte space, which text_output cuts off where nothing follows on the line or
  // where the next piece brings its own space.
  const char* colon;
};

const RonchiTexts kEnglish{
    "Ronchi photographs of",
    "photographs",
    "Best-fit conic",
    "Conic across the lines at %s degrees",
    "Readings equivalent to the Foucault test",
    "zone",
    "radius",
    "reading",
    "sd",
    "Wavefront of the set: PV %s waves, RMS %s waves, Strehl %s",
    "Photographs (offset typed, fitted in the scale of zone 1 at 0; edges used of found; bands; "
    "residual RMS):",
    "Residual of each band, pixels RMS (edges):",
    "Astigmatism between the two directions: the offsets shift by %s ± %s %s; wavefront PV "
    "%s ± %s waves, RMS %s waves",
    "The set, as --append adds it:",
    "steps",
    "smooth",
    "lines per inch",
    ": ",
};

const RonchiTexts kFrench{
    "Photographies Ronchi de",
    "photographies",
    "Conique la mieux ajustée",
    "Conique à travers les traits à %s degrés",
    "Lectures équivalentes au test de Foucault",
    "zone",
    "rayon",
    "lecture",
    "é.-t.",
    "Front d'onde de la série : PV %s ondes, RMS %s ondes, Strehl %s",
    "Photographies (décalage tapé, ajusté sur l'échelle de la zone 1 à 0 ; arêtes retenues sur "
    "trouvées ; bandes ; résidu RMS) :",
    "Résidu de chaque bande, pixels RMS (arêtes) :",
    "Astigmatisme entre les deux directions : les décalages se déplacent de %s ± %s %s ; front "
    "d'onde PV %s ± %s ondes, RMS %s ondes",
    "La série, telle que --append l'ajoute :",
    "en marches",
    "lisse",
    "traits par pouce",
    " : ",
};

// Every language but French gets the English table. The reference is to a constant of this file,
// so it stays valid for the whole run.
const RonchiTexts& ronchi_texts(Language language) {
  return language == Language::fr ? kFrench : kEnglish;
}

// The pattern must take exactly one double; a result over 63 bytes is cut short, not overflowed.
std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// printf with string arguments only.
template <typename... Args>
std::string sentence(const char* pattern, const Args&... args) {
  char text[512];
  // The pattern is known only at run time, so nothing checks that it has as many %s as there are
  // arguments; each caller has to match the two. Text beyond 511 bytes is cut.
  std::snprintf(text, sizeof text, pattern, args.c_str()...);
  return text;
}

std::string base_name(const std::string& path) {
  // "shots/a.jpg" gives "a.jpg"; a path without a slash comes back whole.
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Puts the photographs' readings through the general analysis as a single set, which gives the
// wavefront figures and the effective radius of each zone.
analysis::Analysis reduce_set(const RonchiReading& reading, const std::string& date) {
  analysis::ReadingSet set;
  set.date = date;
  set.readings_mm = reading.readings_mm;
  set.readings_sd_mm = reading.readings_sd_mm;
  analysis::Options options;
  // The same surface model as in the fit, so that the figures describe the surface the readings
  // were fitted with. The mirror is likewise the reading's own, since --rings replaces the
  // notebook's zones there and the readings are counted by those rings.
  options.surface = reading.setup.surface;
  return analysis::analyse(reading.mirror, {set}, options);
}

std::string text_output(const RonchiReading& reading, const analysis::Analysis& figures,
                        const RonchiTexts& t, double mm_per_unit, const std::string& unit,
                        const std::string& set_toml) {
  // The exact comparison holds because run_ronchi_photos passes the literal 1.0 for a notebook in
  // millimetres.
  const bool inches = mm_per_unit != 1;
  const char* length = inches ? "%.5f" : "%.4f";
  // Lengths stay in millimetres up to this point: 0.254 mm prints as 0.2540, or as 0.01000 in
  // inches, where the larger unit gets one more decimal.
  const auto in_unit = [&](double mm) { return format(length, mm / mm_per_unit); };
  std::string out;
  out +=
      std::string(t.title) + " " + reading.mirror.name + t.colon +
      std::to_string(reading.photos.size()) + " " + t.photographs + ", " +
      format("%.4g", reading.setup.lines_per_mm * 25.4) + " " + t.lines_per_inch + ", " +
      (reading.setup.surface == analysis::SurfaceModel::smooth ? t.model_smooth : t.model_steps) +
      "\n\n";
  out += std::string(t.conic) + t.colon + format("%.4f", reading.conic_fit.conic) + " ± " +
         format("%.4f", reading.conic_fit.conic_sd) + "\n";
  // Empty unless the photographs fall into exactly two grating directions 80 to 100 degrees apart;
  // then there is one line for each direction.
  for (const Meridian& m : reading.meridians) {
    out += sentence(t.meridian, format("%.0f", m.axis_deg)) + t.colon + format("%.4f", m.conic) +
           " ± " + format("%.4f", m.conic_sd) + "\n";
  }
  if (reading.astigmatism) {
    const RonchiAstigmatism& a = *reading.astigmatism;
    out += sentence(t.astigmatism, in_unit(a.delta_mm), in_unit(a.delta_sd_mm), unit,
                    format("%.3f", a.pv_waves), format("%.3f", a.pv_sd_waves),
                    format("%.3f", a.rms_waves)) +
           "\n";
  }
  // Kept as a string so that its last byte can be dropped: ": " becomes ":" at the end of the
  // heading below.
  const std::string colon = t.colon;
  out +=
      "\n" + std::string(t.readings) + " (" + unit + ")" + colon.substr(0, colon.size() - 1) + "\n";
  char row[160];
  // The widths 4, 8, 10 and 10 are repeated in the format of the rows below; change both together
  // or the columns no longer line up.
  std::snprintf(row, sizeof row, "  %4s  %8s  %10s  %10s\n", t.col_zone, t.col_radius,
                t.col_reading, t.col_sd);
  out += row;
  // The readings, their sds and figures.zones run in parallel, one entry a zone from the centre
  // outwards; only the printed number starts at 1.
  for (std::size_t z = 0; z < reading.readings_mm.size(); ++z) {
    // The strings made by format and in_unit are temporaries that live until the end of this
    // statement, so their c_str() pointers must be used within the call and not stored first.
    std::snprintf(
        row, sizeof row, "  %4zu  %8s  %10s  %10s\n", z + 1,
        format(inches ? "%.3f" : "%.1f", figures.zones[z].effective_radius_mm / mm_per_unit)
            .c_str(),
        in_unit(reading.readings_mm[z]).c_str(), in_unit(reading.readings_sd_mm[z]).c_str());
    out += row;
  }
  out += "\n" +
         sentence(t.wavefront, format("%.3f", figures.wavefront.pv_waves),
                  format("%.3f", figures.wavefront.rms_waves),
                  format("%.3f", figures.wavefront.strehl)) +
         "\n\n";
  out += std::string(t.photo_header) + "\n";
  // One scale serves every photograph because read_ronchi_photographs gives them all the same
  // disc, and front() exists because an empty list is refused there. A radius of 800 px on a
  // mirror 200 mm across gives 800 / 100 = 8 px per mm.
  const double px_per_mm = reading.photos.front().disc.radius_px / (reading.mirror.diameter_mm / 2);
  for (std::size_t i = 0; i < reading.photos.size(); ++i) {
    const RonchiPhoto& photo = reading.photos[i];
    // The fit's frames are in the order of the photographs, so one index serves both.
    const optics::FrameFit& fit = reading.readings_fit.frames[i];
    out += "  " + base_name(photo.entry.path) + t.colon + in_unit(photo.entry.offset_mm) + " " +
           unit + ", " + in_unit(fit.offset_mm) + " ± " + in_unit(fit.offset_sd_mm) + " " + unit +
           "; " + format("%.2f", fit.axis_deg) + "°; " + std::to_string(fit.edges_used) + "/" +
           std::to_string(photo.edges.size()) + "; " + std::to_string(fit.bands) + "; " +
           format("%.3f", fit.residual_rms_mm * px_per_mm) + " px\n";
  }
  out += "\n" + std::string(t.bands_header) + "\n";
  for (std::size_t i = 0; i < reading.photos.size(); ++i) {
    // The colon loses its space here because each band below starts with one; a band then reads "
    // 3: 0.42 (118)", its number, its RMS in pixels and its count of edges.
    out += "  " + base_name(reading.photos[i].entry.path) + colon.substr(0, colon.size() - 1);
    for (const BandResidual& b : band_residuals(reading.readings_fit.frames[i], px_per_mm)) {
      out += " " + std::to_string(b.order) + t.colon + format("%.2f", b.rms_px) + " (" +
             std::to_string(b.edges) + ")";
    }
    out += "\n";
  }
  // The very string that run_ronchi_photos hands to append_set, so what is printed and what is
  // added cannot differ.
  out += "\n" + std::string(t.set_header) + "\n" + set_toml;
  return out;
}

// Lengths are in millimetres whatever the notebook's unit, and the numbers go in without the
// rounding of the text report. The keys do not depend on the language.
nlohmann::json json_output(const RonchiReading& reading, const analysis::Analysis& figures) {
  nlohmann::json out;
  out["conic"] = {{"value", reading.conic_fit.conic}, {"sd", reading.conic_fit.conic_sd}};
  out["lines_per_mm"] = reading.setup.lines_per_mm;
  out["surface"] = reading.setup.surface == analysis::SurfaceModel::smooth ? "smooth" : "steps";
  // Made an array at once, so that a list with nothing in it is written as [] and not as null; the
  // same holds for the photographs and the meridians.
  out["zones"] = nlohmann::json::array();
  for (std::size_t z = 0; z < reading.readings_mm.size(); ++z) {
    // With --rings these are the rings' outer edges: 4 rings on a mirror 200 mm across give 25,
    // 50, 75 and 100.
    out["zones"].push_back({{"outer_radius_mm", reading.mirror.zones_mm[z]},
                            {"effective_radius_mm", figures.zones[z].effective_radius_mm},
                            {"reading_mm", reading.readings_mm[z]},
                            {"sd_mm", reading.readings_sd_mm[z]}});
  }
  out["wavefront"] = {{"pv_waves", figures.wavefront.pv_waves},
                      {"rms_waves", figures.wavefront.rms_waves},
                      {"strehl", figures.wavefront.strehl}};
  // JSON has no NaN or infinity, so a conic that is not finite becomes null. Both branches are
  // wrapped as json because the conditional needs one common type.
  out["best_fit_conic_of_set"] = std::isfinite(figures.best_fit_conic)
                                     ? nlohmann::json(figures.best_fit_conic)
                                     : nlohmann::json(nullptr);
  out["photographs"] = nlohmann::json::array();
  for (std::size_t i = 0; i < reading.photos.size(); ++i) {
    const RonchiPhoto& photo = reading.photos[i];
    const optics::FrameFit& fit = reading.readings_fit.frames[i];
    const double px_per_mm = photo.disc.radius_px / (reading.mirror.diameter_mm / 2);
    nlohmann::json bands = nlohmann::json::array();
    for (const BandResidual& b : band_residuals(fit, px_per_mm)) {
      bands.push_back({{"order", b.order}, {"edges", b.edges}, {"rms_px", b.rms_px}});
    }
    // The path is given whole, where the text report shortens it to the file's name.
    out["photographs"].push_back({{"file", photo.entry.path},
                                  {"offset_mm", photo.entry.offset_mm},
                                  {"fitted_offset_mm", fit.offset_mm},
                                  {"fitted_offset_sd_mm", fit.offset_sd_mm},
                                  {"axis_deg", fit.axis_deg},
                                  {"axis_sd_deg", fit.axis_sd_deg},
                                  {"disc",
                                   {{"x_px", photo.disc.x_px},
                                    {"y_px", photo.disc.y_px},
                                    {"radius_px", photo.disc.radius_px}}},
                                  {"edges_found", photo.edges.size()},
                                  {"edges_used", fit.edges_used},
                                  {"bands", fit.bands},
                                  {"residual_rms_px", fit.residual_rms_mm * px_per_mm},
                                  {"band_residuals", bands}});
  }
  // These describe the fit of the readings; the conic at the top comes from a separate fit to the
  // same edges.
  out["fit"] = {{"points", reading.readings_fit.points},
                {"parameters", reading.readings_fit.parameters},
                {"residual_scale", reading.readings_fit.scale}};
  out["meridians"] = nlohmann::json::array();
  for (const Meridian& m : reading.meridians) {
    out["meridians"].push_back(
        {{"axis_deg", m.axis_deg}, {"conic", m.conic}, {"conic_sd", m.conic_sd}});
  }
  if (reading.astigmatism) {
    const RonchiAstigmatism& a = *reading.astigmatism;
    out["astigmatism"] = {{"offset_shift_mm", a.delta_mm},
                          {"offset_shift_sd_mm", a.delta_sd_mm},
                          {"pv_waves", a.pv_waves},
                          {"pv_sd_waves", a.pv_sd_waves},
                          {"rms_waves", a.rms_waves}};
  } else {
    // The key is present either way, so a reader of the JSON tests for null and not for a missing
    // key.
    out["astigmatism"] = nullptr;
  }
  return out;
}

}  // namespace

// Gathers the edges by band in one pass, with rms_px holding the sum of squares until the pass is
// over, then turns the sums into RMS values and sorts the bands by number.
std::vector<BandResidual> band_residuals(const optics::FrameFit& fit, double px_per_mm) {
  std::vector<BandResidual> bands;
  for (std::size_t e = 0; e < fit.order.size(); ++e) {
    // order, used and residual_mm are parallel, one entry an edge. Edges the fit dropped count for
    // nothing, so a band that lost all of its edges does not appear.
    if (!fit.used[e]) continue;
    auto it = std::find_if(bands.begin(), bands.end(),
                           [&](const BandResidual& b) { return b.order == fit.order[e]; });
    if (it == bands.end()) {
      bands.push_back({fit.order[e], 0, 0});
      // push_back may move the vector's storage, which would leave the old iterator dangling, so
      // it is taken afresh.
      it = bands.end() - 1;
    }
    const double px = fit.residual_mm[e] * px_per_mm;
    ++it->edges;
    // Residuals of 0.01 and -0.02 mm at 8 px per mm are 0.08 and -0.16 px; their squares add up to
    // 0.032, and the root of 0.032 / 2 below is 0.126 px.
    it->rms_px += px * px;
  }
  // A band is created only for an edge that is counted straight away, so the divisor is at least
  // 1.
  for (BandResidual& b : bands) b.rms_px = std::sqrt(b.rms_px / b.edges);
  std::sort(bands.begin(), bands.end(),
            [](const BandResidual& a, const BandResidual& b) { return a.order < b.order; });
  return bands;
}

// The options write into command by reference when the line is parsed, so command must outlive the
// parsing. What cannot be checked on one option alone is left to run_ronchi_photos.
CLI::App* add_ronchi_photos_options(CLI::App& app, RonchiPhotosCommand& command) {
  CLI::App* ronchi = app.add_subcommand(
      "ronchi-photos",
      "Reads the conic and the zones' readings, with their uncertainty, from photographs of "
      "the Ronchi test, inside or outside focus.");
  ronchi->footer(
      "FRAMES.csv has a header file,offset_mm (or file,offset_in), optionally followed by "
      ",axis_deg, and one photograph per line, named from the list's folder.\n" +
      std::string(kExitStatusFooter));
  ronchi->add_option("notebook", command.notebook_path, "The mirror notebook (TOML)")
      ->required()
      ->type_name("NOTEBOOK.toml");
  ronchi
      ->add_option("frames", command.frames_path,
                   "The list of photographs and the grating's micrometer readings")
      ->required()
      ->type_name("FRAMES.csv");
  CLI::Option* per_mm =
      ronchi
          ->add_option("--lines-per-mm", command.lines_per_mm, "The grating's lines per millimetre")
          ->check(positive_number())
          ->type_name("L");
  CLI::Option* per_inch = ronchi
                              ->add_option("--lines-per-inch", command.lines_per_inch,
                                           "The grating's lines per inch (default 100)")
                              ->check(positive_number())
                              ->type_name("L");
  // A grating has one pitch, so typing both options is refused in parsing; otherwise the per-inch
  // value would quietly win in run_ronchi_photos.
  per_mm->excludes(per_inch);
  per_inch->excludes(per_mm);
  ronchi
      ->add_option("--gamma", command.ronchi.gamma,
                   "The camera's gamma: 1 for raw or linear photographs (default), 2.2 for an "
                   "ordinary JPEG")
      ->check(CLI::Range(0.1, 10.0))
      ->type_name("G");
  // Kept as text because it holds three numbers; run_ronchi_photos takes it apart and reports a
  // malformed one.
  ronchi
      ->add_option("--disc", command.disc_text,
                   "The mirror on the photographs, in pixels: centre X, Y from the top left "
                   "and radius R of the semi-diameter (default: found on them)")
      ->type_name("X,Y,R");
  ronchi
      ->add_option("--axis-deg", command.ronchi.axis_deg,
                   "The direction across the grating's lines, degrees anticlockwise from the "
                   "horizontal (default 0: vertical lines), for rows without their own")
      ->check(CLI::Range(-360.0, 360.0))
      ->type_name("A");
  add_word_option<analysis::SurfaceModel>(
      *ronchi, "--surface", "How the surface runs between the rings fitted (default: smooth)",
      surface_words(), command.ronchi.surface);
  // The range starts at 2 because 0 is what the rest of the code takes as "use the notebook's
  // zones".
  ronchi
      ->add_option("--rings", command.ronchi.rings,
                   "Read N rings of equal width in place of the notebook's zones")
      ->check(CLI::Range(2, 40))
      ->type_name("N");
  ronchi->add_flag("--json", command.json, "Write the figures as JSON");
  ronchi->add_flag("--append", command.append,
                   "Add the readings as a set to the end of the notebook (the rest of it left as "
                   "it is)");
  ronchi
      ->add_option("--date", command.date,
                   "The set's date, a TOML date or date-time (default: now, in UTC)")
      ->type_name("DATE");
  ronchi->add_option("--session", command.session, "The session the set belongs to")
      ->type_name("NAME");
  // An empty name is refused because an empty html_path means that no page was asked for.
  ronchi
      ->add_option("--html", command.html_path,
                   "Write a page of the photographs with the bands found and fitted drawn over "
                   "them")
      ->check(non_empty("a file name"))
      ->type_name("FILE");
  add_word_option<Language>(
      *ronchi, "--lang",
      "The language of the report and page (default: from LC_ALL, LC_MESSAGES or LANG)",
      language_words(), command.language);
  return ronchi;
}

// Works in a fixed order: the options, the notebook, the photographs and fits, all of the text,
// and only then the page, the notebook and the printed report. The cheap checks come first so that
// a mistyped option costs no decoding.
ExitStatus run_ronchi_photos(const RonchiPhotosCommand& given, Streams streams) {
  // A copy, since the disc, the pitch and the preview flag worked out below are stored in its
  // ronchi options.
  RonchiPhotosCommand command = given;
  if (!command.disc_text.empty()) {
    double x = 0, y = 0, r = 0;
    char rest = 0;
    // The final %c catches anything after the radius: "512,400,380" converts 3 items and passes,
    // "512,400,380px" converts 4 and is refused. %lf also accepts "nan" and "inf", hence the
    // isfinite tests; the radius must be above 0 because lengths are divided by it later.
    if (std::sscanf(command.disc_text.c_str(), "%lf,%lf,%lf%c", &x, &y, &r, &rest) != 3 ||
        !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(r) || r <= 0) {
      complain(streams.err,
               "--disc: expected X,Y,R in pixels, R above 0, not \"" + command.disc_text + "\"");
      return ExitStatus::bad_command_line;
    }
    command.ronchi.disc = optics::Disc{x, y, r};
  }
  if (!command.date.empty() && !is_toml_date(command.date)) {
    complain(streams.err,
             "--date: expected a TOML date such as 2026-12-20 or 2026-12-20T21:30:00, not \"" +
                 command.date + "\"");
    return ExitStatus::bad_command_line;
  }
  // A set's readings belong to the notebook's zones one by one, and readings taken on other rings
  // would be filed under the wrong radii.
  if (command.ronchi.rings > 0 && command.append) {
    complain(streams.err, "--append: the rings of --rings are not the notebook's zones");
    return ExitStatus::bad_command_line;
  }
  if (command.session.find_first_of("\n\r") != std::string::npos) {
    complain(streams.err, "--session: a name on one line");
    return ExitStatus::bad_command_line;
  }
  // Only a typed value replaces the pitch already in the options. 100 lines per inch become 100 /
  // 25.4 = 3.937 per mm.
  if (command.lines_per_mm) command.ronchi.lines_per_mm = *command.lines_per_mm;
  if (command.lines_per_inch) {
    command.ronchi.lines_per_mm = *command.lines_per_inch / notebook::kMmPerInch;
  }
  const Language language = language_of(command.language);

  const std::optional<notebook::Notebook> read =
      read_command_notebook(command.notebook_path, streams.err);
  if (!read) return ExitStatus::bad_input;
  const notebook::Notebook& book = *read;
  const double mm_per_unit = book.units == notebook::Units::in ? notebook::kMmPerInch : 1.0;
  const std::string unit = book.units == notebook::Units::in ? "in" : "mm";
  // Reduced copies of the photographs are kept only when a page will show them.
  command.ronchi.previews = !command.html_path.empty();

  RonchiReading reading;
  try {
    reading = read_ronchi_photographs(book.mirror, command.frames_path, command.ronchi);
  } catch (const photos::PhotoError& error) {
    complain(streams.err, error.what());
    return ExitStatus::bad_input;
  }
  const std::string frames_name = base_name(command.frames_path);
  // Taken once, so that the set's text and its analysis carry the same moment when the date is
  // left to the clock.
  const std::string date = command.date.empty() ? utc_now() : command.date;
  const std::string set_toml =
      reading_set_toml(reading.readings_mm, reading.readings_sd_mm, mm_per_unit, date,
                       command.session, "from Ronchi photographs " + frames_name);
  const analysis::Analysis figures = reduce_set(reading, date);

  // The whole report is built before the first file is written. With --json the language affects
  // only the page.
  const std::string text = command.json ? json_output(reading, figures).dump(2) + "\n"
                                        : text_output(reading, figures, ronchi_texts(language),
                                                      mm_per_unit, unit, set_toml);
  // The page goes before the notebook: if it cannot be written the notebook is still untouched,
  // and running the command again does not add the set twice.
  if (!command.html_path.empty()) {
    const std::string page =
        ronchi_page(reading, figures, language, mm_per_unit, unit, frames_name);
    if (const ExitStatus written = write_command_file(command.html_path, page, streams.err);
        written != ExitStatus::done) {
      return written;
    }
  }
  if (command.append) {
    if (const ExitStatus written = append_set(command.notebook_path, set_toml, streams.err);
        written != ExitStatus::done) {
      return written;
    }
  }
  // Printed last, so the report appears only once the page and the set asked for are in place.
  return print_command_text(streams, text, "the readings could not be written");
}

}  // namespace foucault::report

// The photos subcommand: its options, the checks on them, and what it
// writes; nothing is written unless every zone's null was found.
#include "report/photos_command.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <regex>

#include "notebook/notebook.h"
#include "notebook/notebook_append.h"
#include "notebook/visible_text.h"
#include "report/command_output.h"
#include "report/command_steps.h"
#include "report/html/photos_page.h"
#include "report/option_checks.h"
#include "report/option_words.h"
#include "report/page_commands.h"
#include "report/reader_texts.h"
#include "report/report.h"
#include "report/text/json_report.h"
#include "report/text/text_report.h"

namespace foucault::report {

namespace {

// A number in fixed notation with the decimals the unit needs: a tenth of
// a micrometre in mm, its equal in inches.
std::string fixed(double value, double mm_per_unit) {
  // Millimetres are told from inches by an exact comparison with 1, which works because run_photos
  // passes the literal 1.0 for a notebook in mm. Any other factor gives seven decimals.
  char text[48];
  std::snprintf(text, sizeof text, mm_per_unit == 1 ? "%.5f" : "%.7f", value);
  std::string s = text;
  // A small negative value rounds to a signed zero: -0.000004 in mm prints as -0.00000. The sign
  // is dropped so that a zero reads the same from either side.
  if (s == "-0.00000" || s == "-0.0000000") s.erase(0, 1);
  return s;
}

// Takes millimetres and divides by mm_per_unit, so with 25.4 a value of 12.7 is written as
// 0.5000000. No values give "[]".
std::string list(const std::vector<double>& values_mm, double mm_per_unit) {
  std::string out = "[";
  for (std::size_t i = 0; i < values_mm.size(); ++i) {
    // The separator goes before each element but the first, so no comma trails.
    out += (i ? ", " : "") + fixed(values_mm[i] / mm_per_unit, mm_per_unit);
  }
  return out + "]";
}

// A TOML text: quotes and backslashes escaped, control characters as \u.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  // Read as unsigned so that the bytes of UTF-8 letters, 0x80 and up, are copied as they are. As a
  // signed char they would be negative, fall under the c < 0x20 test and be escaped.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Gives a text such as 2026-12-20T21:30:00Z, a form toml_date accepts too. Its first ten
// characters are the day, which run_photos relies on when it names a session. gmtime_r fills the
// local struct rather than a shared one.
std::string now_utc() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// Accepts a day alone, or a day with a time after T or a space; seconds, their fraction and the
// zone may be left out, but a zone needs a time before it. The whole text must match, because
// reading_set_toml writes the date without quotes and anything after it would become part of the
// TOML.
bool toml_date(const std::string& text) {
  static const std::regex pattern(
      R"(\d{4}-(0[1-9]|1[0-2])-(0[1-9]|[12]\d|3[01])([T ]([01]\d|2[0-3]):[0-5]\d(:[0-5]\d(\.\d+)?)?(Z|[+-]([01]\d|2[0-3]):[0-5]\d)?)?)");
  return std::regex_match(text, pattern);
}

// Turns runs/may/frames.csv into frames.csv. A path without a slash comes back whole.
std::string base_name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Writes reading_mm, the null with its offset added, rather than null_mm. It doesn't look at
// fit.found, so the caller must have dealt with zones without a null first, as run_photos does.
std::string photo_set_toml(const PhotoReading& reading, double mm_per_unit, const std::string& date,
                           const std::string& session, const std::string& frames_name) {
  std::vector<double> readings;
  std::vector<double> sd;
  for (const ZoneNull& zone : reading.zones) {
    readings.push_back(zone.reading_mm);
    sd.push_back(zone.fit.sd_mm);
  }
  return reading_set_toml(readings, sd, mm_per_unit, date, session,
                          "from photographs " + frames_name);
}

// Builds one [[set]] table ending in a newline. The two lists go by position, so entry i of both
// belongs to the same zone, and mm_per_unit must be that of the notebook the set is meant for.
std::string reading_set_toml(const std::vector<double>& readings_mm,
                             const std::vector<double>& sd_mm, double mm_per_unit,
                             const std::string& date, const std::string& session,
                             const std::string& notes) {
  std::string out = "[[set]]\n";
  // Bare, since a TOML date is a type of its own; in quotes it would be a string. The caller must
  // have checked it.
  out += "date = " + date + "\n";
  // An empty session leaves the key out altogether.
  if (!session.empty()) out += "session = " + quoted(session) + "\n";
  out += "notes = " + quoted(notes) + "\n";
  out += "readings = " + list(readings_mm, mm_per_unit) + "\n";
  out += "readings_sd = " + list(sd_mm, mm_per_unit) + "\n";
  return out;
}

// The options are bound to the fields of command by reference and filled when the app parses, so
// command must outlive the parse. A field whose option is not given keeps its initial value.
CLI::App* add_photos_options(CLI::App& app, PhotosCommand& command) {
  CLI::App* photos = app.add_subcommand(
      "photos",
      "Reads the zone readings from photographs of the knife-edge test, one per knife position, "
      "taken through the zone screen.");
  photos->footer(
      "FRAMES.csv has a header file,knife_mm (or file,knife_in) and one photograph per line, "
      "named from the list's folder.\n"
      "Exit status: 0 done, 1 bad input (the message names the file and what is wrong),\n"
      "2 bad command line (the message names the option).");
  photos->add_option("notebook", command.notebook_path, "The mirror notebook (TOML)")
      ->required()
      ->type_name("NOTEBOOK.toml");
  photos->add_option("frames", command.frames_path, "The list of photographs and knife readings")
      ->required()
      ->type_name("FRAMES.csv");
  photos
      ->add_option("--gamma", command.photo.gamma,
                   "The camera's gamma: 1 for raw or linear frames (default), 2.2 for an "
                   "ordinary JPEG")
      ->check(CLI::Range(0.1, 10.0))
      ->type_name("G");
  // Taken as text here; run_photos parses and checks it and fills photo.disc.
  photos
      ->add_option("--disc", command.disc_text,
                   "The mirror on the frames, in pixels: centre X, Y from the top left and "
                   "radius R of the semi-diameter (default: found on the frames)")
      ->type_name("X,Y,R");
  photos
      ->add_option("--axis-deg", command.photo.axis_deg,
                   "The screen's axis, degrees anticlockwise from the horizontal (default 0)")
      ->check(CLI::Range(-360.0, 360.0))
      ->type_name("A");
  photos
      ->add_option("--window-deg", command.photo.window_deg,
                   "The half-angle of each window about the axis, degrees (default 15)")
      ->check(CLI::Range(1.0, 90.0))
      ->type_name("W");
  photos
      ->add_option("--flat", command.photo.flat_path,
                   "A frame with the knife withdrawn, to put the windows on one scale")
      ->check(non_empty("a file name"))
      ->type_name("FILE");
  photos->add_flag("--json", command.json, "Write the readings as JSON");
  photos->add_flag("--append", command.append,
                   "Add the set to the end of the notebook (the rest of it left as it is)");
  photos
      ->add_option("--date", command.date,
                   "The set's date, a TOML date or date-time (default: now, in UTC)")
      ->type_name("DATE");
  photos->add_option("--session", command.session, "The session the set belongs to")
      ->type_name("NAME");
  photos
      ->add_option("--html", command.html_path,
                   "Write a page of the contrast curves and the first frame with the "
                   "windows drawn")
      ->check(non_empty("a file name"))
      ->type_name("FILE");
  // Without the option the field stays 0, outside the range checked here, so rings > 0 in
  // run_photos means that the option was given.
  photos
      ->add_option("--rings", command.photo.rings,
                   "Frames taken without a screen: read N thin rings of equal width and "
                   "report that dense set")
      ->check(CLI::Range(2, 200))
      ->type_name("N");
  add_word_option<Language>(
      *photos, "--lang",
      "The language of the report and page (default: from LC_ALL, LC_MESSAGES or LANG)",
      language_words(), command.language);
  return photos;
}

// With --rings, the fewest rings read that still make a dense set.
constexpr std::size_t kLeastRings = 3;

// The checks on the options come before anything is read, so a bad command line costs no work on
// the frames. Then the notebook is loaded, the frames are measured, zones without a null are
// settled, and only after that is the set appended, the page written and the text printed.
ExitStatus run_photos(const PhotosCommand& given, Streams streams) {
  PhotosCommand command = given;
  const Language language = language_of(command.language);
  if (!command.disc_text.empty()) {
    double x = 0, y = 0, r = 0;
    char rest = 0;
    // The closing %c catches anything after the radius: 100,200,50 converts three items and
    // passes, 100,200,50px converts four and is refused, 100,200 only two. The isfinite tests are
    // needed because %lf also reads nan and inf.
    if (std::sscanf(command.disc_text.c_str(), "%lf,%lf,%lf%c", &x, &y, &r, &rest) != 3 ||
        !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(r) || r <= 0) {
      complain(streams.err, reader_message("--disc: expected X,Y,R in pixels, R above 0, not \"" +
                                               notebook::visible_text(command.disc_text) + "\"",
                                           language));
      return ExitStatus::bad_command_line;
    }
    // No frame is wider or taller than its pixels; a disc far beyond one
    // would overflow the pixel arithmetic.
    const double most = static_cast<double>(photos::kMaxFrameSide);
    // The centre may be negative, so its size is compared without the sign; R is already known to
    // be above 0.
    if (std::abs(x) > most || std::abs(y) > most || r > most) {
      complain(streams.err, reader_message("--disc: X, Y and R at most " +
                                               std::to_string(photos::kMaxFrameSide) +
                                               " pixels either way, the most a frame may have",
                                           language));
      return ExitStatus::bad_command_line;
    }
    command.photo.disc = optics::Disc{x, y, r};
  }
  // An empty date passes here and is replaced by the current time once the frames are read.
  if (!command.date.empty() && !toml_date(command.date)) {
    complain(streams.err, reader_message("--date: expected a TOML date such as 2026-12-20 or "
                                         "2026-12-20T21:30:00, not \"" +
                                             command.date + "\"",
                                         language));
    return ExitStatus::bad_command_line;
  }
  if (command.photo.rings > 0 && command.append) {
    complain(
        streams.err,
        reader_message("--append: the rings of --rings are not the notebook's zones", language));
    return ExitStatus::bad_command_line;
  }
  if (command.session.find_first_of("\n\r") != std::string::npos) {
    complain(streams.err, reader_message("--session: a name on one line", language));
    return ExitStatus::bad_command_line;
  }
  // A session is taken only when visible_text leaves it unchanged; the message shows the altered
  // form, so the raw text doesn't reach the terminal.
  if (notebook::visible_text(command.session) != command.session) {
    complain(streams.err, "--session: a name of printable UTF-8 text, not \"" +
                              notebook::visible_text(command.session) + "\"");
    return ExitStatus::bad_command_line;
  }
  if (command.append && command.notebook_path == "-") {
    complain(streams.err, "--append: adds to a notebook file, not to standard input");
    return ExitStatus::bad_command_line;
  }

  Source source;
  JournalCommand no_journal;
  no_journal.language = language;  // the notebook's faults in the command's language
  if (const ExitStatus loaded =
          load_command_source(command.notebook_path, no_journal, streams, source);
      loaded != ExitStatus::done) {
    return loaded;
  }
  // A reference into source, which must therefore stay in place until the end of the function.
  const notebook::Notebook& book = source.notebook;
  const double mm_per_unit = book.units == notebook::Units::in ? notebook::kMmPerInch : 1.0;
  const std::string unit = book.units == notebook::Units::in ? "in" : "mm";
  command.photo.first_frame = !command.html_path.empty();

  PhotoReading reading;
  try {
    reading = read_photographs(book.mirror, command.frames_path, command.photo);
  } catch (const photos::PhotoError& error) {
    complain(streams.err, reader_message(error.what(), language));
    return ExitStatus::bad_input;
  }
  // Warnings go to the error stream, which keeps the TOML or JSON on the output whole for a
  // program reading it.
  for (const std::string& warning : reading.warnings) {
    complain(streams.err, (language == Language::fr ? "avertissement\u00a0: " : "warning: ") +
                              reader_message(warning, language));
  }
  std::vector<std::string> missing = unbracketed_zones(reading, mm_per_unit, unit);
  if (command.photo.rings > 0 && !missing.empty()) {
    // A dense set does without the rings it cannot read: each is named
    // and left out, so long as enough are left to make a profile of.
    const std::size_t read_rings = reading.zones.size() - missing.size();
    // The count takes one line in missing for each unread ring: 20 rings with 2 lines leave 18,
    // enough to go on. With 4 rings and 2 lines only 2 are left, and the run is refused below.
    if (read_rings >= kLeastRings) {
      for (const std::string& line : missing) {
        // The first word of the line gives way to "ring"; the rest, from after the first space, is
        // kept.
        complain(streams.err, "warning: ring " + line.substr(line.find(' ') + 1) +
                                  "; it is left out of the dense set");
      }
      // Must be emptied, or the refusal below would still stop the run.
      missing.clear();
      // The zones, zones_mm and effective_radii_mm are matched by index, so a ring has to leave
      // all three together. They are rebuilt in a copy because the loop still reads the full
      // lists.
      PhotoReading kept = reading;
      kept.zones.clear();
      kept.mirror.zones_mm.clear();
      kept.mirror.effective_radii_mm.clear();
      for (std::size_t z = 0; z < reading.zones.size(); ++z) {
        // The rings kept are chosen by fit.found, while their number was worked out from
        // unbracketed_zones; the two must agree for the minimum to hold.
        if (!reading.zones[z].fit.found) continue;
        kept.zones.push_back(reading.zones[z]);
        kept.mirror.zones_mm.push_back(reading.mirror.zones_mm[z]);
        kept.mirror.effective_radii_mm.push_back(reading.mirror.effective_radii_mm[z]);
      }
      reading = std::move(kept);
    }
  }
  // Reached with lines left when any zone of the notebook lacks its null, or when too few rings
  // were read. Nothing has been written yet.
  if (!missing.empty()) {
    std::string message = reader_message(command.frames_path + ": no set is written:", language);
    for (const std::string& line : missing) message += "\n  " + reader_message(line, language);
    complain(streams.err, message);
    return ExitStatus::bad_input;
  }

  const std::string frames_name = base_name(command.frames_path);
  // Settled once, so that the set and the dense session below carry the same moment.
  const std::string date = command.date.empty() ? now_utc() : command.date;
  const std::string set_toml =
      photo_set_toml(reading, mm_per_unit, date, command.session, frames_name);

  std::string text;
  if (command.photo.rings > 0) {
    // The dense set reported as a notebook of its own, the rings as zones.
    notebook::Notebook dense;
    dense.mirror = reading.mirror;
    dense.units = book.units;
    analysis::ReadingSet set;
    set.date = date;
    set.notes = "from photographs " + frames_name;
    for (const ZoneNull& zone : reading.zones) {
      set.readings_mm.push_back(zone.reading_mm);
      set.readings_sd_mm.push_back(zone.fit.sd_mm);
    }
    // Without a name the session takes the day: 2026-12-20T21:30:00 gives 2026-12-20. Both
    // toml_date and now_utc ensure at least ten characters.
    dense.sessions.push_back(
        {command.session.empty() ? date.substr(0, 10) : command.session, date, {set}});
    const Report report =
        make_report(command.frames_path, std::move(dense), SessionChoice{}, analysis::Options{});
    text = command.json ? json_report(report, texts(language)).dump(2) + "\n"
                        : text_report(report, texts(language));
  } else if (command.json) {
    // These lengths stay in millimetres whatever the notebook's units, as the key names say,
    // unlike the TOML set. The disc is the one on the frames as shown.
    nlohmann::json out;
    out["disc"] = {{"x_px", reading.disc.x_px},
                   {"y_px", reading.disc.y_px},
                   {"radius_px", reading.disc.radius_px}};
    out["zones"] = nlohmann::json::array();
    for (const ZoneNull& zone : reading.zones) {
      out["zones"].push_back({{"reading_mm", zone.reading_mm},
                              {"sd_mm", zone.fit.sd_mm},
                              {"frames_used", zone.fit.frames_used},
                              {"null_mm", zone.null_mm}});
    }
    text = out.dump(2) + "\n";
  } else {
    // The very text that --append adds, so what is printed can also be pasted into the notebook.
    text = set_toml;
  }

  // Done before the page, so that a refused set leaves no page behind.
  if (command.append) {
    // The notebook as it is on disk then, byte for byte, and the set after
    // it; nothing else is written when the set cannot be added.
    try {
      // Passes on the mirror the frames were read for; append_set below calls it without one.
      notebook::append_sets(command.notebook_path, set_toml, &book.mirror);
    } catch (const notebook::InputError& error) {
      print(streams.err, std::string(error.what()) + "\n");
      return ExitStatus::bad_input;
    }
  }
  if (!command.html_path.empty()) {
    const std::string page = photos_page(reading, language, mm_per_unit, unit, frames_name);
    if (const ExitStatus written = write_command_file(command.html_path, page, streams.err);
        written != ExitStatus::done) {
      return written;
    }
  }
  return print_command_text(streams, text, "the readings could not be written");
}

// Takes a set already built, for instance by reading_set_toml, and does not convert it: its
// numbers must be in the notebook's units.
ExitStatus append_set(const std::string& notebook_path, const std::string& set_toml,
                      std::FILE* err) {
  // Under the notebook's lock, checked by its own reader before it replaces
  // the file; nothing written on refusal.
  try {
    notebook::append_sets(notebook_path, set_toml);
  } catch (const notebook::InputError& error) {
    print(err, std::string(error.what()) + "\n");
    return ExitStatus::bad_input;
  }
  return ExitStatus::done;
}

// This and the two functions after it give other files the helpers of the unnamed namespace, so
// that they quote, check and stamp by the same rules as this command.
std::string toml_text(const std::string& text) { return quoted(text); }

bool is_toml_date(const std::string& text) { return toml_date(text); }

std::string utc_now() { return now_utc(); }

}  // namespace foucault::report

// The workbench's pages: the report page of --html with the controls around
// it, rebuilt from the file at each change.
#include "report/serve/workbench.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "analysis/surface.h"
#include "notebook/notebook.h"
#include "platform/files.h"
#include "report/html/markup.h"
#include "report/images/png_image.h"
#include "report/option_words.h"
#include "report/page_commands.h"
#include "report/photos_command.h"
#include "report/serve/workbench_page.h"
#include "report/serve/workbench_texts.h"

namespace foucault::report {

namespace {

// The versions of the pages kept at once: a few windows, each with its view.
constexpr std::size_t kMostViewsKept = 8;

// An empty value gives `fallback`, so a control left out of the request is not a fault. A word
// that is given must equal one in the table exactly, case included. Anything else throws with the
// control's name and the word, rather than quietly showing another view than the one asked.
template <typename Value>
Value word_of(const std::function<std::string(const char*)>& value, const char* name,
              const OptionWords<Value>& words, Value fallback) {
  const std::string given = value(name);
  if (given.empty()) return fallback;
  for (const auto& [word, meant] : words) {
    if (word == given) return meant;
  }
  throw std::invalid_argument(std::string(name) + ": not one of its words: " + given);
}

// A finite number within [low, high], or `fallback` when not given.
double number_of(const std::function<std::string(const char*)>& value, const char* name, double low,
                 double high, double fallback) {
  const std::string given = value(name);
  if (given.empty()) return fallback;
  // `used` tells how far std::stod read, since it stops without complaint at the first character
  // it cannot take: "12abc" gives 12 with `used` 2 of 5 and is refused below. When it throws,
  // `used` goes back to 0, which cannot equal the size of a text already known not to be empty.
  std::size_t used = 0;
  double number = 0;
  try {
    number = std::stod(given, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // std::stod also takes "inf" and "nan". A NaN would pass both comparisons with the bounds, hence
  // the test for a finite number.
  if (used != given.size() || !std::isfinite(number) || number < low || number > high) {
    throw std::invalid_argument(std::string(name) + ": not a number from " + format_number(low, 4) +
                                " to " + format_number(high, 4));
  }
  return number;
}

// The key under which built() keeps a view's page. Each field of View takes part; one added to
// View must be added here too, or a page built for another view would be handed back. A wavelength
// left out adds nothing, so it differs from one typed, even when the two are equal.
std::string key_of(const View& view) {
  return view.session + '\n' + std::to_string(static_cast<int>(view.average)) +
         std::to_string(static_cast<int>(view.reference)) +
         std::to_string(static_cast<int>(view.surface)) +
         (view.wavelength_nm ? std::to_string(*view.wavelength_nm) : "");
}

// Reads in binary, so the text checked has the same bytes and line ends as the file. An empty file
// gives an empty text, while one that cannot be opened or read gives nullopt; add_set() relies on
// that difference.
std::optional<std::string> whole_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

// What a stream of messages printed, read back.
std::string read_back(std::FILE* stream) {
  std::string text;
  // The stream stands at its end after the messages were written. Going back to the start is also
  // what C requires between writing and reading the same stream.
  std::rewind(stream);
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, n);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Adds the [[set]] table to the notebook through the appender of
// `photos --append`, whole or not at all. An empty text, or why not.
std::string append_to_notebook(const std::string& path, const std::string& table) {
  // The appender explains a refusal only on a stream, so a temporary file catches its words for
  // the page. Without one nothing is written at all, as a failure could not be explained.
  std::FILE* err = std::tmpfile();
  if (err == nullptr) return path + ": the set cannot be written now";
  const ExitStatus written = append_set(path, table, err);
  // Must come before the fclose, which deletes the temporary file.
  const std::string why = read_back(err);
  std::fclose(err);
  return written == ExitStatus::done ? "" : why;
}

// Appends the line as the window appends its sets (one write, synced, under
// the journal's lock), so that another program appending at the same moment
// never mixes its line with this one. An empty text, or why it could not be
// appended.
std::string append_line(const std::string& path, const std::string& line) {
  const std::string why = platform::append_journal_line(path, line);
  return why.empty() ? "" : path + ": the set cannot be appended: " + why;
}

}  // namespace

// Turns the request's words into a View, with the same defaults as the struct's own. The session's
// name is taken as it is: only built() has the notebook to look it up in, and refuses it there.
View view_from(const std::function<std::string(const char*)>& value) {
  View view;
  view.session = value("session");
  view.average = word_of(value, "average", average_words(), analysis::Average::mean);
  view.reference = word_of(value, "reference", reference_words(), analysis::Reference::rms);
  view.surface = word_of(value, "surface", surface_words(), analysis::SurfaceModel::steps);
  // Tested first so that an absent wavelength stays nullopt and the notebook's own is kept. The
  // fallback of 0 is therefore not reached.
  if (!value("wavelength").empty()) {
    view.wavelength_nm =
        number_of(value, "wavelength", notebook::kMinWavelengthNm, notebook::kMaxWavelengthNm, 0);
  }
  return view;
}

// The bounds apply to the numbers as typed, before tester_png() turns them into millimetres, so
// the same bound is a longer length in a notebook in inches.
TesterAsk tester_ask_from(const std::function<std::string(const char*)>& value) {
  TesterAsk ask;
  ask.pattern = word_of<optics::TesterPattern>(
      value, "pattern",
      {{"foucault", optics::TesterPattern::foucault}, {"ronchi", optics::TesterPattern::ronchi}},
      optics::TesterPattern::foucault);
  ask.target = word_of<bool>(value, "mirror", {{"measured", false}, {"target", true}}, false);
  ask.at = number_of(value, "at", -notebook::kMaxLengthMm, notebook::kMaxLengthMm, 0);
  ask.slit = number_of(value, "slit", 1e-4, 10, 0.05);
  ask.side = word_of<optics::KnifeSide>(
      value, "side", {{"right", optics::KnifeSide::right}, {"left", optics::KnifeSide::left}},
      optics::KnifeSide::right);
  ask.lines = number_of(value, "lines", 0.1, 2000, 100);
  ask.per_inch = word_of<bool>(value, "per", {{"inch", true}, {"mm", false}}, true);
  return ask;
}

// A view's report, its surface, and its page.
struct Workbench::Built {
  Report report;
  // Kept beside the page so that the tester's pictures of a view use the surface already computed
  // for it.
  analysis::Surface surface;
  double offset_mm = 0;  // the readings' zero against the theory's: mean of x(i) - T(i)
  std::string page;
};

// `watched_` copies the path out of `first` before `source_` takes the rest by move. Members are
// initialised in the order the class declares them, so `watched_` must stay declared above
// `source_`.
Workbench::Workbench(std::string notebook_path, JournalCommand journal, Language language,
                     Source first)
    : notebook_path_(std::move(notebook_path)),
      journal_(std::move(journal)),
      language_(language),
      watched_(first.path),
      source_(std::move(first)) {}

// The file is read without `mutex_`, so pages are still served meanwhile; only the exchange of the
// results is locked. If reading fails, `source_` is left alone and `fault_` gets the message; a
// later success empties it again.
void Workbench::reload() {
  std::optional<Source> read;
  std::string fault;
  // The journal's lines left out were told at start; they are not said again.
  std::FILE* quiet = std::tmpfile();
  try {
    read = load_source(notebook_path_, journal_, stdin, quiet != nullptr ? quiet : stderr);
  } catch (const std::exception& error) {
    fault = error.what();
  }
  if (quiet != nullptr) std::fclose(quiet);
  {
    const std::lock_guard lock(mutex_);
    if (read) source_ = std::move(*read);
    fault_ = fault;
    // Grows after a failed read as well, so that waiting pages learn of the fault. The built pages
    // are dropped with it because each has the old generation and fault written in it.
    ++generation_;
    built_.clear();
  }
  changed_.notify_all();
}

std::uint64_t Workbench::generation() const {
  const std::lock_guard lock(mutex_);
  return generation_;
}

// The condition is tested before sleeping, so a caller already behind is answered at once: `seen`
// 3 with the version at 5 returns 5. When the time runs out the version returned may still be
// `seen`. Versions start at 1, which leaves 0 free to mean stopped.
std::uint64_t Workbench::wait_past(std::uint64_t seen, std::chrono::milliseconds most) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, most, [&] { return stopped_ || generation_ > seen; });
  return stopped_ ? 0 : generation_;
}

// The flag is set under the mutex so that a waiter between its test and its sleep cannot miss the
// wake-up. It is not cleared again: later waits return 0 at once.
void Workbench::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

// Copies the source under the lock, computes without it, then locks again to keep the result. Two
// requests may thus build the same view at once; each gets its own result and the first one stored
// stays. The shared pointer keeps a result alive for its user after reload() has cleared the map.
std::shared_ptr<const Workbench::Built> Workbench::built(const View& view) {
  const std::string key = key_of(view);
  Source source;
  std::string fault;
  std::uint64_t generation = 0;
  {
    const std::lock_guard lock(mutex_);
    if (const auto found = built_.find(key); found != built_.end()) return found->second;
    source = source_;
    fault = fault_;
    generation = generation_;
  }
  notebook::Notebook book = std::move(source.notebook);
  // Changes this view's copy only; `source_` and the other views keep the notebook's wavelength.
  if (view.wavelength_nm) book.mirror.wavelength_nm = *view.wavelength_nm;
  analysis::Options options;
  options.average = view.average;
  options.reference = view.reference;
  options.surface = view.surface;
  SessionChoice choice;
  if (view.session == "all") {
    choice.kind = SessionChoice::Kind::all;
  } else if (!view.session.empty()) {
    choice.kind = SessionChoice::Kind::named;
    choice.name = view.session;
  }
  auto made = std::make_shared<Built>();
  try {
    made->report = make_report(source.path, std::move(book), choice, options);
  } catch (const UnknownSession& error) {
    // Becomes the same exception that view_from() throws for a refused value, with the field's
    // name in front.
    throw std::invalid_argument(std::string("session: ") + error.what());
  }
  const Report& r = made->report;
  made->surface = analysis::make_surface(r.notebook.mirror, r.analysis, r.analysis.surface_model);
  for (const analysis::ZoneResult& z : r.analysis.zones) {
    // Each zone adds its share of the mean: differences of 1.2, 1.4 and 1.3 mm give an offset of
    // 1.3 mm. Without zones the loop does not run and the offset stays 0.
    made->offset_mm +=
        (z.reading_mm - z.theoretical_mm) / static_cast<double>(r.analysis.zones.size());
  }
  made->page = workbench_page(html_report_text(r, language_), r, made->offset_mm, fault, generation,
                              view.session, notebook_path_.empty(), language_);
  const std::lock_guard lock(mutex_);
  // If the file was read again during the build, the result is already old: it answers this
  // request but is not kept for later ones. With eight views held, the first in the order of the
  // keys makes room.
  if (generation == generation_) {
    if (built_.size() >= kMostViewsKept) built_.erase(built_.begin());
    built_.emplace(key, made);
  }
  return made;
}

std::string Workbench::page(const View& view) { return built(view)->page; }

std::string Workbench::tester_png(const View& view, const TesterAsk& ask) {
  const std::shared_ptr<const Built> made = built(view);
  const notebook::Notebook& book = made->report.notebook;
  // Millimetres in one of the notebook's units, to bring typed lengths to millimetres. In
  // state_of() the same name stands for the inverse.
  const double per_mm = book.units == notebook::Units::in ? notebook::kMmPerInch : 1.0;
  optics::TesterSetup setup;
  setup.pattern = ask.pattern;
  // The same place of the knife before both mirrors: the target's readings
  // have zone 1 at 0, the measured ones the user's zero.
  setup.knife_mm = ask.at * per_mm - (ask.target ? made->offset_mm : 0);
  setup.slit_mm = ask.slit * per_mm;
  setup.side = ask.side;
  // The grating has its own unit, apart from the notebook's: 100 lines per inch are about 3.94 per
  // millimetre.
  setup.lines_per_mm = ask.per_inch ? ask.lines / notebook::kMmPerInch : ask.lines;
  setup.framing = optics::square_framing(kWorkbenchPicturePx);
  return grey_png(optics::tester_image(book.mirror, ask.target ? nullptr : &made->surface, setup));
}

// `adding_` is held from reading the file to the reload, so two sets typed at once are checked one
// after the other, the second against a text that has the first. `mutex_` must not be held when
// reload() is called, as reload() locks it itself.
SetAnswer Workbench::add_set(const TypedSet& typed) {
  const WorkbenchTexts& words = workbench_texts(language_);
  const std::lock_guard one(adding_);
  if (notebook_path_.empty()) {
    analysis::Mirror mirror;
    {
      const std::lock_guard lock(mutex_);
      // The journal's line repeats the mirror of the last good read. While the file does not read,
      // that mirror may no longer be the journal's latest, so the set is refused.
      if (!fault_.empty()) return {false, "", std::string(words.journal_form)};
      mirror = source_.notebook.mirror;
    }
    const std::optional<std::string> text = whole_text(watched_);
    if (!text) return {false, "", watched_ + ": cannot be read to add the set"};
    const CheckedSet checked = check_typed_journal_line(watched_, *text, mirror, typed, utc_now());
    if (checked.table.empty()) return {false, checked.field, checked.message};
    if (const std::string why = append_line(watched_, checked.table); !why.empty()) {
      return {false, "", why};
    }
    reload();
    return {true, "", ""};
  }
  // Read afresh rather than taken from `source_`, so that edits made since the last reload are
  // checked too. A notebook that is itself at fault is refused by the check, which reads the whole
  // text with the set added.
  const std::optional<std::string> text = whole_text(notebook_path_);
  if (!text) return {false, "", notebook_path_ + ": cannot be read to add the set"};
  const CheckedSet checked = check_typed_set(notebook_path_, *text, typed, utc_now());
  if (checked.table.empty()) return {false, checked.field, checked.message};
  if (const std::string why = append_to_notebook(notebook_path_, checked.table); !why.empty()) {
    return {false, "", why};
  }
  // Done before answering, so the version has already grown when the page hears that the set was
  // added.
  reload();
  return {true, "", ""};
}

}  // namespace foucault::report

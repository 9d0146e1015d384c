// The workbench's state and pages, apart from HTTP: the notebook (or the
// journal) read at start and again at each change, the report page built by
// the same code as --html for the view each page asks, the virtual tester's
// pictures, and the sets typed in the page.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "analysis/analysis.h"
#include "optics/tester_image.h"
#include "report/journal_options.h"
#include "report/report.h"
#include "report/serve/typed_set.h"
#include "report/texts.h"

namespace foucault::report {

// What a page shows: the options of the report, as its controls set them.
struct View {
  std::string session;  // empty: the latest; "all": every set pooled; else its name
  analysis::Average average = analysis::Average::mean;
  analysis::Reference reference = analysis::Reference::rms;
  analysis::SurfaceModel surface = analysis::SurfaceModel::steps;
  std::optional<double> wavelength_nm;  // in place of the notebook's
};

// The view from a request's values (`value` gives "" for one not there).
// Throws std::invalid_argument naming the value refused.
View view_from(const std::function<std::string(const char*)>& value);

// A picture of the virtual tester, lengths in the notebook's units.
struct TesterAsk {
  optics::TesterPattern pattern = optics::TesterPattern::foucault;
  bool target = false;  // the perfect mirror, at the same place of the knife
  double at = 0;        // the knife (or grating) in the readings' scale
  double slit = 0.05;
  optics::KnifeSide side = optics::KnifeSide::right;
  double lines = 100;  // lines per inch or per millimetre
  bool per_inch = true;
};

// The same from a request's values. Throws std::invalid_argument.
TesterAsk tester_ask_from(const std::function<std::string(const char*)>& value);

// The side of the pictures, in pixels.
inline constexpr int kWorkbenchPicturePx = 512;

// The answer to a typed set: the field refused and why, or nothing.
struct SetAnswer {
  bool added = false;
  std::string field;
  std::string message;
};

class Workbench {
 public:
  // `first` is the source as read at start.
  Workbench(std::string notebook_path, JournalCommand journal, Language language, Source first);

  // The file followed: the notebook, or the journal.
  const std::string& watched_path() const { return watched_; }

  // Reads the file again: a new version of the pages on success, and on a
  // fault the reader's message, the last figures that read kept.
  void reload();

  // The version of the file the pages show; it grows at each reload.
  std::uint64_t generation() const;

  // Waits until the version is past `seen`, the time is up or the workbench
  // stops; returns the version (0 once stopped).
  std::uint64_t wait_past(std::uint64_t seen, std::chrono::milliseconds most);

  // Ends every wait_past().
  void stop();

  // The whole page for the view: the report's document with the workbench's
  // controls, its script and its state. Throws std::invalid_argument for a
  // session the notebook does not hold.
  std::string page(const View& view);

  // A picture of the virtual tester as PNG bytes.
  std::string tester_png(const View& view, const TesterAsk& ask);

  // Checks the typed set with the notebook's reader and appends it.
  SetAnswer add_set(const TypedSet& typed);

 private:
  struct Built;
  std::shared_ptr<const Built> built(const View& view);

  std::string notebook_path_;
  JournalCommand journal_;
  Language language_;
  std::string watched_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Source source_;      // the last that read
  std::string fault_;  // the reader's message when the file no longer reads
  std::uint64_t generation_ = 1;
  bool stopped_ = false;
  std::map<std::string, std::shared_ptr<const Built>> built_;  // of this generation
  std::mutex adding_;                                          // one typed set at a time
};

}  // namespace foucault::report

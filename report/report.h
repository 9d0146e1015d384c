// What every output of foucault-report is written from: the notebook, the
// session chosen, the options in force, its analysis and the history.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/figuring.h"
#include "analysis/margins.h"
#include "analysis/zernike.h"
#include "notebook/notebook.h"
#include "notebook/zernike_file.h"

namespace foucault::report {

// The measured wavefront against an interferometer's terms (--compare-zernike).
struct InterferometerComparison {
  std::string source;          // the file of terms
  notebook::ZernikeList list;  // as read
  analysis::ZernikeFit own;    // this report's terms, with the list's null
  analysis::ZernikeComparison result;
  double own_uncertainty_waves = 0;    // this report's noise floor (NaN without one)
  double other_uncertainty_waves = 0;  // the list's, 0 unless it states one
  std::optional<bool> agree;           // nothing without a noise floor
};

struct Report {
  std::string source;           // the file the sets were read from
  notebook::Notebook notebook;  // its mirror with the wavelength in force
  analysis::Session session;    // the session reduced
  analysis::Options options;
  analysis::Analysis analysis;
  std::vector<analysis::HistoryEntry> history;       // the latest sessions, oldest first
  std::size_t history_earlier = 0;                   // the sessions before them, counted only
  analysis::GlassToRemove glass_to_remove;           // with the chosen reference
  std::optional<analysis::Comparison> comparison;    // with --compare
  std::optional<analysis::Astigmatism> astigmatism;  // when the session has a pair to show it
  analysis::Margins margins;
  analysis::ZernikeFit zernike;  // the chosen model's wavefront, the null removed
  std::optional<InterferometerComparison> interferometer;  // with --compare-zernike
  // The surface the tester's pictures of the measured mirror are drawn on:
  // the smooth one unless the steps are asked for, whose slope jumps at
  // every boundary draw a ring there that is the model's, not the mirror's.
  analysis::SurfaceModel tester_surface = analysis::SurfaceModel::smooth;
};

// The choice of session: the latest, a name, or every set pooled.
struct SessionChoice {
  enum class Kind { latest, named, all };
  Kind kind = Kind::latest;
  std::string name;
};

// A session asked for on the command line that the notebook does not hold;
// what() in English, and its parts for a message in another language: the
// name asked, the file, and the sessions it has (none when `before`, the
// session that none comes before, is given).
class UnknownSession : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  UnknownSession(const std::string& what, std::string asked_name, std::string source_file,
                 std::vector<std::string> session_names, bool nothing_before = false)
      : std::runtime_error(what),
        asked(std::move(asked_name)),
        source(std::move(source_file)),
        names(std::move(session_names)),
        none_before(nothing_before) {}
  std::string asked;
  std::string source;
  std::vector<std::string> names;
  bool none_before = false;  // --compare previous with no session before `asked`
};

// The session asked for by --compare that the notebook does not hold.
class UnknownComparison : public UnknownSession {
 public:
  using UnknownSession::UnknownSession;
  explicit UnknownComparison(const UnknownSession& from) : UnknownSession(from) {}
};

// The sessions a history reduces unless asked for all: a journal of one set
// a night for years would take far longer to reduce night by night than to
// read, and print a table no one reads.
inline constexpr std::size_t kHistorySessions = 100;

// Picks the session and reduces it, with the history of the latest
// `history_sessions` sessions (the earlier ones counted), the glass to
// remove and the astigmatism; with `compare_with` (a session's name, or
// "previous" for the one before the session reported), the change from that
// session. Throws UnknownSession, or UnknownComparison for `compare_with`.
Report make_report(std::string source, notebook::Notebook notebook, const SessionChoice& choice,
                   const analysis::Options& options, const std::string& compare_with = "",
                   std::size_t history_sessions = kHistorySessions);

}  // namespace foucault::report

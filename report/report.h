// What every output of foucault-report is written from: the notebook, the
// session chosen, the options in force, its analysis and the history.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "notebook/notebook.h"

namespace foucault::report {

struct Report {
  std::string source;           // the file the sets were read from
  notebook::Notebook notebook;  // its mirror with the wavelength in force
  analysis::Session session;    // the session reduced
  analysis::Options options;
  analysis::Analysis analysis;
  std::vector<analysis::HistoryEntry> history;  // every session, oldest first
};

// The choice of session: the latest, a name, or every set pooled.
struct SessionChoice {
  enum class Kind { latest, named, all };
  Kind kind = Kind::latest;
  std::string name;
};

// A session asked for on the command line that the notebook does not hold.
class UnknownSession : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Picks the session and reduces it, with the history of every session.
// Throws UnknownSession.
Report make_report(std::string source, notebook::Notebook notebook, const SessionChoice& choice,
                   const analysis::Options& options);

}  // namespace foucault::report

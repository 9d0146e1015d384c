// Choosing the session of a notebook and reducing it.
#include "report/report.h"

#include <algorithm>

namespace foucault::report {

namespace {

analysis::Session pick(const notebook::Notebook& notebook, const SessionChoice& choice,
                       const std::string& source) {
  const std::vector<analysis::Session>& sessions = notebook.sessions;
  if (sessions.empty()) throw UnknownSession(source + " holds no set of readings");
  switch (choice.kind) {
    case SessionChoice::Kind::latest:
      return sessions.back();
    case SessionChoice::Kind::all: {
      analysis::Session pooled{"all", sessions.front().date, {}};
      for (const analysis::Session& session : sessions) {
        pooled.sets.insert(pooled.sets.end(), session.sets.begin(), session.sets.end());
      }
      return pooled;
    }
    case SessionChoice::Kind::named:
      break;
  }
  auto found = std::find_if(sessions.begin(), sessions.end(),
                            [&](const analysis::Session& s) { return s.name == choice.name; });
  if (found != sessions.end()) return *found;
  std::string names;
  for (const analysis::Session& session : sessions) {
    names += (names.empty() ? "\"" : ", \"") + session.name + "\"";
  }
  throw UnknownSession("no session \"" + choice.name + "\" in " + source + " (it has " + names +
                       ", or all)");
}

}  // namespace

Report make_report(std::string source, notebook::Notebook notebook, const SessionChoice& choice,
                   const analysis::Options& options) {
  Report report;
  report.session = pick(notebook, choice, source);
  report.options = options;
  report.analysis = analysis::analyse(notebook.mirror, report.session.sets, options);
  report.history = analysis::history(notebook.mirror, notebook.sessions, options);
  report.source = std::move(source);
  report.notebook = std::move(notebook);
  return report;
}

}  // namespace foucault::report

// Choosing the session of a notebook and reducing it.
#include "report/report.h"

#include <algorithm>
#include <span>

#include "parallel/pool.h"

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

// The earlier session of a comparison: a name, or the one before `reported`.
analysis::Session earlier_session(const notebook::Notebook& notebook,
                                  const analysis::Session& reported, const std::string& asked,
                                  const std::string& source) {
  const std::vector<analysis::Session>& sessions = notebook.sessions;
  if (asked == "previous") {
    auto at = std::find_if(sessions.begin(), sessions.end(),
                           [&](const analysis::Session& s) { return s.name == reported.name; });
    if (at == sessions.end() || at == sessions.begin() || reported.name == "all") {
      throw UnknownComparison("no session in " + source + " comes before \"" + reported.name +
                              "\"");
    }
    return *(at - 1);
  }
  try {
    return pick(notebook, {SessionChoice::Kind::named, asked}, source);
  } catch (const UnknownSession& error) {
    throw UnknownComparison(std::string(error.what()) + "; or previous");
  }
}

}  // namespace

Report make_report(std::string source, notebook::Notebook notebook, const SessionChoice& choice,
                   const analysis::Options& options, const std::string& compare_with,
                   std::size_t history_sessions) {
  Report report;
  report.session = pick(notebook, choice, source);
  report.options = options;
  const std::span<const analysis::Session> sessions = notebook.sessions;
  report.history_earlier = sessions.size() - std::min(sessions.size(), history_sessions);
  // The session and the history are reduced at once.
  parallel::run_together(
      [&] { report.analysis = analysis::analyse(notebook.mirror, report.session.sets, options); },
      [&] {
        report.history =
            analysis::history(notebook.mirror, sessions.subspan(report.history_earlier), options);
      });
  const analysis::Surface surface =
      analysis::make_surface(notebook.mirror, report.analysis, options.surface);
  report.glass_to_remove = analysis::glass_to_remove(notebook.mirror, report.analysis, surface);
  report.astigmatism = analysis::astigmatism(notebook.mirror, report.session.sets);
  if (!compare_with.empty()) {
    const analysis::Session then = earlier_session(notebook, report.session, compare_with, source);
    analysis::Options alike = options;
    alike.monte_carlo_draws = 0;
    const analysis::Analysis then_analysis = analysis::analyse(notebook.mirror, then.sets, alike);
    report.comparison =
        analysis::compare(notebook.mirror, report.analysis, surface, then.name, then_analysis,
                          analysis::make_surface(notebook.mirror, then_analysis, options.surface));
  }
  report.source = std::move(source);
  report.notebook = std::move(notebook);
  return report;
}

}  // namespace foucault::report

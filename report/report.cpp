// Choosing the session of a notebook and reducing it.
#include "report/report.h"

#include <algorithm>
#include <cmath>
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
  std::vector<std::string> listed;
  for (const analysis::Session& session : sessions) {
    names += (names.empty() ? "\"" : ", \"") + session.name + "\"";
    listed.push_back(session.name);
  }
  throw UnknownSession(
      "no session \"" + choice.name + "\" in " + source + " (it has " + names + ", or all)",
      choice.name, source, std::move(listed));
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
      throw UnknownComparison(
          UnknownSession("no session in " + source + " comes before \"" + reported.name + "\"",
                         reported.name, source, {}, true));
    }
    return *(at - 1);
  }
  try {
    return pick(notebook, {SessionChoice::Kind::named, asked}, source);
  } catch (const UnknownSession& error) {
    throw UnknownComparison(UnknownSession(std::string(error.what()) + "; or previous", error.asked,
                                           error.source, error.names));
  }
}

// The smallest diameter the program takes, in millimetres: a millimetre
// notebook's diameter under it was most likely written in inches.
constexpr double kSmallestDiameterMm = 50;
// Readings written in the other unit are off by 25.4 either way. They are
// taken as such when the conic they show is far from the mirror's (by more
// than half of it) and, scaled by the unit, near it (within a quarter) on a
// mirror one could have (a wavefront RMS of at most 0.25 waves). A conic
// under 0.1 shapes the readings too little to tell: a sphere's readings fit
// a sphere at any scale.
constexpr double kOtherUnitMinConic = 0.1;
constexpr double kOtherUnitFarShare = 0.5;
constexpr double kOtherUnitNearShare = 0.25;
constexpr double kOtherUnitRmsWaves = 0.25;

// The warnings of lengths written in the other unit than the notebook's.
void unit_warnings(const notebook::Notebook& notebook, const analysis::Session& session,
                   const analysis::Options& options, analysis::Analysis& analysis) {
  const bool in_mm = notebook.units == notebook::Units::mm;
  if (in_mm && notebook.mirror.diameter_mm < kSmallestDiameterMm) {
    analysis.warnings.push_back(
        {analysis::WarningCode::diameter_in_inches, notebook.mirror.diameter_mm, {}});
  }
  const double b = notebook.mirror.conic;
  const double fit = analysis.best_fit_conic;
  if (std::abs(b) < kOtherUnitMinConic || !std::isfinite(fit) ||
      std::abs(fit - b) <= kOtherUnitFarShare * std::abs(b)) {
    return;
  }
  const double factor = in_mm ? notebook::kMmPerInch : 1 / notebook::kMmPerInch;
  std::vector<analysis::ReadingSet> scaled = session.sets;
  for (analysis::ReadingSet& set : scaled) {
    for (double& reading : set.readings_mm) reading *= factor;
    for (double& sd : set.readings_sd_mm) sd *= factor;
  }
  analysis::Options alike = options;
  alike.monte_carlo_draws = 0;
  const analysis::Analysis other = analysis::analyse(notebook.mirror, scaled, alike);
  if (std::abs(other.best_fit_conic - b) <= kOtherUnitNearShare * std::abs(b) &&
      other.wavefront.rms_waves <= kOtherUnitRmsWaves) {
    analysis.warnings.push_back(
        {in_mm ? analysis::WarningCode::readings_in_inches : analysis::WarningCode::readings_in_mm,
         factor,
         {}});
  }
}

// A flagged reading whose decimal point slipped (6.3 for 0.63): scaled by a
// power of ten it lands within 15 % of the median of the zone's other
// readings, three times nearer than as typed.
constexpr double kSlipShare = 0.15;

void typing_slip_warnings(const notebook::Notebook& notebook, const analysis::Session& session,
                          analysis::Analysis& analysis) {
  const double unit = notebook.units == notebook::Units::in ? notebook::kMmPerInch : 1;
  for (std::size_t i = 0; i < analysis.zones.size(); ++i) {
    for (int flagged : analysis.zones[i].outliers) {
      const std::size_t s = static_cast<std::size_t>(flagged - 1);
      if (s >= session.sets.size() || i >= session.sets[s].readings_mm.size()) continue;
      std::vector<double> others;
      for (std::size_t t = 0; t < session.sets.size(); ++t) {
        if (t != s && i < session.sets[t].readings_mm.size()) {
          others.push_back(session.sets[t].readings_mm[i]);
        }
      }
      if (others.empty()) continue;
      std::sort(others.begin(), others.end());
      const std::size_t n = others.size();
      const double median = n % 2 ? others[n / 2] : (others[n / 2 - 1] + others[n / 2]) / 2;
      const double typed = session.sets[s].readings_mm[i];
      for (double power : {10.0, 100.0, 0.1, 0.01}) {
        const double meant = typed / power;
        const double off = std::abs(meant - median);
        if (median != 0 && off <= kSlipShare * std::abs(median) &&
            3 * off < std::abs(typed - median)) {
          analysis::Warning slip{analysis::WarningCode::typing_slip, typed / unit, {}};
          slip.zones = {static_cast<int>(i + 1)};
          slip.second_value = meant / unit;
          slip.set = flagged;
          analysis.warnings.push_back(slip);
          break;
        }
      }
    }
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
  unit_warnings(notebook, report.session, options, report.analysis);
  typing_slip_warnings(notebook, report.session, report.analysis);
  const analysis::Surface surface =
      analysis::make_surface(notebook.mirror, report.analysis, options.surface);
  report.glass_to_remove = analysis::glass_to_remove(notebook.mirror, report.analysis, surface);
  report.astigmatism = analysis::astigmatism(notebook.mirror, report.session.sets);
  report.margins = analysis::margins(notebook.mirror, report.analysis, options);
  report.zernike = analysis::zernike_terms(notebook.mirror, surface, report.analysis.correction_mm);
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

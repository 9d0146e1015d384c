// The session's figures in the window's title.
#include "shell/session_title.h"

#include <cstdio>
#include <exception>

#include "analysis/analysis.h"
#include "notebook/journal.h"

namespace foucault {

// Makes the window's title from the newest session of a journal: journal_session_title reads the
// file and passes its notebook to session_title, and both fall back on the bare program name.
std::string session_title(const notebook::Notebook& book) {
  if (book.sessions.empty() || book.sessions.back().sets.empty()) return kProgramTitle;
  const analysis::Session& session = book.sessions.back();
  analysis::Options options;
  // The title shows only RMS and Strehl, so the random draws and the node band are switched off.
  options.monte_carlo_draws = 0;
  options.node_band = false;
  const analysis::Analysis figures = analysis::analyse(book.mirror, session.sets, options);
  char text[160];
  const std::size_t sets = session.sets.size();
  std::snprintf(text, sizeof text, "%s \u2014 wavefront RMS %.3f \u03bb, Strehl %.2f, %zu set%s",
                kProgramTitle, figures.wavefront.rms_waves, figures.wavefront.strehl, sets,
                sets == 1 ? "" : "s");
  return text;
}

std::string journal_session_title(const std::string& journal_path) {
  try {
    return session_title(notebook::read_journal(journal_path).notebook);
  } catch (const std::exception&) {
    // An unreadable journal costs the figures, never the dialogue.
    return kProgramTitle;
  }
}

}  // namespace foucault

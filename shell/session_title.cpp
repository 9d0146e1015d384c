// The session's figures in the window's title.
#include "shell/session_title.h"

#include <cstdio>
#include <exception>

#include "analysis/analysis.h"
#include "notebook/journal.h"

namespace foucault {

// Builds the title from the last session of a notebook, while journal_session_title supplies that
// notebook from a file and falls back to the bare title if reading or analysis throws. The Monte
// Carlo draws and the node band are switched off, as only the wavefront's RMS and Strehl ratio are
// printed.
std::string session_title(const notebook::Notebook& book, TitleLanguage language) {
  if (book.sessions.empty() || book.sessions.back().sets.empty()) return kProgramTitle;
  const analysis::Session& session = book.sessions.back();
  analysis::Options options;
  options.monte_carlo_draws = 0;
  options.node_band = false;
  const analysis::Analysis figures = analysis::analyse(book.mirror, session.sets, options);
  char text[160];
  const std::size_t sets = session.sets.size();
  const bool fr = language == TitleLanguage::fr;
  std::snprintf(text, sizeof text,
                fr ? "%s \u2014 RMS de l'onde %.3f \u03bb, Strehl %.2f, %zu s\u00e9rie%s"
                   : "%s \u2014 wavefront RMS %.3f \u03bb, Strehl %.2f, %zu set%s",
                kProgramTitle, figures.wavefront.rms_waves, figures.wavefront.strehl, sets,
                sets == 1 ? "" : "s");
  return text;
}

TitleLanguage title_language_from_locale(const char* lc_all, const char* lc_messages,
                                         const char* lang) {
  for (const char* value : {lc_all, lc_messages, lang}) {
    // Moves on only past unset or empty values: LC_ALL=C with LANG=fr_FR gives English.
    if (value == nullptr || value[0] == '\0') continue;
    // The character after "fr" must end the language code, so "fr_CA.UTF-8" is French but "frp" is
    // not. The tests stop at the terminating NUL of a shorter value.
    const bool fr = value[0] == 'f' && value[1] == 'r' &&
                    (value[2] == '\0' || value[2] == '_' || value[2] == '.' || value[2] == '@' ||
                     value[2] == '-');
    return fr ? TitleLanguage::fr : TitleLanguage::en;
  }
  return TitleLanguage::en;
}

std::string journal_session_title(const std::string& journal_path, TitleLanguage language) {
  try {
    return session_title(notebook::read_journal(journal_path).notebook, language);
  } catch (const std::exception&) {
    // An unreadable journal costs the figures, never the dialogue.
    return kProgramTitle;
  }
}

}  // namespace foucault

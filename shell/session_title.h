// The window's title after a reduction: the figures mirror makers quote today
// for the session at the tester, from the journal the window keeps, so that
// they show at the tester without a look at the companion's report.
#pragma once

#include <string>

#include "notebook/notebook.h"

namespace foucault {

// The window's title as it opens, and the start of every title after it.
inline constexpr char kProgramTitle[] = "Foucault";

// "Foucault — wavefront RMS 0.019 λ, Strehl 0.98, 3 sets": the latest
// session of the notebook's mirror reduced as foucault-report reduces it by
// default (mean of the sets, least-RMS reference), without the confidence.
// The bare title when there is no set.
// In French ("Foucault — RMS de l'onde 0.019 λ, Strehl 0.98, 3 séries")
// under a French locale, as foucault-report speaks.
enum class TitleLanguage { en, fr };
std::string session_title(const notebook::Notebook& book,
                          TitleLanguage language = TitleLanguage::en);

// The language of the locale: the first of LC_ALL, LC_MESSAGES and LANG that
// is set and not empty decides, French when it starts with "fr".
TitleLanguage title_language_from_locale(const char* lc_all, const char* lc_messages,
                                         const char* lang);

// The same for the journal's mirror of its latest line; the bare title when
// the journal cannot be read or holds no set.
std::string journal_session_title(const std::string& journal_path,
                                  TitleLanguage language = TitleLanguage::en);

}  // namespace foucault

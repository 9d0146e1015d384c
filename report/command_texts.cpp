// The command line's words in English and French. In French the spaces
// before a colon or a question mark are no-break spaces (U+00A0).
#include "report/command_texts.h"

#include <fmt/format.h>

namespace foucault::report {

namespace {

// Slots are filled by position, so their number and order must match the call that formats them.
// no_session takes the session asked for, the source and the names, while none_before takes the
// source first. no_session also leaves its parenthesis open: or_all or or_previous must follow to
// close it.
constexpr CommandTexts kEnglish{
    .first_run =
        "no journal yet.\n"
        "foucault, the window program, keeps there every set of readings typed in it.\n"
        "Type a set in foucault first, or give a notebook: foucault-report NOTEBOOK.toml",
    .first_run_example = "(an example: {}).",
    .unknown_option = "unknown option {}",
    .did_you_mean = " (did you mean {}?)",
    .unexpected_argument = "unexpected argument {}",
    .run_help = "Run with --help for more information.",
    .mask_needs_file = "--svg, --pdf: name the file to write, SVG or PDF or both",
    .sheet_needs_file = "--html, --pdf: name the file to write, HTML or PDF or both",
    .no_session = "no session \"{}\" in {} (it has {}",
    .or_all = ", or all)",
    .or_previous = ", or all); or previous",
    .none_before = "no session in {} comes before \"{}\"",
    .list_title = "Mirrors of the journal {} (--mirror N reports one):",
    .list_d = "D mm",
    .list_f = "F mm",
    .list_zones = "zones",
    .list_sets = "sets",
    .list_latest = "latest set",
    .list_default = "(the default: the latest line's)",
    .export_comment =
        "# A mirror notebook: the mirror, then its sets of knife readings. Name the\n"
        "# mirror, and write under each set what was done to the mirror before it.\n",
    .export_done = "{}: the mirror {} and its {} in {}, from {}",
    .set_one = "{} set",
    .sets_many = "{} sets",
    .session_one = "{} session",
    .sessions_many = "{} sessions",
};

// Callers pass the same arguments whatever the language, so an entry here must keep the slots of
// its English counterpart in the same order. The quotation marks around a session are part of the
// template, with no-break spaces inside them.
constexpr CommandTexts kFrench{
    .first_run =
        "pas encore de journal.\n"
        "foucault, le programme en fenêtre, y garde chaque série de lectures qu'on y tape.\n"
        "Tapez d'abord une série dans foucault, ou donnez un carnet\u00a0: foucault-report "
        "CARNET.toml",
    .first_run_example = "(un exemple\u00a0: {}).",
    .unknown_option = "option inconnue {}",
    .did_you_mean = " (vouliez-vous dire {}\u00a0?)",
    .unexpected_argument = "argument inattendu {}",
    .run_help = "Lancez avec --help pour en savoir plus.",
    .mask_needs_file = "--svg, --pdf\u00a0: nommez le fichier à écrire, SVG ou PDF ou les deux",
    .sheet_needs_file = "--html, --pdf\u00a0: nommez le fichier à écrire, HTML ou PDF ou les deux",
    .no_session = "pas de séance «\u00a0{}\u00a0» dans {} (il a {}",
    .or_all = ", ou all)",
    .or_previous = ", ou all)\u00a0; ou previous",
    .none_before = "aucune séance de {} ne vient avant «\u00a0{}\u00a0»",
    .list_title = "Miroirs du journal {} (--mirror N en fait le rapport)\u00a0:",
    .list_d = "D mm",
    .list_f = "F mm",
    .list_zones = "zones",
    .list_sets = "séries",
    .list_latest = "dernière série",
    .list_default = "(par défaut\u00a0: celui de la dernière ligne)",
    .export_comment =
        "# Un carnet de miroir\u00a0: le miroir, puis ses séries de lectures au couteau.\n"
        "# Nommez le miroir, et notez sous chaque série ce qui a été fait au miroir avant.\n",
    .export_done = "{}\u00a0: le miroir {} et ses {} en {}, de {}",
    .set_one = "{} série",
    .sets_many = "{} séries",
    .session_one = "{} séance",
    .sessions_many = "{} séances",
};

}  // namespace

// Returns a reference to a constant that lives for the whole run, so callers may keep it. A
// language other than fr gets English.
const CommandTexts& command_texts(Language language) {
  return language == Language::fr ? kFrench : kEnglish;
}

// Tests the cases from the narrowest to the general: nothing asked for, nothing earlier to compare
// with, and last an unknown name, answered with the names that would work.
std::string unknown_session_message(const UnknownSession& error, bool comparison,
                                    Language language) {
  const CommandTexts& t = command_texts(language);
  // A notebook with no set at all has no name to quote.
  if (error.asked.empty()) return error.what();
  // The template is chosen at run time, so fmt cannot check it while compiling; a slot without an
  // argument would throw here.
  if (error.none_before) return fmt::format(fmt::runtime(t.none_before), error.source, error.asked);
  const bool fr = language == Language::fr;
  std::string names;
  for (const std::string& name : error.names) {
    // The comma goes in front of a name once the list has begun, so none trails at the end.
    names += (names.empty() ? "" : ", ") + (fr ? "«\u00a0" + name + "\u00a0»" : "\"" + name + "\"");
  }
  // With C asked of m.toml, which holds A and B, this gives: no session "C" in m.toml (it has "A",
  // "B", or all). A comparison ends with "; or previous" as well.
  return fmt::format(fmt::runtime(t.no_session), error.asked, error.source, names) +
         std::string(comparison ? t.or_previous : t.or_all);
}

}  // namespace foucault::report

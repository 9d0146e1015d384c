// The workbench's words in English and in French.
#include "report/serve/workbench_texts.h"

namespace foucault::report {

namespace {

// Keeps one constant table of words per language and hands out the one asked for. The entries fill
// WorkbenchTexts by position, and since its members share one type the compiler cannot notice two
// that are swapped, while a missing last entry would just be left empty. Both tables must
// therefore follow the struct's order. "Session" stands twice, first for the view's control and
// later for the new set's field. The braces mark where a value goes: for zone 3 the script turns
// "Zone {}" into "Zone 3".
constexpr WorkbenchTexts kEnglish{
    "Workbench",
    "What the report shows",
    "Session",
    "the latest",
    "every set",
    "Average",
    "Reference",
    "Surface",
    "Wavelength (nm)",
    "Virtual tester",
    "Foucault",
    "Ronchi",
    "Knife",
    "Grating",
    "Slit width",
    "Knife on the",
    "right",
    "left",
    "Lines",
    "per inch",
    "per mm",
    "Measured",
    "Target",
    "null of zone {}",
    "New set",
    "Zone {}",
    "Date",
    "empty: now",
    "Session",
    "empty: the day's",
    "Angle (°)",
    "Re-zeroed",
    "Add the set",
    "The set is added to the notebook.",
    "Sending…",
    "The journal no longer reads: a set can be added once it does.",
    "The notebook no longer reads; the figures below are those of its last version that did:",
    "The server cannot be reached: the page no longer follows the notebook. Nothing typed is "
    "lost: the set stays in the form until it can be sent.",
    "The set is not added.",
    "The workbench is at {}\n(only on this computer; Ctrl+C ends it)"};

// The order is that of kEnglish, entry for entry. "Couteau à" is completed by "droite" or
// "gauche", so the three have to read as one phrase. Adjacent literals form a single entry, and
// the space that ends the first keeps "n'est" and "perdu" apart.
constexpr WorkbenchTexts kFrench{
    "Établi",
    "Ce que montre le rapport",
    "Séance",
    "la dernière",
    "toutes les séries",
    "Moyenne",
    "Référence",
    "Surface",
    "Longueur d'onde (nm)",
    "Testeur virtuel",
    "Foucault",
    "Ronchi",
    "Couteau",
    "Réseau",
    "Largeur de la fente",
    "Couteau à",
    "droite",
    "gauche",
    "Traits",
    "par pouce",
    "par mm",
    "Mesuré",
    "Cible",
    "nul de la zone {}",
    "Nouvelle série",
    "Zone {}",
    "Date",
    "vide : maintenant",
    "Séance",
    "vide : celle du jour",
    "Angle (°)",
    "Remis à zéro",
    "Ajouter la série",
    "La série est ajoutée au carnet.",
    "Envoi…",
    "Le journal ne se lit plus : une série pourra être ajoutée quand il se lira.",
    "Le carnet ne se lit plus ; les chiffres ci-dessous sont ceux de sa dernière version lisible :",
    "Le serveur ne répond plus : la page ne suit plus le carnet. Rien de ce qui est tapé n'est "
    "perdu : la série reste dans le formulaire jusqu'à ce qu'elle puisse être envoyée.",
    "La série n'est pas ajoutée.",
    "L'établi est à l'adresse {}\n(sur cet ordinateur seulement ; Ctrl+C le ferme)"};

}  // namespace

// Any language other than fr gets the English table, so a language added later reads as English
// until it has a case here. The reference is to a constant that lives for the whole run.
const WorkbenchTexts& workbench_texts(Language language) {
  return language == Language::fr ? kFrench : kEnglish;
}

}  // namespace foucault::report

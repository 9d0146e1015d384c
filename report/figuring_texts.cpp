// The figuring guide's texts in English and French.
#include "report/figuring_texts.h"

namespace foucault::report {

namespace {

// The fields are set by name in the order of FiguringTexts, which designated initializers require;
// a field left out here would compile and come out as no text. The values go into the "{}" by
// position, so their number and order must match the call that fills them: glass_line takes the
// depth, the radius and the volume. The radius arrives with its unit, hence no unit after "r =
// {}", while nm and mm³ are written in the text.
constexpr FiguringTexts kEnglish{
    .heading = "Figuring",
    .glass_line = "Glass to remove: at most {} nm of surface, at r = {}; {} mm³ in all.",
    .glass_none = "Glass to remove: none, the surface lies on the reference.",
    .compare_heading = "What the polishing did, since session \u201c{}\u201d",
    .col_radius = "radius",
    .col_then = "then nm",
    .col_now = "now nm",
    .col_change = "change nm",
    .compare_line = "Change of wavefront RMS {} waves, of Strehl {}, of best-fit conic {}.",
    .astigmatism_heading = "Astigmatism, sets read on one zero a quarter turn apart",
    .astigmatism_pair = "Sets {} and {}, {}° apart: ΔR = {}, wavefront PV {} waves, RMS {} waves.",
    .astigmatism_mean =
        "Over {} pairs: ΔR = {} ± {}, wavefront PV {} ± {} waves, RMS {} ± {} waves.",
    .verdict_with_astigmatism = "With the astigmatism, the wavefront RMS is {} waves (Strehl {}).",
    .chart_glass = "Glass to remove, nm of surface",
    .chart_compare = "What the polishing did since session \u201c{}\u201d, nm of surface",
    .compare_note =
        "Heights are taken from each session's own {} reference: a change of focus between "
        "the sessions is not a change of glass.",
    .legend_then = "then",
    .legend_now = "now",
    .legend_change = "change",
    .chart_radius = "radius (mm)",
    .chart_nm = "nm",
    .mask_layout_notebook = "the notebook's radii",
    .mask_layout_staggered = "staggered, centred on the other screen's boundaries",
    .mask_heading_inches = "Zone mask, D {} in",
    .mask_cut_inches = "radii in inches; cut out the grey windows",
    .mask_scale_inches = "{} in: check the print",
    .mask_page = "Page {} of {}: row {}, column {}",
    .mask_join = "Lay the sheets over one another on the dashed lines, crosses on crosses.",
};

// One call fills whichever language was picked, so a French text needs the same number of "{}" in
// the same order of meaning as its English one, even where the grammar would prefer another.
// astigmatism_mean, for one, takes seven values in both: the number of pairs, then mean and spread
// for ΔR, PV and RMS.
constexpr FiguringTexts kFrench{
    .heading = "Retouche",
    .glass_line = "Verre à enlever : au plus {} nm de surface, à r = {} ; {} mm³ en tout.",
    .glass_none = "Verre à enlever : aucun, la surface est sur la référence.",
    .compare_heading = "Effet du polissage depuis la séance « {} »",
    .col_radius = "rayon",
    .col_then = "avant nm",
    .col_now = "après nm",
    .col_change = "écart nm",
    .compare_line = "Variation du RMS de l'onde {} ondes, du Strehl {}, de la conique ajustée {}.",
    .astigmatism_heading = "Astigmatisme, séries lues sur un même zéro à un quart de tour",
    .astigmatism_pair = "Séries {} et {}, à {}° : ΔR = {}, onde PV {} ondes, RMS {} ondes.",
    .astigmatism_mean = "Sur {} paires : ΔR = {} ± {}, onde PV {} ± {} ondes, RMS {} ± {} ondes.",
    .verdict_with_astigmatism =
        "Avec l'astigmatisme, le RMS de l'onde est de {} ondes (Strehl {}).",
    .chart_glass = "Verre à enlever, nm de surface",
    .chart_compare = "Effet du polissage depuis la séance « {} », nm de surface",
    .compare_note =
        "Les hauteurs sont prises de la référence {} de chaque séance : un changement de "
        "foyer entre les séances n'est pas un changement de verre.",
    .legend_then = "avant",
    .legend_now = "après",
    .legend_change = "écart",
    .chart_radius = "rayon (mm)",
    .chart_nm = "nm",
    .mask_layout_notebook = "rayons du carnet",
    .mask_layout_staggered = "décalé, centré sur les limites de l'autre écran",
    .mask_heading_inches = "Masque de zones, D {} po",
    .mask_cut_inches = "rayons en pouces ; découper les fenêtres grises",
    .mask_scale_inches = "{} po : vérifier l'impression",
    .mask_page = "Page {} sur {} : rangée {}, colonne {}",
    .mask_join = "Superposer les feuilles sur les tirets, croix sur croix.",
};

}  // namespace

// Both tables are constants of static storage and their views point at string literals, so the
// reference and the views taken from it stay valid for the whole run; nothing is copied.
const FiguringTexts& figuring_texts(std::string_view lang) {
  // The match is exact: "FR" or "fr-CA" gets English, and an unknown tag is not reported as an
  // error.
  return lang == "fr" ? kFrench : kEnglish;
}

}  // namespace foucault::report

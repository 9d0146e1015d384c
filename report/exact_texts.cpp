// The tester's theory, margins and Zernike texts in English and French.
#include "report/exact_texts.h"

#include <fmt/format.h>

namespace foucault::report {

namespace {

// Slots are positional, and a measured length takes two of them, the number and then its unit.
// compare_line is the longest, with seven: inner and outer radius, unit, the difference in waves
// and in nm, this report's RMS and the other's. compare_agree and compare_differ share one layout,
// the combined uncertainty, this report's and the other's, so the same arguments fit whichever
// verdict is chosen. Changing a slot in one of them means changing the other and the call that
// fills them.
constexpr ExactTexts kEnglish{
    .theory_rays = "theory by exact rays: {}.",
    .source_moving = "the source moving with the knife",
    .source_fixed = "the source fixed {} {} from the vertex",
    .offset_across = "{} {} across the diameter read",
    .offset_beside = "{} {} beside the knife along the diameter read",
    .hole = "; the mirror's hole {} {}",
    .margins_heading = "Margins: the change of each figure for a change of each length",
    .margins_intro = "Each length typed moved by the step shown, the same readings reduced again.",
    .col_length = "length",
    .col_step = "step",
    .col_pv = "wf PV",
    .col_rms = "wf RMS",
    .col_strehl = "Strehl",
    .col_conic = "conic",
    .col_couder = "Couder",
    .col_ml = "M-L",
    .length_radius = "radius of curvature",
    .length_diameter = "diameter",
    .length_zone = "zone {} radius",
    .length_obstruction = "obstruction",
    .length_offset = "source offset",
    .largest =
        "The length that matters most: the {} ({} {} changes the wavefront RMS by {} waves).",
    .structural_heading = "Structural spread: the same readings under each model and rule",
    .col_model = "surface",
    .col_rule = "effective radii",
    .model_steps = "steps",
    .model_smooth = "smooth",
    .rule_mean = "mean",
    .rule_rms = "RMS",
    .rule_carlin = "Carlin",
    .rule_listed = "as listed",
    .chosen_mark = "*",
    .spread_line =
        "The wavefront RMS spreads over {} waves across the models (* the report's), "
        "the Monte Carlo's 5 % … 95 % band over {} waves.",
    .spread_no_band =
        "The wavefront RMS spreads over {} waves across the models (* the report's); "
        "no Monte Carlo to hold it against.",
    .model_dominates =
        "Warning: the figures depend on the model more than on the readings: add zones.",
    .zernike_heading = "Zernike terms of the wavefront, symmetric, over the aperture {} to {} {}",
    .zernike_conventions =
        "Wavefront, not surface, in waves of {} nm and in nm; {}; the unobstructed polynomials "
        "fitted by least squares over the aperture with the piston, which is left out, u = r / {} "
        "{}. Peak-normalised coefficients (Fringe, counted from Z0; from Z1 add one) and "
        "RMS-normalised ones (Noll).",
    .null_removed = "the error from the target conic (its null removed)",
    .null_kept = "the mirror's own at its centre of curvature (the conic's null kept)",
    .col_term = "term",
    .col_fringe = "Fringe",
    .col_noll = "Noll",
    .col_peak_waves = "peak waves",
    .col_peak_nm = "peak nm",
    .col_rms_waves = "RMS waves",
    .col_rms_nm = "RMS nm",
    .term_defocus = "defocus",
    .term_primary = "primary spherical",
    .term_secondary = "secondary spherical",
    .term_tertiary = "tertiary spherical",
    .term_quaternary = "quaternary spherical",
    .residual = "What the terms leave: {} waves RMS.",
    .compare_heading = "Comparison with {}",
    .compare_line =
        "Over {} to {} {}, the symmetric wavefronts of orders 4 to 10 (piston and "
        "defocus set aside, each test having its own focus) differ by {} waves RMS "
        "({} nm); this report's is {} waves RMS, the other's {}.",
    .compare_set_aside = "Terms set aside, not symmetric or beyond the 10th order: {}.",
    .compare_agree =
        "Within the two tests' combined uncertainty, {} waves (this report's noise "
        "floor {}, the other test's {}): they agree.",
    .compare_differ =
        "Beyond the two tests' combined uncertainty, {} waves (this report's noise "
        "floor {}, the other test's {}): they do not agree.",
    .compare_not_judged =
        "Agreement not judged: this report has no confidence figures (two sets "
        "or more, or --reading-sd).",
};

// The slots must match the English table's in number and order, since the choice of language
// changes only the template and not the arguments. A sentence may be reworded around them, but two
// values cannot trade places unless the slots are given explicit indices. Accented letters take
// more than one byte in UTF-8: "diamètre" has 8 letters and a size() of 9, so a column padded by
// size() would come out one place short. The designators must stay in the order in which
// ExactTexts declares its members, as C++ requires.
constexpr ExactTexts kFrench{
    .theory_rays = "théorie par les rayons exacts : {}.",
    .source_moving = "la source mobile avec le couteau",
    .source_fixed = "la source fixe à {} {} du sommet",
    .offset_across = "à {} {} en travers du diamètre lu",
    .offset_beside = "à {} {} à côté du couteau, le long du diamètre lu",
    .hole = " ; le trou du miroir {} {}",
    .margins_heading =
        "Marges : la variation de chaque chiffre pour une variation de chaque longueur",
    .margins_intro =
        "Chaque longueur saisie déplacée du pas indiqué, les mêmes lectures réduites "
        "à nouveau.",
    .col_length = "longueur",
    .col_step = "pas",
    .col_pv = "OC PV",
    .col_rms = "OC RMS",
    .col_strehl = "Strehl",
    .col_conic = "conique",
    .col_couder = "Couder",
    .col_ml = "M-L",
    .length_radius = "rayon de courbure",
    .length_diameter = "diamètre",
    .length_zone = "rayon de la zone {}",
    .length_obstruction = "obstruction",
    .length_offset = "décalage de la source",
    .largest =
        "La longueur qui compte le plus : le {} ({} {} change le RMS de l'onde de {} "
        "onde).",
    .structural_heading =
        "Dispersion structurelle : les mêmes lectures sous chaque modèle et règle",
    .col_model = "surface",
    .col_rule = "rayons effectifs",
    .model_steps = "paliers",
    .model_smooth = "lisse",
    .rule_mean = "moyens",
    .rule_rms = "RMS",
    .rule_carlin = "Carlin",
    .rule_listed = "donnés",
    .chosen_mark = "*",
    .spread_line =
        "Le RMS de l'onde s'étend sur {} onde d'un modèle à l'autre (* celui du "
        "rapport), la bande 5 % … 95 % du Monte-Carlo sur {} onde.",
    .spread_no_band =
        "Le RMS de l'onde s'étend sur {} onde d'un modèle à l'autre (* celui du "
        "rapport) ; pas de Monte-Carlo auquel le comparer.",
    .model_dominates =
        "Attention : les chiffres dépendent du modèle plus que des lectures : "
        "ajoutez des zones.",
    .zernike_heading = "Termes de Zernike de l'onde, symétriques, sur l'ouverture de {} à {} {}",
    .zernike_conventions =
        "Onde, non surface, en ondes de {} nm et en nm ; {} ; les polynômes sans obstruction "
        "ajustés par moindres carrés sur l'ouverture avec le piston, laissé de côté, u = r / {} "
        "{}. Coefficients normés au pic (Fringe, comptés depuis Z0 ; depuis Z1, ajoutez un) et "
        "normés au RMS (Noll).",
    .null_removed = "l'écart à la conique visée (son null retiré)",
    .null_kept = "celle du miroir à son centre de courbure (le null de la conique gardé)",
    .col_term = "terme",
    .col_fringe = "Fringe",
    .col_noll = "Noll",
    .col_peak_waves = "pic ondes",
    .col_peak_nm = "pic nm",
    .col_rms_waves = "RMS ondes",
    .col_rms_nm = "RMS nm",
    .term_defocus = "défocalisation",
    .term_primary = "sphérique primaire",
    .term_secondary = "sphérique secondaire",
    .term_tertiary = "sphérique tertiaire",
    .term_quaternary = "sphérique quaternaire",
    .residual = "Ce que les termes laissent : {} onde RMS.",
    .compare_heading = "Comparaison avec {}",
    .compare_line =
        "De {} à {} {}, les ondes symétriques des ordres 4 à 10 (piston et "
        "défocalisation mis de côté, chaque test ayant son foyer) diffèrent de {} onde "
        "RMS ({} nm) ; celle du rapport fait {} onde RMS, l'autre {}.",
    .compare_set_aside = "Termes mis de côté, non symétriques ou au-delà du 10e ordre : {}.",
    .compare_agree =
        "Dans l'incertitude combinée des deux tests, {} onde (plancher de bruit du "
        "rapport {}, de l'autre test {}) : ils s'accordent.",
    .compare_differ =
        "Au-delà de l'incertitude combinée des deux tests, {} onde (plancher de "
        "bruit du rapport {}, de l'autre test {}) : ils ne s'accordent pas.",
    .compare_not_judged =
        "Accord non jugé : le rapport n'a pas de chiffres de confiance (deux "
        "séries ou plus, ou --reading-sd).",
};

}  // namespace

// The tag is compared exactly and case counts: "fr" gives French, while "FR", "fr_FR" and an empty
// tag give English. The table returned is a constant with static lifetime, so the reference and
// the views in it stay valid for the whole run.
const ExactTexts& exact_texts(std::string_view lang) { return lang == "fr" ? kFrench : kEnglish; }

// Returns an owned string, unlike the two functions below, because the name of a zone has to be
// built with its number and no table entry holds the finished text. The other lengths are copied
// from the table to fit the same return type.
std::string margin_length_name(const ExactTexts& t, const analysis::Margin& m) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point here
  // when a new length is added.
  switch (m.length) {
    case analysis::MarginLength::radius_of_curvature:
      return std::string(t.length_radius);
    case analysis::MarginLength::diameter:
      return std::string(t.length_diameter);
    case analysis::MarginLength::zone_radius:
      // This is the one length name with a slot, and the one case that reads m.zone: zone 3
      // becomes "zone 3 radius" in English and "rayon de la zone 3" in French. The number is
      // printed as it is stored, with no offset added.
      return fmt::format(fmt::runtime(t.length_zone), m.zone);
    case analysis::MarginLength::obstruction:
      return std::string(t.length_obstruction);
    case analysis::MarginLength::source_offset:
      return std::string(t.length_offset);
  }
  // Reached only by a value outside the cases above; the caller then gets an empty name and no
  // exception.
  return "";
}

// Returns a view of the table's own text, so nothing is copied, and the view stays valid as long
// as the characters the table points to. With the tables of exact_texts that is the whole run.
std::string_view rule_name(const ExactTexts& t, analysis::EffectiveRadius rule) {
  switch (rule) {
    case analysis::EffectiveRadius::mean:
      return t.rule_mean;
    case analysis::EffectiveRadius::rms:
      return t.rule_rms;
    case analysis::EffectiveRadius::carlin:
      return t.rule_carlin;
    case analysis::EffectiveRadius::listed:
      return t.rule_listed;
  }
  // A value that matches no rule gives an empty label, as in margin_length_name.
  return "";
}

// Symmetric Zernike terms have even orders, so the names step by two: order 4 is the primary
// spherical term, 6 the secondary, 8 the tertiary. Order 0, the piston, has no name here and must
// not be passed.
std::string_view term_name(const ExactTexts& t, int order) {
  switch (order) {
    case 2:
      return t.term_defocus;
    case 4:
      return t.term_primary;
    case 6:
      return t.term_secondary;
    case 8:
      return t.term_tertiary;
    // Order 10 arrives here, but so would an odd order or one above 10, and it would be given the
    // same name. Callers have to keep to the even orders from 2 to 10; a fit extended to order 12
    // needs its own case and its own text in both tables.
    default:
      return t.term_quaternary;
  }
}

}  // namespace foucault::report

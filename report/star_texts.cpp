// The star test's texts in English and French. In French the spaces before
// a colon or a semicolon are no-break spaces (U+00A0), as French sets them.
#include "report/star_texts.h"

namespace foucault::report {

namespace {

// Keeps every word of the star test in two constant tables with the same fields, one per language,
// and hands them out by reference. A caller gets its table from star_texts and then passes that
// same table to surface_name, so the name of the surface comes out in the language of the sentence
// around it. The formats are filled elsewhere, by position alone: a "{}" added, dropped or moved
// in one table has to be matched in the other and in the code that supplies the values. Designated
// initialisers must follow the order in which StarTexts declares its fields.
constexpr StarTexts kEnglish{
    .title = "Star test of {}\nSession {}, {} reference, {} surface.",
    .units_line =
        "At {} nm and f/{}, obstruction {} % of the diameter.\nRadii in λf/D = {} µm, "
        "frequencies in D/(λf) = {} cycles/mm.",
    .aperture_line = "Over the aperture {} to {} mm, as the report's figures (D = {} mm).",
    .images_scale = "The images at {} λf/D per pixel; the bar is {} λf/D.",
    .strehl_diffraction = "Strehl ratio by diffraction",
    .strehl_from_rms = "Strehl from the RMS alone",
    .formulas_out_of_range =
        "The wavefront RMS {} waves is beyond {} wave, where the formulas from "
        "the RMS no longer hold: the figure by diffraction is the one to trust.",
    .best_focus = "best focus",
    .mtf_half = "MTF at half the cutoff",
    .ee_ring = "light within 1.22 λf/D",
    .col_radius = "radius",
    .col_psf = "PSF",
    .col_perfect = "perfect",
    .col_ee = "energy",
    .col_frequency = "frequency",
    .col_mtf = "MTF",
    .surface_steps = "steps",
    .surface_smooth = "smooth",
    .section = "What the eyepiece shows",
    .section_note =
        "The star's image by diffraction from the measured wavefront, beside a perfect mirror "
        "with the same obstruction. Strehl {} at the focus of the reference, {} at the best "
        "focus ({} waves of defocus); contrast at half the cutoff {} against {}.",
    .psf_title = "Star image (point spread function)",
    .ee_title = "Encircled energy",
    .mtf_title = "Contrast of detail (modulation transfer function)",
    .radius_axis = "radius (λf/D)",
    .psf_axis = "intensity (perfect peak = 1)",
    .ee_axis = "fraction of the light",
    .frequency_axis = "spatial frequency (fraction of the cutoff D/(λf))",
    .mtf_axis = "contrast",
    .legend_mirror = "this mirror",
    .legend_perfect = "perfect mirror",
    .inside = "inside focus, {} waves",
    .outside = "outside focus, {} waves",
    .images_note =
        "The star test: the star a little inside and outside focus. A perfect mirror shows "
        "the same rings on both sides; a bright outer ring on one side and a soft edge on the "
        "other is spherical aberration.",
};

// Word order may differ from the English, but the order of the values may not. In section_note
// both languages take the Strehl at the reference focus, the Strehl at the best focus, the
// defocus, then the contrast of the mirror and of the perfect one. The surface names must also
// read well inside the title: "surface {}" becomes "surface en marches" here, where English has
// "steps surface". Accented letters take more than one byte in UTF-8, so a view's size() is not
// its width on screen.
constexpr StarTexts kFrench{
    .title = "Test sur étoile de {}\nSéance {}, référence {}, surface {}.",
    .units_line =
        "À {} nm et f/{}, obstruction {} % du diamètre.\nRayons en λf/D = {} µm, "
        "fréquences en D/(λf) = {} cycles/mm.",
    .aperture_line = "Sur l'ouverture de {} à {} mm, comme le rapport (D = {} mm).",
    .images_scale = "Les images à {} λf/D par pixel ; la barre fait {} λf/D.",
    .strehl_diffraction = "Strehl par la diffraction",
    .strehl_from_rms = "Strehl d'après le RMS seul",
    .formulas_out_of_range =
        "Le RMS de l'onde, {} onde, dépasse {} onde : les formules tirées du RMS "
        "ne valent plus, le chiffre par la diffraction est celui qui compte.",
    .best_focus = "meilleur foyer",
    .mtf_half = "FTM à la moitié de la coupure",
    .ee_ring = "lumière dans 1.22 λf/D",
    .col_radius = "rayon",
    .col_psf = "PSF",
    .col_perfect = "parfait",
    .col_ee = "énergie",
    .col_frequency = "fréquence",
    .col_mtf = "FTM",
    .surface_steps = "en marches",
    .surface_smooth = "lisse",
    .section = "Ce que montre l'oculaire",
    .section_note =
        "L'image d'une étoile par la diffraction, d'après l'onde mesurée, à côté d'un miroir "
        "parfait de même obstruction. Strehl {} au foyer de la référence, {} au meilleur "
        "foyer ({} onde de défocalisation) ; contraste à la moitié de la coupure {} contre {}.",
    .psf_title = "Image d'une étoile (réponse impulsionnelle)",
    .ee_title = "Énergie encerclée",
    .mtf_title = "Contraste des détails (fonction de transfert de modulation)",
    .radius_axis = "rayon (λf/D)",
    .psf_axis = "intensité (pic parfait = 1)",
    .ee_axis = "part de la lumière",
    .frequency_axis = "fréquence spatiale (part de la coupure D/(λf))",
    .mtf_axis = "contraste",
    .legend_mirror = "ce miroir",
    .legend_perfect = "miroir parfait",
    .inside = "en deçà du foyer, {} ondes",
    .outside = "au-delà du foyer, {} ondes",
    .images_note =
        "Le test sur étoile : l'étoile un peu en deçà et au-delà du foyer. Un miroir parfait "
        "montre les mêmes anneaux des deux côtés ; un anneau extérieur brillant d'un côté et "
        "un bord flou de l'autre, c'est de l'aberration sphérique.",
};

}  // namespace

// The tables are constants of static storage, so the reference and the views inside it stay valid
// for the whole run.
const StarTexts& star_texts(Language language) {
  // English is the fallback: a language added to the enumeration would get it until this choice is
  // extended.
  return language == Language::fr ? kFrench : kEnglish;
}

// Takes the table rather than a language, so it cannot mix the two: the French table and the
// smooth model give "lisse".
std::string_view surface_name(const StarTexts& texts, analysis::SurfaceModel model) {
  // A model other than smooth is named as steps.
  return model == analysis::SurfaceModel::smooth ? texts.surface_smooth : texts.surface_steps;
}

}  // namespace foucault::report

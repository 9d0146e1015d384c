// The words about the surface model and the tester's pictures, in each
// language: part of the pages' texts (report/page_texts.h), shared by the
// text report and the HTML page. A "{}" takes one value, in order.
#pragma once

#include <string_view>

namespace foucault::report {

struct TesterTexts {
  // The surface between the zones.
  std::string_view model_steps, model_smooth;  // how each model runs, for a sentence
  std::string_view surface_model;              // "Surface between the zones: {}."
  std::string_view other_model;                // "Under the other model of the surface ({}): ..."
  // The HTML section of the tester's pictures.
  std::string_view section_title, section_note;
  std::string_view measured, target;
  std::string_view foucault_caption;  // "Foucault, knife at zone {}'s null: {} (target {})"
  std::string_view ronchi_inside, ronchi_outside;  // "Ronchi, {} lines per inch, inside: ..."
  std::string_view image_alt;                      // "{}: {}"
};

inline constexpr TesterTexts kEnglishTesterTexts{
    .model_steps = "the slope constant over each zone (steps)",
    .model_smooth = "a monotone cubic of the slope through the zones (smooth)",
    .surface_model = "Surface between the zones: {}.",
    .other_model =
        "Under the other model of the surface ({}): wavefront PV {} waves, RMS {} waves, "
        "Strehl {}.",
    .section_title = "What the tester shows",
    .section_note =
        "The shadows the tester should show, drawn from the averaged readings (measured) and "
        "from the perfect mirror (target), knife covering the right, slit 0.05 mm. Compare them "
        "with what you see: if the shading of a zone is reversed, suspect the tester's kind "
        "(moving or fixed source) or the sense in which the micrometer counts.",
    .measured = "measured",
    .target = "target",
    .foucault_caption = "Foucault, knife at the null of zone {}: {} (target {})",
    .ronchi_inside = "Ronchi, {} lines per inch, inside: {} (target {})",
    .ronchi_outside = "Ronchi, {} lines per inch, outside: {} (target {})",
    .image_alt = "{}: {}",
};

inline constexpr TesterTexts kFrenchTesterTexts{
    .model_steps = "pente constante sur chaque zone (steps)",
    .model_smooth = "cubique monotone de la pente passant par les zones (smooth)",
    .surface_model = "Surface entre les zones : {}.",
    .other_model =
        "Sous l'autre modèle de la surface ({}) : PV de l'onde {} onde, RMS {} onde, "
        "Strehl {}.",
    .section_title = "Ce que montre le testeur",
    .section_note =
        "Les ombres que le testeur devrait montrer, tirées des lectures moyennes (mesuré) et du "
        "miroir parfait (cible), couteau couvrant la droite, fente de 0.05 mm. Comparez-les à ce "
        "que vous voyez : si l'ombre d'une zone est inversée, soupçonnez le genre de testeur "
        "(source mobile ou fixe) ou le sens dans lequel compte le micromètre.",
    .measured = "mesuré",
    .target = "cible",
    .foucault_caption = "Foucault, couteau à l'extinction de la zone {} : {} (cible {})",
    .ronchi_inside = "Ronchi, {} traits par pouce, en deçà : {} (cible {})",
    .ronchi_outside = "Ronchi, {} traits par pouce, au-delà : {} (cible {})",
    .image_alt = "{} : {}",
};

}  // namespace foucault::report

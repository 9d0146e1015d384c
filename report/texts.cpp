// The report's texts in English and French.
#include "report/texts.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace foucault::report {

namespace {

// The words of the HTML pages and of the mask.
constexpr PageTexts kEnglishPages{
    .lang = "en",
    .report_title = "Foucault test report",
    .untitled_mirror = "Mirror",
    .session_line = "Session {}, {}: {}, {} reference",
    .sets_one = "{} set",
    .sets_many = "{} sets",
    .average_mean = "mean of the sets",
    .average_median = "median of the sets",
    .average_trimmed = "trimmed mean of the sets",
    .reference_edge = "edge",
    .reference_rms = "least RMS",
    .reference_pv = "least PV",
    .mirror = "Mirror",
    .diameter = "Diameter",
    .radius_of_curvature = "Radius of curvature",
    .focal_length = "Focal length",
    .f_ratio = "Focal ratio",
    .conic = "Conic",
    .tester = "Tester",
    .obstruction = "Central obstruction",
    .zones = "Zones (outer radii)",
    .effective_radius = "Effective radius",
    .wavelength = "Wavelength",
    .sphere = "sphere",
    .paraboloid = "paraboloid",
    .ellipse_prolate = "prolate ellipsoid",
    .ellipse_oblate = "oblate ellipsoid",
    .hyperboloid = "hyperboloid",
    .testers = {.moving = "moving source", .fixed = "fixed source"},
    .effective_rules = {.mean = "mean", .rms = "RMS", .carlin = "Carlin", .listed = "as listed"},
    .none = "none",
    .figures = "Figures",
    .col_figure = "figure",
    .col_value = "value",
    .col_confidence = "5 % … 95 %",
    .col_verdict = "verdict",
    .strehl = "Strehl ratio",
    .strehl_marechal = "Strehl ratio (Maréchal)",
    .wavefront_pv = "Wavefront PV",
    .wavefront_rms = "Wavefront RMS",
    .surface_pv = "Surface PV",
    .surface_rms = "Surface RMS",
    .couder = "Couder, largest |TA/ρ|",
    .millies_lacroix = "Millies-Lacroix ratio",
    .best_fit_conic = "Best-fit conic",
    .airy_radius = "Airy radius",
    .correction = "Correction",
    .noise_floor = "Noise floor",
    .waves = "waves",
    .pass = "pass",
    .fail = "fail",
    .at_correction = "at a correction of {}",
    .confidence_note =
        "The 5 % … 95 % column comes from {} random draws (seed {}) of the readings "
        "within their scatter.",
    .noise_floor_note =
        "The noise floor is the wavefront RMS a perfect mirror would show, read "
        "with the same scatter.",
    .no_confidence = "No confidence figures: they need two sets or more, or --reading-sd.",
    .no_confidence_draws_off = "No confidence figures: --monte-carlo 0 turns them off.",
    .warnings = "Warnings",
    .charts = "Charts",
    .profile_title = "Surface profile",
    .profile_x = "radius ({})",
    .profile_y = "surface height (nm)",
    .profile_legend = "this session",
    .profile_band = "5 % … 95 %",
    .profile_earlier = "earlier sessions",
    .profile_obstruction = "central obstruction",
    .ta_title = "Transverse aberration against the Airy radius",
    .ta_x = "effective radius ({})",
    .ta_y = "TA / ρ",
    .ta_legend = "zone",
    .ta_band = "within the Airy disc (±1)",
    .readings_title = "Readings against the theory",
    .readings_x = "effective radius ({})",
    .readings_y = "knife reading ({})",
    .readings_legend = "averaged reading",
    .readings_legend_sem = "averaged reading ± sem",
    .readings_theory = "theory at the best focus",
    .readings_tolerance = "Millies-Lacroix tolerance",
    .history_title = "History of the mirror",
    .history_rms = "wavefront RMS (waves)",
    .history_strehl = "Strehl ratio",
    .history_current = "this session",
    .history_earlier = "other sessions",
    .history_noise_floor = "noise floor",
    .zone_table = "Zones",
    .col_zone = "zone",
    .col_outer = "outer radius",
    .col_h = "h",
    .col_reading = "reading",
    .col_sem = "± sem",
    .col_n = "n",
    .col_theory = "theory",
    .col_error = "raw error",
    .col_corrected = "error",
    .col_height = "height",
    .col_ta = "TA/ρ",
    .col_tolerance = "tolerance",
    .outlier_note = "* readings far from the others of their zone: {}.",
    .outlier_zone = "zone {}, set {}",
    .history = "History, every session reduced alike",
    .col_session = "session",
    .col_date = "date",
    .col_sets = "sets",
    .col_lambda_over_n = "surface λ/N",
    .made_from = "Made by foucault-report from {}.",
    .sheet_title = "Foucault test data sheet",
    .sheet_readings = "Readings ({})",
    .sheet_set = "set {}",
    .sheet_date = "Date",
    .sheet_observer = "Observer",
    .sheet_notes = "Notes",
    .sheet_tester_note = "Theory: the knife reading from zone 1 on this tester.",
    .sheet_time = "time",
    .sheet_angle = "mirror's angle (°)",
    .mask_title = "Zone mask, {} mm, {} zones, {}",
    .mask_layout_program = "the program's radii",
    .mask_layout_equal_area = "equal areas",
    .mask_heading = "Zone mask, D {} mm",
    .mask_zones = "{} zones: {}",
    .mask_advised = "advised at f/{}: {} zones",
    .mask_cut = "radii in mm; cut out the grey windows",
    .mask_scale = "{} mm: check the print",
    .tester_images = kEnglishTesterTexts,
    .strehl_diffraction = "Strehl ratio (diffraction)",
    .approximation_note =
        "The wavefront RMS exceeds 0.15 waves: the two approximate Strehl ratios lie "
        "outside their range, and the diffraction Strehl judges.",
    .two_foci =
        "Couder is judged at the focus of the {} reference, Millies-Lacroix at its own "
        "best focus: the mirror passes at that best focus, which lies {} from the "
        "reference's.",
    .ta_at_focus = "TA/ρ ({})",
    .hidden = "hidden",
    .hidden_note =
        "hidden: wholly behind the central obstruction; the zone takes no part in TA/ρ, "
        "the verdicts, the best-fit conic or the warnings.",
    .ta_focus_note = "TA/ρ at the focus of the {} reference (correction {}).",
    .history_counted = "… and {} earlier sessions (--history all reduces every one).",
};

// French counterpart of the table above, field for field. The placeholders are unnumbered, so
// values fill them from left to right. A translation must therefore keep the English order even
// where French would prefer another: session_line has four slots in both tables, and only the word
// "référence" moves to the other side of the last one. Designated initialisers must follow the
// order in which the struct declares its members, and a member left out here is silently
// initialised by default rather than reported as an error.
constexpr PageTexts kFrenchPages{
    .lang = "fr",
    .report_title = "Rapport du test de Foucault",
    .untitled_mirror = "Miroir",
    .session_line = "Séance {}, {} : {}, référence {}",
    .sets_one = "{} série",
    .sets_many = "{} séries",
    .average_mean = "moyenne des séries",
    .average_median = "médiane des séries",
    .average_trimmed = "moyenne tronquée des séries",
    .reference_edge = "bord",
    .reference_rms = "moindre RMS",
    .reference_pv = "moindre PV",
    .mirror = "Miroir",
    .diameter = "Diamètre",
    .radius_of_curvature = "Rayon de courbure",
    .focal_length = "Longueur focale",
    .f_ratio = "Rapport d'ouverture",
    .conic = "Conique",
    .tester = "Testeur",
    .obstruction = "Obstruction centrale",
    .zones = "Zones (rayons extérieurs)",
    .effective_radius = "Rayon efficace",
    .wavelength = "Longueur d'onde",
    .sphere = "sphère",
    .paraboloid = "paraboloïde",
    .ellipse_prolate = "ellipsoïde allongé",
    .ellipse_oblate = "ellipsoïde aplati",
    .hyperboloid = "hyperboloïde",
    .testers = {.moving = "source mobile", .fixed = "source fixe"},
    .effective_rules = {.mean = "moyen",
                        .rms = "quadratique",
                        .carlin = "de Carlin",
                        .listed = "donné"},
    .none = "aucune",
    .figures = "Résultats",
    .col_figure = "grandeur",
    .col_value = "valeur",
    .col_confidence = "5 % … 95 %",
    .col_verdict = "verdict",
    .strehl = "Rapport de Strehl",
    .strehl_marechal = "Rapport de Strehl (Maréchal)",
    .wavefront_pv = "PV de l'onde",
    .wavefront_rms = "RMS de l'onde",
    .surface_pv = "PV de la surface",
    .surface_rms = "RMS de la surface",
    .couder = "Couder, plus grand |TA/ρ|",
    .millies_lacroix = "Rapport de Millies-Lacroix",
    .best_fit_conic = "Conique la plus proche",
    .airy_radius = "Rayon d'Airy",
    .correction = "Correction",
    .noise_floor = "Plancher de bruit",
    .waves = "ondes",
    .pass = "conforme",
    .fail = "non conforme",
    .at_correction = "pour une correction de {}",
    .confidence_note =
        "La colonne 5 % … 95 % vient de {} tirages au hasard (graine {}) des "
        "lectures dans leur dispersion.",
    .noise_floor_note =
        "Le plancher de bruit est le RMS de l'onde que montrerait un miroir "
        "parfait lu avec la même dispersion.",
    .no_confidence =
        "Pas d'intervalles de confiance : il faut deux séries ou plus, ou "
        "--reading-sd.",
    .no_confidence_draws_off = "Pas d'intervalles de confiance : --monte-carlo 0 les supprime.",
    .warnings = "Avertissements",
    .charts = "Graphiques",
    .profile_title = "Profil de la surface",
    .profile_x = "rayon ({})",
    .profile_y = "hauteur de la surface (nm)",
    .profile_legend = "cette séance",
    .profile_band = "5 % … 95 %",
    .profile_earlier = "séances précédentes",
    .profile_obstruction = "obstruction centrale",
    .ta_title = "Aberration transversale rapportée au rayon d'Airy",
    .ta_x = "rayon efficace ({})",
    .ta_y = "TA / ρ",
    .ta_legend = "zone",
    .ta_band = "dans la tache d'Airy (±1)",
    .readings_title = "Lectures et théorie",
    .readings_x = "rayon efficace ({})",
    .readings_y = "lecture du couteau ({})",
    .readings_legend = "lecture moyenne",
    .readings_legend_sem = "lecture moyenne ± erreur type",
    .readings_theory = "théorie au meilleur foyer",
    .readings_tolerance = "tolérance de Millies-Lacroix",
    .history_title = "Historique du miroir",
    .history_rms = "RMS de l'onde (ondes)",
    .history_strehl = "Rapport de Strehl",
    .history_current = "cette séance",
    .history_earlier = "autres séances",
    .history_noise_floor = "plancher de bruit",
    .zone_table = "Zones",
    .col_zone = "zone",
    .col_outer = "rayon ext.",
    .col_h = "h",
    .col_reading = "lecture",
    .col_sem = "± e.t.",
    .col_n = "n",
    .col_theory = "théorie",
    .col_error = "erreur brute",
    .col_corrected = "erreur",
    .col_height = "hauteur",
    .col_ta = "TA/ρ",
    .col_tolerance = "tolérance",
    .outlier_note = "* lectures éloignées des autres de leur zone : {}.",
    .outlier_zone = "zone {}, série {}",
    .history = "Historique, chaque séance réduite de même",
    .col_session = "séance",
    .col_date = "date",
    .col_sets = "séries",
    .col_lambda_over_n = "λ/N surface",
    .made_from = "Établi par foucault-report d'après {}.",
    .sheet_title = "Feuille de relevés du test de Foucault",
    .sheet_readings = "Lectures ({})",
    .sheet_set = "série {}",
    .sheet_date = "Date",
    .sheet_observer = "Observateur",
    .sheet_notes = "Notes",
    .sheet_tester_note = "Théorie : la lecture du couteau depuis la zone 1 sur ce testeur.",
    .sheet_time = "heure",
    .sheet_angle = "angle du miroir (°)",
    .mask_title = "Masque de zones, {} mm, {} zones, {}",
    .mask_layout_program = "rayons du programme",
    .mask_layout_equal_area = "aires égales",
    .mask_heading = "Masque de zones, D {} mm",
    .mask_zones = "{} zones : {}",
    .mask_advised = "conseillé à f/{} : {} zones",
    .mask_cut = "rayons en mm ; découper les fenêtres grises",
    .mask_scale = "{} mm : vérifier l'impression",
    .tester_images = kFrenchTesterTexts,
    .strehl_diffraction = "Rapport de Strehl (diffraction)",
    .approximation_note =
        "Le RMS de l'onde dépasse 0.15 onde : les deux rapports de Strehl approchés "
        "sortent de leur domaine, et le Strehl de diffraction juge.",
    .two_foci =
        "Couder est jugé au foyer de la référence {}, Millies-Lacroix à son propre "
        "meilleur foyer : le miroir est conforme à ce meilleur foyer, qui est à {} de "
        "celui de la référence.",
    .ta_at_focus = "TA/ρ ({})",
    .hidden = "cachée",
    .hidden_note =
        "cachée : entièrement derrière l'obstruction centrale ; la zone ne prend part "
        "ni à TA/ρ, ni aux verdicts, ni à la conique ajustée, ni aux avertissements.",
    .ta_focus_note = "TA/ρ au foyer de la référence {} (correction {}).",
    .history_counted = "… et {} séances plus anciennes (--history all les réduit toutes).",
};

// Sentences of the text report and the warnings, with the HTML page texts nested as the last
// member, so the page tables must be defined before this one. In a sentence that goes through fmt,
// "{}" takes the next argument, and a literal brace would have to be doubled; the percent sign has
// no special meaning there. A new sentence with placeholders needs the same number of them, in the
// same order, in kFrench, since both languages are filled by the same call.
constexpr Texts kEnglish{
    .mirror = "Mirror: {}",
    .diameter = "diameter",
    .radius_of_curvature = "radius of curvature",
    .conic = "conic",
    .testers = {.moving = "moving-source tester", .fixed = "fixed-source tester"},
    .no_obstruction = "no obstruction",
    .obstruction = "obstruction {}",
    .effective_rules = {.mean = "mean effective radii",
                        .rms = "RMS effective radii",
                        .carlin = "Carlin effective radii",
                        .listed = "effective radii as listed"},
    .session = "Session: {}",
    .date_range = "{} to {}",
    .set_word = "set",
    .set_notes = ": {}",
    .reference = "reference",
    .correction = "correction",
    .correction_column = "correction",
    .reduction_line = "{}, reference: {}, correction {}.",
    .col_surface_pv = "surface PV",
    .col_wavefront_rms = "wavefront RMS",
    .col_zone = "zone",
    .col_radius = "radius",
    .col_h = "h",
    .col_reading = "reading",
    .col_sem = "sem",
    .col_theory = "theory",
    .col_error = "error",
    .col_height = "height",
    .col_ta = "TA/ρ",
    .col_tolerance = "tol.",
    .waves = "waves",
    .outlier_note = "outlying readings:",
    .outlier_zone = "zone {} (set {})",
    .figures_over = "Figures over the aperture {} to {}, in waves of {} nm",
    .col_value = "value",
    .col_mean_sd = "mean ± sd",
    .col_interval = "5 % … 95 %",
    .surface_pv = "surface PV",
    .surface_rms = "surface RMS",
    .wavefront_pv = "wavefront PV",
    .wavefront_rms = "wavefront RMS",
    .strehl = "Strehl",
    .strehl_marechal = "Strehl (Maréchal)",
    .best_fit_conic = "best-fit conic",
    .airy_radius = "Airy radius",
    .confidence_from =
        "Confidence from {} random draws (seed {}) of the readings within their "
        "scatter.",
    .noise_floor =
        "Noise floor: a perfect mirror read with the same scatter would show a "
        "wavefront RMS of {} waves.",
    .no_confidence = "No confidence figures: they need two sets or more, or --reading-sd.",
    .program_lambda_over_n =
        "The program's λ/N, of the profile closed at the edge (--reference edge): surface {}.",
    .verdicts = "Verdicts",
    .verdict_strehl_pass = "Strehl {} ≥ 0.8: diffraction-limited.",
    .verdict_strehl_fail = "Strehl {} < 0.8: not yet diffraction-limited.",
    .verdict_couder_pass =
        "Couder, at the focus of the {} reference: every zone's transverse aberration is "
        "within the Airy disc (largest |TA/ρ| {}): passes.",
    .verdict_couder_fail =
        "Couder, at the focus of the {} reference: some zone's transverse aberration falls "
        "outside the Airy disc (largest |TA/ρ| {}): fails.",
    .verdict_ml_pass =
        "Millies-Lacroix, at its own best focus: ratio {} at a correction of {}, within the "
        "tolerance of every zone: passes.",
    .verdict_ml_fail =
        "Millies-Lacroix, at its own best focus: ratio {} at a correction of {}, beyond the "
        "tolerance of some zone: fails.",
    .warnings = "Warnings",
    .warning_readings_reversed =
        "The readings run the wrong way: the best-fit conic {} has the opposite sign to the "
        "mirror's. The micrometer may count the other way; --flip negates the readings.",
    .warning_radius_is_focal_length =
        "The best-fit conic {} is near -0.5, which the readings cannot tell apart from: an "
        "under-corrected mirror (about halfway from the sphere); a radius of curvature given "
        "as the focal length (the radius is twice the focal length); or readings taken on a "
        "moving-source tester entered as fixed-source ones.",
    .warning_radius_is_doubled =
        "The best-fit conic {} is near -2, which the readings cannot tell apart from: an "
        "over-corrected mirror; a radius of curvature given as twice the true one; or "
        "readings taken on a fixed-source tester entered as moving-source ones.",
    .warning_few_zones = "Few zones ({}): fewer than 3 zones say little about the surface.",
    .warning_outliers =
        "Readings far from the others of their zone: {}, marked * in the table; "
        "they are kept in the average unless --drop-outliers.",
    .warning_outliers_dropped =
        "Readings far from the others of their zone: {}, marked * in the "
        "table and left out of the average.",
    .warning_radius_is_focal_length_no_tester_slip =
        "The best-fit conic {} is near -0.5, which the readings cannot tell apart from: an "
        "under-corrected mirror (about halfway from the sphere), or a radius of curvature "
        "given as the focal length (the radius is twice the focal length).",
    .warning_radius_is_doubled_no_tester_slip =
        "The best-fit conic {} is near -2, which the readings cannot tell apart from: an "
        "over-corrected mirror, or a radius of curvature given as twice the true one.",
    .warning_diameter_in_inches =
        "The diameter, {} mm, is under the 50 mm of the smallest mirror the program takes: "
        "was it {} inches? units = \"in\" in [mirror] says so.",
    .warning_readings_in_inches =
        "The readings fit this mirror only as inches: read as millimetres they lie far from "
        "any mirror of this conic. units = \"in\" in [mirror] makes every length inches.",
    .warning_readings_in_mm =
        "The readings fit this mirror only as millimetres: read as inches they lie far from "
        "any mirror of this conic. Lengths in millimetres need units = \"mm\" in [mirror].",
    .warning_typing_slip =
        "Zone {}, set {} reads {}, a power of ten off the others of its zone: a typing slip "
        "for {}?",
    .history = "History, every session reduced alike",
    .col_session = "session",
    .col_date = "date",
    .col_sets = "sets",
    .col_pv = "PV",
    .col_rms = "RMS",
    .col_lambda_over_n = "surf. λ/N",
    .strehl_diffraction = "Strehl (diffraction)",
    .approximation_mark = "(!)",
    .approximation_note =
        "(!) The wavefront RMS exceeds 0.15 waves: these approximations of the Strehl "
        "ratio lie outside their range; the diffraction Strehl judges.",
    .verdict_two_foci =
        "The mirror passes at its best focus, which lies {} from the focus of the {} "
        "reference.",
    .ta_focus_note = "TA/ρ at the focus of the {} reference (correction {}).",
    .hidden = "hidden",
    .hidden_note =
        "hidden: wholly behind the obstruction; the zone takes no part in TA/ρ, the "
        "verdicts, the best-fit conic or the warnings.",
    .warning_implausible_readings =
        "Readings no mirror of this size can show: zone {} lies more than 20 "
        "Millies-Lacroix tolerances from the best focus (up to {}). A typing slip "
        "(52 for 0.52) or a unit slip?",
    .pages = kEnglishPages,
};

// The spaces before a colon or a semicolon are no-break spaces (U+00A0), as
// French sets them, so that a line is never broken before the sign.
constexpr Texts kFrench{
    .mirror = "Miroir : {}",
    .diameter = "diamètre",
    .radius_of_curvature = "rayon de courbure",
    .conic = "conique",
    .testers = {.moving = "source mobile", .fixed = "source fixe"},
    .no_obstruction = "sans obstruction",
    .obstruction = "obstruction {}",
    .effective_rules = {.mean = "rayons effectifs moyens",
                        .rms = "rayons effectifs quadratiques",
                        .carlin = "rayons effectifs de Carlin",
                        .listed = "rayons effectifs donnés"},
    .session = "Séance : {}",
    .date_range = "du {} au {}",
    .set_word = "série",
    .set_notes = " : {}",
    .reference = "référence",
    .correction = "correction",
    .correction_column = "correction",
    .reduction_line = "{}, référence : {}, correction {}.",
    .col_surface_pv = "PV surface",
    .col_wavefront_rms = "RMS onde",
    .col_zone = "zone",
    .col_radius = "rayon",
    .col_h = "h",
    .col_reading = "lecture",
    .col_sem = "e.t.m",
    .col_theory = "théorie",
    .col_error = "erreur",
    .col_height = "hauteur",
    .col_ta = "TA/ρ",
    .col_tolerance = "tol.",
    .waves = "ondes",
    .outlier_note = "lectures aberrantes :",
    .outlier_zone = "zone {} (série {})",
    .figures_over = "Chiffres sur l'ouverture de {} à {}, en ondes de {} nm",
    .col_value = "valeur",
    .col_mean_sd = "moyenne ± é.t.",
    .col_interval = "5 % … 95 %",
    .surface_pv = "PV de la surface",
    .surface_rms = "RMS de la surface",
    .wavefront_pv = "PV de l'onde",
    .wavefront_rms = "RMS de l'onde",
    .strehl = "Strehl",
    .strehl_marechal = "Strehl (Maréchal)",
    .best_fit_conic = "conique ajustée",
    .airy_radius = "rayon d'Airy",
    .confidence_from =
        "Confiance tirée de {} tirages au hasard (graine {}) des lectures dans "
        "leur dispersion.",
    .noise_floor =
        "Plancher de bruit : un miroir parfait lu avec la même dispersion montrerait "
        "un RMS de l'onde de {} onde.",
    .no_confidence =
        "Pas de chiffres de confiance : il faut deux séries ou plus, ou "
        "--reading-sd.",
    .program_lambda_over_n =
        "Le λ/N du programme, celui du profil fermé au bord (--reference edge) : surface {}.",
    .verdicts = "Verdicts",
    .verdict_strehl_pass = "Strehl {} ≥ 0.8 : limité par la diffraction.",
    .verdict_strehl_fail = "Strehl {} < 0.8 : pas encore limité par la diffraction.",
    .verdict_couder_pass =
        "Couder, au foyer de la référence {} : l'aberration transversale de chaque zone "
        "reste dans la tache d'Airy (|TA/ρ| au plus {}) : conforme.",
    .verdict_couder_fail =
        "Couder, au foyer de la référence {} : l'aberration transversale d'une zone sort de "
        "la tache d'Airy (|TA/ρ| jusqu'à {}) : non conforme.",
    .verdict_ml_pass =
        "Millies-Lacroix, à son propre meilleur foyer : rapport {} pour une correction de {}, "
        "dans la tolérance de chaque zone : conforme.",
    .verdict_ml_fail =
        "Millies-Lacroix, à son propre meilleur foyer : rapport {} pour une correction de {}, "
        "hors de la tolérance d'une zone : non conforme.",
    .warnings = "Avertissements",
    .warning_readings_reversed =
        "Les lectures vont dans le mauvais sens : la conique ajustée {} est de signe opposé à "
        "celle du miroir. Le micromètre compte peut-être à l'envers ; --flip inverse les "
        "lectures.",
    .warning_radius_is_focal_length =
        "La conique ajustée {} est proche de -0.5, ce que les lectures ne distinguent pas "
        "de : un miroir sous-corrigé (à mi-chemin de la sphère) ; un rayon de courbure donné "
        "pour la focale (le rayon vaut deux fois la focale) ; ou des lectures prises à source "
        "mobile et saisies comme à source fixe.",
    .warning_radius_is_doubled =
        "La conique ajustée {} est proche de -2, ce que les lectures ne distinguent pas de : "
        "un miroir surcorrigé ; un rayon de courbure donné pour le double du vrai ; ou des "
        "lectures prises à source fixe et saisies comme à source mobile.",
    .warning_few_zones = "Peu de zones ({}) : moins de 3 zones disent peu de la surface.",
    .warning_outliers =
        "Lectures éloignées des autres de leur zone : {}, marquées * dans le "
        "tableau ; elles restent dans la moyenne sauf avec --drop-outliers.",
    .warning_outliers_dropped =
        "Lectures éloignées des autres de leur zone : {}, marquées * dans "
        "le tableau et laissées hors de la moyenne.",
    .warning_radius_is_focal_length_no_tester_slip =
        "La conique ajustée {} est proche de -0.5, ce que les lectures ne distinguent pas "
        "de : un miroir sous-corrigé (à mi-chemin de la sphère), ou un rayon de courbure "
        "donné pour la focale (le rayon vaut deux fois la focale).",
    .warning_radius_is_doubled_no_tester_slip =
        "La conique ajustée {} est proche de -2, ce que les lectures ne distinguent pas de : "
        "un miroir surcorrigé, ou un rayon de courbure donné pour le double du vrai.",
    .warning_diameter_in_inches =
        "Le diamètre, {} mm, est sous les 50 mm du plus petit miroir que le programme "
        "prend : était-ce {} pouces ? units = \"in\" dans [mirror] le dit.",
    .warning_readings_in_inches =
        "Les lectures ne vont à ce miroir qu'en pouces : lues en millimètres, elles sont loin "
        "de tout miroir de cette conique. units = \"in\" dans [mirror] met toutes les "
        "longueurs en pouces.",
    .warning_readings_in_mm =
        "Les lectures ne vont à ce miroir qu'en millimètres : lues en pouces, elles sont loin "
        "de tout miroir de cette conique. Des longueurs en millimètres veulent units = "
        "\"mm\" dans [mirror].",
    .warning_typing_slip =
        "Zone {}, série {} : la lecture {} est à une puissance de dix des autres de sa zone : "
        "une faute de frappe pour {} ?",
    .history = "Historique, chaque séance réduite de même",
    .col_session = "séance",
    .col_date = "date",
    .col_sets = "sér.",
    .col_pv = "PV",
    .col_rms = "RMS",
    .col_lambda_over_n = "surf. λ/N",
    .strehl_diffraction = "Strehl (diffraction)",
    .approximation_mark = "(!)",
    .approximation_note =
        "(!) Le RMS de l'onde dépasse 0.15 onde : ces approximations du rapport de "
        "Strehl sortent de leur domaine ; le Strehl de diffraction juge.",
    .verdict_two_foci =
        "Le miroir est conforme à son meilleur foyer, qui est à {} du foyer de la référence "
        "{}.",
    .ta_focus_note = "TA/ρ au foyer de la référence {} (correction {}).",
    .hidden = "cachée",
    .hidden_note =
        "cachée : entièrement derrière l'obstruction ; la zone ne prend part ni à TA/ρ, "
        "ni aux verdicts, ni à la conique ajustée, ni aux avertissements.",
    .warning_implausible_readings =
        "Lectures qu'aucun miroir de cette taille ne peut montrer : zone {} à plus de 20 "
        "tolérances de Millies-Lacroix du meilleur foyer (jusqu'à {}). Une faute de "
        "frappe (52 pour 0.52) ou d'unité ?",
    .pages = kFrenchPages,
};

// Tells whether a locale name or language tag means French. The two letters must be followed by
// the end of the string or by a separator, so "fr", "fr_CA.UTF-8", "fr.UTF-8", "fr@euro" and
// "fr-BE" match, while "fry" and "french" do not. The comparison is case-sensitive, so "FR" does
// not match either. The pointer must not be null; language_from_locale checks that before calling.
bool starts_with_fr(const char* value) {
  // The order of the tests keeps the reads inside the string. Each && goes on only if the
  // character before it matched and so was not the terminator. For "f", value[1] is the
  // terminator, the second test fails, and value[2] is never read.
  return value[0] == 'f' && value[1] == 'r' &&
         (value[2] == '\0' || value[2] == '_' || value[2] == '.' || value[2] == '@' ||
          value[2] == '-');
}

}  // namespace

// Makes the word "onde" agree with the number in front of it, as French does: the plural starts at
// 2, not just above 1. It works on finished text, after the numbers have been put in, so a
// sentence may be written with either form: "0.05 ondes" becomes "0.05 onde" and "2.4 onde"
// becomes "2.4 ondes". It scans from left to right, copying into a new string, and leaves
// everything but the ending of that word unchanged.
std::string waves_agreed(std::string text) {
  // Throughout the loop, out holds the finished form of text[0, i), and i is the first character
  // not yet copied. Each branch that goes round again must append up to end and then set i to end,
  // or text would be lost or doubled.
  std::string out;
  // Only saves reallocations. The result can be longer than the input by one "s" for each
  // corrected singular, and the string then grows by itself.
  out.reserve(text.size());
  std::size_t i = 0;
  // Ends for any input: each pass either breaks out or moves i to end, at least five characters
  // past the match. An empty text skips the loop and comes back empty.
  while (i < text.size()) {
    // The leading space is part of the pattern, so "l'onde" and "(ondes)" are passed over: there
    // the word follows an apostrophe or a bracket. It is a plain one-byte space. A number joined
    // to the word by a no-break space, two bytes in UTF-8, would not be found.
    const std::size_t at = text.find(" onde", i);
    // Leaves the rest of the text uncopied; the append after the loop picks it up from i.
    if (at == std::string::npos) break;
    // The number just before, digits and a point, perhaps signed.
    std::size_t start = at;
    // Walks back from the space over digits and points. For "RMS 12.5 ondes" it stops at the "1".
    // The bound i keeps it out of text already written to out. The cast is needed because the
    // accented letters of the French texts are bytes above 127, which may be negative as char, and
    // std::isdigit is undefined for such values. A sign is not part of the scan; it is copied with
    // the text before the word, and the agreement depends on the size alone.
    while (start > i &&
           (std::isdigit(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '.')) {
      --start;
    }
    // The search matched only the five characters of " onde", so the sixth tells the plural from
    // the singular. Both forms are handled because the word may need to lose its "s" as well as
    // gain one.
    const bool plural = at + 6 <= text.size() && text.compare(at, 6, " ondes") == 0;
    // One past the matched word: 6 is the length of " ondes" and 5 that of " onde", both counting
    // the leading space.
    const std::size_t end = at + (plural ? 6 : 5);
    // Guards against longer words that merely begin the same way. In "3 ondelettes" the match ends
    // before the "l", which is a letter, so the word is not touched. The end of the text counts as
    // the end of a word and is tested first, before text[end] is looked at.
    const bool word_ends =
        end == text.size() || !std::isalpha(static_cast<unsigned char>(text[end]));
    // With no number before it (start has not moved), or inside a longer word, the match is copied
    // as it stands. This is what keeps "en ondes de 550 nm" in the plural: the number there comes
    // after the word and counts nanometres, not waves.
    if (start == at || !word_ends) {
      out.append(text, i, end - i);
      i = end;
      continue;
    }
    // strtod stops at the space after the number, so the number need not be cut out first. In a
    // locale with a decimal comma it may stop at the point instead, but the whole part left over
    // still falls on the same side of 2: 1.9 gives 1, and 2.5 gives 2.
    const double value = std::strtod(text.c_str() + start, nullptr);
    // Copies up to the space only, number included. The word itself is left out, since the next
    // statement writes it again with the right ending.
    out.append(text, i, at - i);
    // The limit applies to the number as printed, not to the value before rounding. A figure of
    // 1.996 shown as "2.00" therefore takes "ondes", in keeping with what the reader sees, while
    // "1.99" and "0.15" take "onde".
    out += std::abs(value) < 2 ? " onde" : " ondes";
    i = end;
  }
  // Copies what follows the last match, or the whole text if there was none. When the last match
  // ended the text, i equals the size, which append accepts as a start and adds nothing.
  out.append(text, i, std::string::npos);
  return out;
}

// Returns a reference to a constant with static storage, so callers may keep it for the whole run
// and nothing is built on each call. Any value other than Language::fr gives English, so a third
// language would need its own branch here as well as its own table.
const Texts& texts(Language language) { return language == Language::fr ? kFrench : kEnglish; }

// Picks the language from the values of the three locale variables, given in the order of
// precedence POSIX sets: LC_ALL over LC_MESSAGES over LANG. The first one that is set decides
// alone. With LC_ALL "C" and LANG "fr_FR.UTF-8" the answer is English; with LC_ALL empty,
// LC_MESSAGES null and the same LANG it is French. The environment is not read here, so the result
// depends on the arguments alone.
Language language_from_locale(const char* lc_all, const char* lc_messages, const char* lang) {
  for (const char* value : {lc_all, lc_messages, lang}) {
    // An unset variable arrives as a null pointer and one set to nothing as an empty string; POSIX
    // treats both as not set, so the next one is tried. The null test must come first, as the
    // second test reads through the pointer.
    if (value == nullptr || value[0] == '\0') continue;
    // Returns for the first usable value whether or not it is French. Going on to the next
    // variable after a value that is not French would let LANG override LC_ALL.
    return starts_with_fr(value) ? Language::fr : Language::en;
  }
  // Reached only when all three are null or empty.
  return Language::en;
}

// Turns one warning into a full sentence in the language of t. What warning.value means depends on
// the code: a fitted conic, a count, a distance in tolerances, a diameter or a reading, so each
// case formats it in its own way. outliers_dropped matters only to the outliers case, and tester
// only to the two cases about a halved or doubled conic. The sentences are chosen at run time,
// hence fmt::runtime: the compiler cannot check their placeholders, and a sentence with more of
// them than its case has arguments throws fmt::format_error when that warning is shown.
std::string warning_sentence(const Texts& t, const analysis::Warning& warning,
                             bool outliers_dropped, analysis::Tester tester) {
  // Moving-source readings entered as fixed-source ones halve the fitted
  // conic, fixed-source ones entered as moving-source ones double it.
  const bool fixed = tester == analysis::Tester::fixed;
  // Two decimals, so that a conic near the -0.5 or -2 named in the sentences can be compared with
  // it: -0.5137 reads "-0.51". Used by the three cases whose value is a conic.
  const std::string conic = fmt::format("{:.2f}", warning.value);
  // The warning carries its number as a floating-point value whatever the code. Where it is a
  // count, rounding to a whole number makes it print as "2" and would absorb a small error that
  // truncation would turn into one less. Only the few_zones and outliers cases use it.
  const long count = std::lround(warning.value);
  // There is no default case, so a compiler that checks switches over enumerations can point out a
  // new warning code that has no sentence yet. Every case returns, so none falls through into the
  // next.
  switch (warning.code) {
    case analysis::WarningCode::readings_reversed:
      return fmt::format(fmt::runtime(t.warning_readings_reversed), conic);
    // The long sentence adds the tester slip as a third possible cause, which makes sense only if
    // the session was entered as fixed-source: a paraboloid's -1, halved by that slip, gives the
    // -0.5 reported. For a session entered as moving-source the slip cannot have happened this way
    // round, so the shorter sentence leaves it out.
    case analysis::WarningCode::radius_is_focal_length:
      return fmt::format(fmt::runtime(fixed ? t.warning_radius_is_focal_length
                                            : t.warning_radius_is_focal_length_no_tester_slip),
                         conic);
    // Mirror image of the case above, so the two arms are the other way round: here the slip needs
    // a session entered as moving-source, where a paraboloid's -1 is doubled to -2. With a
    // fixed-source session the shorter sentence is used.
    case analysis::WarningCode::radius_is_doubled:
      return fmt::format(fmt::runtime(fixed ? t.warning_radius_is_doubled_no_tester_slip
                                            : t.warning_radius_is_doubled),
                         conic);
    case analysis::WarningCode::few_zones:
      return fmt::format(fmt::runtime(t.warning_few_zones), count);
    // Both sentences give the same count; they differ in telling the reader whether the marked
    // readings are still in the average. The flag must therefore match what the reduction really
    // did, as nothing here can check it.
    case analysis::WarningCode::outliers:
      return fmt::format(
          fmt::runtime(outliers_dropped ? t.warning_outliers_dropped : t.warning_outliers), count);
    // The braces give the local strings a scope of their own. Without them the later case labels
    // would jump past their initialisation, which C++ does not allow.
    case analysis::WarningCode::implausible_readings: {
      std::string zones;
      // The separator depends on whether something has been written yet, so none leads or trails:
      // zones 3 and 5 give "" and "3", then ", " and "5", that is "3, 5". An empty list leaves the
      // string empty.
      for (int zone : warning.zones)
        zones.append(zones.empty() ? "" : ", ").append(std::to_string(zone));
      // How many tolerances away, in whole ones; a dash when the readings overflow.
      const std::string far =
          std::isfinite(warning.value) ? fmt::format("{:.0f}", warning.value) : "—";
      // The zone list comes first and the distance second, matching the order of the two
      // placeholders in both languages. Zones 3 and 5 with a value of 41.7 read "zone 3, 5" and
      // "up to 42".
      return fmt::format(fmt::runtime(t.warning_implausible_readings), zones, far);
    }
    // The same number fills both slots on purpose: the sentence asks whether the figure taken as
    // millimetres was meant as inches, so nothing is converted. A value of 8 gives "8 mm" and "was
    // it 8 inches?". The g format drops trailing zeros, so 8 does not print as 8.000000, while 4.5
    // keeps its decimal.
    case analysis::WarningCode::diameter_in_inches:
      return fmt::format(fmt::runtime(t.warning_diameter_in_inches),
                         fmt::format("{:g}", warning.value), fmt::format("{:g}", warning.value));
    // This sentence and the next have no placeholders and are copied without going through fmt. A
    // "{}" added to either would be printed as it stands unless the case is changed to format it.
    case analysis::WarningCode::readings_in_inches:
      return std::string(t.warning_readings_in_inches);
    case analysis::WarningCode::readings_in_mm:
      return std::string(t.warning_readings_in_mm);
    // The arguments follow the placeholders: zone, set, the reading as entered, and the reading
    // probably meant. Zone 4, set 2 with values 5.2 and 0.52 gives "Zone 4, set 2 reads 5.2" and
    // ends "a typing slip for 0.52?". Only the first zone of the list is named. The test for an
    // empty list is needed because front() on an empty container is undefined; zone 0 is printed
    // instead.
    case analysis::WarningCode::typing_slip:
      return fmt::format(fmt::runtime(t.warning_typing_slip),
                         warning.zones.empty() ? 0 : warning.zones.front(), warning.set,
                         fmt::format("{:g}", warning.value),
                         fmt::format("{:g}", warning.second_value));
  }
  // Reached only if the code matches none of the cases above. The caller then gets an empty
  // string, not an exception.
  return {};
}

}  // namespace foucault::report

// The page's section on the star test: the PSF and the encircled energy
// against a perfect mirror's, the MTF, and the star inside and outside focus.
#pragma once

#include "report/html/charts.h"
#include "report/html/markup.h"
#include "report/star.h"
#include "report/star_texts.h"

namespace foucault::report {

// The data of the section's three charts (the page draws them).
CurvesChart psf_chart_data(const StarReport& star, const StarTexts& texts);
CurvesChart encircled_energy_chart_data(const StarReport& star, const StarTexts& texts);
CurvesChart mtf_chart_data(const StarReport& star, const StarTexts& texts);

// The section, its images embedded as PNG data so that the page needs
// nothing from outside.
Element star_section(const StarReport& star, const StarTexts& texts);

}  // namespace foucault::report

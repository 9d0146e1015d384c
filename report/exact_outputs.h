// The Zernike terms and the wavefront map as CSV files, and the comparison
// with an interferometer's terms.
#pragma once

#include <string>

#include "report/cli.h"
#include "report/report.h"

namespace foucault::report {

// The terms, one a line: order, Fringe (from 0) and Noll indices, peak and
// RMS coefficients in waves and nm.
std::string zernike_csv(const Report& report);

// The wavefront on a square grid over the mirror, `points` a side: x and y
// in mm from the centre, the wavefront in waves; NaN outside the aperture.
inline constexpr int kWavefrontGridPoints = 101;
std::string wavefront_csv(const Report& report, int points = kWavefrontGridPoints);

// Reads the interferometer's terms at `path` and sets the report's
// comparison. Throws notebook::InputError for a bad file.
void compare_with_interferometer(Report& report, const std::string& path);

// The comparison read in and the CSV files written that the command asks
// for: done, or once the fault is said on `err`, bad_input.
ExitStatus add_exact_outputs(Report& report, const ReportCommand& command, std::FILE* err);

}  // namespace foucault::report

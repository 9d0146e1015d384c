// A list of Zernike coefficients from an interferometer, in a small text
// format: a header of `key = value` lines, then one term a line.
//
//   # comments after a hash, blank lines ignored
//   convention = fringe      # fringe (Z0 piston, Z3 defocus, Z8 spherical; peak-normalised),
//                            # fringe1 (the same from Z1), or noll (RMS-normalised)
//   wavelength_nm = 632.8    # the waves the coefficients are in
//   aperture = 200           # the diameter the terms are normalised over, mm
//   null = removed           # optional: removed (the default) or kept
//   uncertainty = 0.01       # optional: the wavefront RMS uncertainty, waves
//   8, 0.052                 # index, coefficient: a comma or blanks between
//
// Terms that are not rotationally symmetric (tilt, astigmatism, coma ...) are
// counted and set aside; symmetric ones beyond the 10th order likewise.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace foucault::notebook {

enum class ZernikeConvention { fringe, fringe1, noll };

struct ZernikeList {
  ZernikeConvention convention = ZernikeConvention::fringe;
  double wavelength_nm = 0;
  double aperture_mm = 0;
  bool null_kept = false;
  std::optional<double> uncertainty_waves;
  // The symmetric terms of order 2 ... 10: (n, peak-normalised coefficient
  // in nm), whatever the file's convention.
  std::vector<std::pair<int, double>> peak_nm;
  int set_aside = 0;  // terms not symmetric, or beyond the 10th order
};

// Reads the list; throws InputError naming the line and field of a fault.
ZernikeList read_zernike_list(const std::string& path);
// The same from its text; `name` stands for the file in the messages.
ZernikeList read_zernike_text(const std::string& name, const std::string& text);

// The order n of a rotationally symmetric term's index in a convention, or
// nothing for any other term.
std::optional<int> symmetric_order(ZernikeConvention convention, int index);

}  // namespace foucault::notebook

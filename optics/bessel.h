// The Bessel function J0 of the diffraction integrals: a careful evaluation
// and a fast one from a table, each with its accuracy.
#pragma once

namespace foucault::optics {

// J0(x) by its power series up to |x| = 12 and by Hankel's asymptotic
// expansion beyond, summed to its smallest term: absolute error below 1e-11.
double bessel_j0(double x);

// J0(x) by cubic Lagrange interpolation in a table of bessel_j0 at steps of
// 1/16 up to 256 (built once, on first use), and bessel_j0 beyond: absolute
// error below 5e-7, several times quicker.
double bessel_j0_fast(double x);

}  // namespace foucault::optics

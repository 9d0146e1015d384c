#!/usr/bin/env python3
"""A second, independent computation of foucault-report star's figures.

The session is reduced by tools/analysis_check.py (itself independent of the
program); the wavefront is W(u) = 2 H(u a), the steps profile (linear in the
radius between the zones' edges, the last slope carried beyond the last zone)
over the annulus from the obstruction to the edge. Then, by methods of its own:

  - the Strehl ratio by diffraction in closed form: on each stretch where W is
    linear in u, the integral of u exp(2 pi i W(u)) du is elementary;
  - the PSF at radii 0.5, 1 ... 5 (lambda f / D) by Gauss-Legendre of 5 points
    on 400 pieces of each stretch, with J0 from its integral
    (1/pi) int_0^pi cos(x sin t) dt by the trapezoid rule on 48 points
    (spectrally exact for a periodic integrand);
  - the encircled energy at 1.5 by Simpson's rule on 60 steps of that PSF.

They must agree with `foucault-report star NOTEBOOK --json` to 1e-6 (Strehl),
2e-5 (PSF) and 2e-4 (encircled energy).

Usage (Python 3.11, standard library only):
  tools/star_check.py --report BIN NOTEBOOK.toml... [-- OPTIONS]
Exit status 0 when everything agreed, 1 when something did not.
"""

import argparse
import cmath
import json
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import analysis_check  # noqa: E402


def wavefront(nb, options):
    """The stretches (u0, u1, W(u0), W(u1)) of the steps wavefront."""
    m = analysis_check.Mirror(nb, options["wavelength"] or nb.wavelength_nm)
    zones = analysis_check.average(nb.sessions[-1]["sets"], m, options)
    f = analysis_check.figures(m, [z["reading"] for z in zones], options["reference"])
    H = f["chosen"]["H"]
    a = nb.diameter / 2
    edges = list(m.edges)
    if edges[-1] < a:
        slope = (H[-1] - H[-2]) / (edges[-1] - edges[-2])
        H = H + [H[-1] + slope * (a - edges[-1])]
        edges.append(a)

    def w(r):
        for j in range(1, len(edges)):
            if r <= edges[j] + 1e-12:
                lo, hi = edges[j - 1], edges[j]
                return 2 * (H[j - 1] + (H[j] - H[j - 1]) * (r - lo) / (hi - lo))
        return 2 * H[-1]

    e = m.a0 / a
    cuts = [e] + [r / a for r in edges if m.a0 < r < a] + [1.0]
    return e, [(u0, u1, w(u0 * a), w(u1 * a)) for u0, u1 in zip(cuts, cuts[1:])]


def strehl(e, stretches):
    total = 0j
    for u0, u1, w0, w1 in stretches:
        k = 2 * math.pi * (w1 - w0) / (u1 - u0)
        c = 2 * math.pi * w0 - k * u0
        if abs(k) < 1e-9:
            total += cmath.exp(1j * c) * (u1 * u1 - u0 * u0) / 2
        else:
            def f(u):
                return cmath.exp(1j * (c + k * u)) * (u / (1j * k) + 1 / (k * k))
            total += f(u1) - f(u0)
    return abs(total) ** 2 / ((1 - e * e) / 2) ** 2


GAUSS5 = [(-0.9061798459386640, 0.2369268850561891), (-0.5384693101056831, 0.4786286704993665),
          (0.0, 0.5688888888888889), (0.5384693101056831, 0.4786286704993665),
          (0.9061798459386640, 0.2369268850561891)]


def j0(x):
    n = 48
    return sum((0.5 if i in (0, n) else 1.0) * math.cos(x * math.sin(math.pi * i / n))
               for i in range(n + 1)) / n


def psf(e, stretches, radius, pieces=400):
    total = 0j
    for u0, u1, w0, w1 in stretches:
        h = (u1 - u0) / pieces
        for p in range(pieces):
            a = u0 + p * h
            for x, wt in GAUSS5:
                u = a + h / 2 * (1 + x)
                w = w0 + (w1 - w0) * (u - u0) / (u1 - u0)
                total += wt * h / 2 * u * j0(math.pi * radius * u) * cmath.exp(2j * math.pi * w)
    return abs(total) ** 2 / ((1 - e * e) / 2) ** 2


def encircled(e, stretches, radius, steps=60):
    h = radius / steps
    s = 0.0
    for i in range(steps + 1):
        r = i * h
        weight = 1 if i in (0, steps) else (4 if i % 2 else 2)
        s += weight * psf(e, stretches, r, 60) * 2 * math.pi * r
    return s * h / 3 / (4 / (math.pi * (1 - e * e)))


def check(path, report_bin, options, extra):
    run = subprocess.run([report_bin, "star", path, "--json"] + extra, capture_output=True,
                         text=True)
    if run.returncode != 0:
        return [f"exit status {run.returncode}: {run.stderr.strip()}"]
    star = json.loads(run.stdout)
    nb = analysis_check.read_notebook(path)
    e, stretches = wavefront(nb, options)
    faults = []
    want = strehl(e, stretches)
    if abs(star["strehl_diffraction"] - want) > 1e-6:
        faults.append(f"strehl_diffraction {star['strehl_diffraction']!r}, expected {want!r}")
    for i in range(10, 101, 10):
        want = psf(e, stretches, star["psf"]["radius"][i])
        got = star["psf"]["intensity"][i]
        if abs(got - want) > 2e-5:
            faults.append(f"psf at {star['psf']['radius'][i]}: {got!r}, expected {want!r}")
    want = encircled(e, stretches, 1.5)
    got = star["encircled_energy"]["fraction"][30]
    if abs(got - want) > 2e-4:
        faults.append(f"encircled energy at 1.5: {got!r}, expected {want!r}")
    print(f"{path}: Strehl {star['strehl_diffraction']:.6f}, EE(1.5) {got:.5f}: "
          + ("agree" if not faults else f"{len(faults)} faults"))
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--report", required=True, help="the foucault-report executable")
    parser.add_argument("notebooks", nargs="+")
    argv = sys.argv[1:]
    extra = []
    if "--" in argv:
        extra = argv[argv.index("--") + 1:]
        argv = argv[: argv.index("--")]
    args = parser.parse_args(argv)
    options = analysis_check.parse_report_options(extra)
    faults = 0
    for path in args.notebooks:
        for fault in check(path, args.report, options, extra):
            print(f"{path}: {fault}")
            faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

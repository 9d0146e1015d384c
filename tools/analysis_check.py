#!/usr/bin/env python3
"""A second, independent computation of foucault-report's figures.

Reads a mirror notebook (TOML), reduces its session the way the report's
documentation describes, and compares every figure of
`foucault-report NOTEBOOK --json` with its own.  The methods differ on
purpose from the program's:

  - averages, medians and standard deviations from the `statistics` module;
  - the area-weighted moments of the piecewise-linear profile by three-point
    Gauss-Legendre quadrature on each segment (exact to degree 5);
  - the `rms` reference as the vertex of the parabola through three values of
    RMS^2 (a quadratic in the correction), found without any covariance;
  - the `pv` reference and the Millies-Lacroix ratio by golden-section search
    of the convex functions they minimise;
  - the best-fit conic with statistics.linear_regression;
  - the glass to remove from the aperture's points of the profile, its
    volume by the same Gauss-Legendre rule, and where it stands highest
    checked by the profile's value there rather than by the radius.

The Monte Carlo draws are reproduced exactly: a 64-bit Mersenne twister
(std::mt19937_64, written out here) seeded with --seed, its top 53 bits as a
uniform deviate in [0, 1), Marsaglia's polar method for the normal deviates
(each pair used in turn, the spare carried over to the next call), one deviate
per zone and draw, zone by zone, draw after draw, times the zone's scatter
(its standard error, or --reading-sd over the square root of the readings
averaged); the noise floor draws from a twister seeded with
seed XOR 0x9E3779B97F4A7C15.  Percentiles interpolate linearly between the
order statistics at p (n - 1); the median is the 50th.

Every figure must agree to 1e-7 relative to its own scale: a length in mm
against the largest reading, theory or error; a height, PV or RMS against the
magnitude of the terms the profile sums (so that a profile flat up to
rounding compares as flat). A profile whose PV is below 1e-9 of that
magnitude counts as flat: PV and RMS 0, lambda / N null. The numeric searches
reach far below 1e-7, so the tolerance is the same everywhere.

Usage (Python 3.11, standard library only):
  tools/analysis_check.py --report BIN NOTEBOOK.toml... [-- REPORT OPTIONS]
  tools/analysis_check.py --report BIN --random COUNT [--seed S] [--keep DIR]
  tools/analysis_check.py --self-test
Exit status 0 when everything agreed, 1 when something did not, 2 on misuse.
"""

import argparse
import datetime
import json
import cmath
import math
import calendar
import copy
from fractions import Fraction
import time
import os
import random
import statistics
import subprocess
import sys
import tempfile
import tomllib

MM_PER_INCH = 25.4
TOLERANCE = 1e-7

# --------------------------------------------------------------------------
# The notebook


class Notebook:
    hole = 0.0
    source_offset = 0.0
    source_beside = False
    source_distance = None


def date_text(value):
    """A TOML date or date-time as the notebook wrote it."""
    if isinstance(value, datetime.datetime):
        text = value.isoformat()
        return text.replace("+00:00", "Z")
    if isinstance(value, datetime.date):
        return value.isoformat()
    return str(value)


def instant(text):
    """Seconds since 1970 of a date as the report writes it; local times in
    the process's time zone."""
    if len(text) == 10:
        return time.mktime(time.strptime(text, "%Y-%m-%d"))
    base = text[:19]
    rest = text[19:]
    if not rest:
        return time.mktime(time.strptime(base, "%Y-%m-%dT%H:%M:%S"))
    utc = calendar.timegm(time.strptime(base, "%Y-%m-%dT%H:%M:%S"))
    if rest == "Z":
        return utc
    sign = -1 if rest[0] == "-" else 1
    return utc - sign * (int(rest[1:3]) * 3600 + int(rest[4:6]) * 60)


def read_notebook(path):
    with open(path, "rb") as f:
        data = tomllib.load(f)
    m = data["mirror"]
    scale = MM_PER_INCH if m.get("units", "mm") == "in" else 1.0
    nb = Notebook()
    nb.name = m.get("name")
    nb.units = m.get("units", "mm")
    nb.diameter = m["diameter"] * scale
    if "radius_of_curvature" in m:
        nb.radius = m["radius_of_curvature"] * scale
    else:
        nb.radius = 2 * m["focal_length"] * scale
    nb.conic = float(m.get("conic", -1))
    nb.tester = m.get("tester", "moving")
    nb.obstruction = m.get("obstruction", 0) * scale
    nb.hole = m.get("hole", 0) * scale
    nb.source_offset = m.get("source_offset", 0) * scale
    nb.source_beside = m.get("source_beside", False)
    nb.source_distance = m.get("source_distance", None)
    if nb.source_distance is not None:
        nb.source_distance *= scale
    nb.zones = [r * scale for r in m["zones"]]
    if "effective_radii" in m:
        nb.rule = "listed"
        nb.listed = [r * scale for r in m["effective_radii"]]
    else:
        nb.rule = m.get("effective_radius", "mean")
        nb.listed = None
    nb.wavelength_nm = float(m.get("wavelength_nm", 560))
    # Sessions: a named session, or a night (sets less than 8 hours apart,
    # compared as instants); oldest first.
    groups = {}
    order = []
    unnamed = []
    for s in data.get("set", []):
        date = date_text(s["date"])
        entry = {"date": date, "readings": [x * scale for x in s["readings"]]}
        if "session" in s:
            if s["session"] not in groups:
                groups[s["session"]] = []
                order.append(s["session"])
            groups[s["session"]].append(entry)
        else:
            unnamed.append(entry)
    unnamed.sort(key=lambda e: instant(e["date"]))
    previous = None
    for entry in unnamed:
        t = instant(entry["date"])
        if previous is None or t - previous >= 8 * 3600:
            name, k = entry["date"][:10], 2
            while name in groups:
                name, k = f"{entry['date'][:10]} ({k})", k + 1
            groups[name] = []
            order.append(name)
        previous = t
        groups[order[-1]].append(entry)
    sessions = [{"name": n, "sets": groups[n],
                 "date": min((x["date"] for x in groups[n]), key=instant)} for n in order]
    sessions.sort(key=lambda s: instant(s["date"]))
    nb.sessions = sessions
    return nb


# --------------------------------------------------------------------------
# Random numbers, as the program draws them


class Twister64:
    """The 64-bit Mersenne twister of the C++ standard (std::mt19937_64)."""

    N, M = 312, 156
    MASK = (1 << 64) - 1

    def __init__(self, seed):
        mt = [seed & self.MASK]
        for i in range(1, self.N):
            prev = mt[-1]
            mt.append((6364136223846793005 * (prev ^ (prev >> 62)) + i) & self.MASK)
        self.mt = mt
        self.index = self.N

    def _twist(self):
        mt = self.mt
        for i in range(self.N):
            x = (mt[i] & 0xFFFFFFFF80000000) | (mt[(i + 1) % self.N] & 0x7FFFFFFF)
            xa = x >> 1
            if x & 1:
                xa ^= 0xB5026F5AA96619E9
            mt[i] = mt[(i + self.M) % self.N] ^ xa
        self.index = 0

    def __call__(self):
        if self.index >= self.N:
            self._twist()
        y = self.mt[self.index]
        self.index += 1
        y ^= (y >> 29) & 0x5555555555555555
        y ^= (y << 17) & 0x71D67FFFEDA60000
        y ^= (y << 37) & 0xFFF7EEE000000000
        y ^= y >> 43
        return y & self.MASK


class Normal:
    """Marsaglia's polar method over the twister."""

    def __init__(self, seed):
        self.twister = Twister64(seed)
        self.spare = None

    def _uniform(self):
        return 2 * ((self.twister() >> 11) * 2.0 ** -53) - 1

    def __call__(self):
        if self.spare is not None:
            value, self.spare = self.spare, None
            return value
        while True:
            v1 = self._uniform()
            v2 = self._uniform()
            s = v1 * v1 + v2 * v2
            if 0 < s < 1:
                break
        factor = math.sqrt(-2 * math.log(s) / s)
        self.spare = v2 * factor
        return v1 * factor


# --------------------------------------------------------------------------
# The reduction


GAUSS = [(-math.sqrt(0.6), 5 / 9), (0.0, 8 / 9), (math.sqrt(0.6), 5 / 9)]


def conic_normal(R, b, x, y, z):
    """The unit normal of rho^2 - 2 R z + (1 + b) z^2 = 0, from its gradient."""
    g = (2 * x, 2 * y, -2 * R + 2 * (1 + b) * z)
    n = math.sqrt(sum(c * c for c in g))
    return tuple(c / n for c in g)


def reflected(R, b, source, point):
    d = [p - q for p, q in zip(point, source)]
    n = math.sqrt(sum(c * c for c in d))
    d = [c / n for c in d]
    nn = conic_normal(R, b, *point)
    dot = sum(u * v for u, v in zip(d, nn))
    return [u - 2 * dot * v for u, v in zip(d, nn)]


def image(nb, source, h):
    """Where the rays from the source reflected at (+-h, 0, z(h)) meet, as
    (lateral, axial): with the source across the diameter read (y), the two
    rays are mirror images in the plane x = 0 and meet on it; with the source
    along it (x), both lie in the plane y = 0 and meet there."""
    R, b = nb.radius, nb.conic
    z = h * h / (R + math.sqrt(R * R - (1 + b) * h * h))
    p = (h, 0.0, z)
    r = reflected(R, b, source, p)
    if not nb.source_beside:
        t = -p[0] / r[0]
        return p[1] + t * r[1], p[2] + t * r[2]
    q = (-h, 0.0, z)
    s = reflected(R, b, source, q)
    den = r[0] * s[2] - r[2] * s[0]
    t = ((q[0] - p[0]) * s[2] - (q[2] - p[2]) * s[0]) / den
    return p[0] + t * r[0], p[2] + t * r[2]


def knife(nb, h):
    """The knife of height h as (lateral, axial), by rays; a moving source on
    the knife by the normal's meeting with the axis, z + h / z'(h)."""
    R, b, o = nb.radius, nb.conic, nb.source_offset
    if nb.tester == "moving" and o == 0:
        return 0.0, R - b * h * h / (R + math.sqrt(R * R - (1 + b) * h * h))
    if h < 1e-3 * R:
        # Too near the axis for two rays to meet precisely: along h^2 from
        # the knives of 1e-3 R and 2e-3 R.
        h1, h2 = 1e-3 * R, 2e-3 * R
        k1, k2 = knife(nb, h1), knife(nb, h2)
        f = (h * h - h1 * h1) / (h2 * h2 - h1 * h1)
        return tuple(a + f * (c - a) for a, c in zip(k1, k2))

    def place(lateral, axial):
        return (lateral, 0.0, axial) if nb.source_beside else (0.0, lateral, axial)

    if nb.tester == "fixed":
        distance = R if nb.source_distance is None else nb.source_distance
        return image(nb, place(o, distance), h)
    # Moving: the knife K with K = image(K + offset), by Newton's method on
    # the two unknowns with a numerical Jacobian.
    k = [-o / 2, R - b * h * h / (2 * R)]
    for _ in range(50):
        def residual(v):
            y = image(nb, place(v[0] + o, v[1]), h)
            return [y[0] - v[0], y[1] - v[1]]
        f = residual(k)
        step = 1e-6 * R
        ja = residual([k[0] + step, k[1]])
        jb = residual([k[0], k[1] + step])
        a, c = (ja[0] - f[0]) / step, (ja[1] - f[1]) / step
        bb, d = (jb[0] - f[0]) / step, (jb[1] - f[1]) / step
        det = a * d - bb * c
        dk = [(-f[0] * d + f[1] * bb) / det, (-a * f[1] + c * f[0]) / det]
        k = [k[0] + dk[0], k[1] + dk[1]]
        if abs(dk[0]) + abs(dk[1]) < 1e-14 * R:
            break
    return tuple(k)


class Mirror:
    """The geometry and theory of one notebook's mirror."""

    def __init__(self, nb, wavelength_nm):
        self.nb = nb
        self.R = nb.radius
        self.b = nb.conic
        self.k = 0.5 if nb.tester == "fixed" else 1.0
        self.lam = wavelength_nm * 1e-6
        self.edges = [0.0] + list(nb.zones)
        z = len(nb.zones)
        self.Z = z
        if nb.rule == "listed":
            self.h = list(nb.listed)
        else:
            self.h = []
            for i in range(z):
                lo, hi = self.edges[i], self.edges[i + 1]
                if lo < nb.hole / 2 < hi:
                    lo = nb.hole / 2  # a zone partly in the mirror's hole: the part outside
                mean = (lo + hi) / 2
                rms = math.sqrt((lo * lo + hi * hi) / 2)
                self.h.append({"mean": mean, "rms": rms, "carlin": (mean + rms) / 2}[nb.rule])
        self.a0 = max(nb.obstruction, nb.hole) / 2
        self.visible = [r > self.a0 for r in nb.zones]
        self.airy = 0.61 * self.lam * self.R / nb.diameter
        t1 = self.reading(self.h[0])
        self.T = [self.reading(h) - t1 for h in self.h]
        self.tol = [self.R * self.airy / (self.k * h) if h > 0 else math.inf for h in self.h]

    def sag(self, h):
        return h * h / (self.R + math.sqrt(self.R * self.R - (1 + self.b) * h * h))

    def reading(self, h):
        """The knife's axial distance from the vertex, less R."""
        return knife(self.nb, h)[1] - self.R

    def heights(self, errors, delta):
        """Surface heights in waves at the nodes r(0) = 0 ... r(Z)."""
        H = [0.0]
        for i in range(self.Z):
            width = self.edges[i + 1] - self.edges[i]
            slope = self.k * (errors[i] + delta) * self.h[i] / (self.R ** 2 * self.lam)
            H.append(H[-1] + slope * width)
        return H

    def at(self, H, r):
        """The profile, linear between the nodes, at radius r."""
        for j in range(1, self.Z + 1):
            if r <= self.edges[j]:
                lo, hi = self.edges[j - 1], self.edges[j]
                return H[j - 1] + (H[j] - H[j - 1]) * (r - lo) / (hi - lo)
        return H[-1]

    def aperture(self, H):
        """The aperture's points (radius, height): a0, then the nodes beyond it."""
        pts = [(self.a0, self.at(H, self.a0))]
        pts += [(self.edges[j], H[j]) for j in range(1, self.Z + 1) if self.edges[j] > self.a0]
        return pts

    def moments(self, H):
        """Mean and RMS of the profile over the aperture, area-weighted."""
        pts = self.aperture(H)
        area = self.edges[-1] ** 2 - self.a0 ** 2

        def integral(f):
            total = 0.0
            for (ra, ha), (rb, hb) in zip(pts, pts[1:]):
                half = (rb - ra) / 2
                for x, w in GAUSS:
                    r = ra + half * (1 + x)
                    value = ha + (hb - ha) * (1 + x) / 2
                    total += w * half * f(value) * 2 * r
            return total / area

        mean = integral(lambda v: v)
        return mean, math.sqrt(max(integral(lambda v: (v - mean) ** 2), 0.0))

    def pv(self, H):
        values = [v for _, v in self.aperture(H)]
        return max(values) - min(values)


def golden(f, lo, hi, iterations=200):
    """The minimum of a convex function on [lo, hi] by golden-section search."""
    ratio = (math.sqrt(5) - 1) / 2
    a, b = lo, hi
    c = b - ratio * (b - a)
    d = a + ratio * (b - a)
    fc, fd = f(c), f(d)
    for _ in range(iterations):
        if b - a <= 1e-16 * max(abs(a), abs(b), 1e-300):
            break
        if fc <= fd:
            b, d, fd = d, c, fc
            c = b - ratio * (b - a)
            fc = f(c)
        else:
            a, c, fc = c, d, fd
            d = a + ratio * (b - a)
            fd = f(d)
    return (a + b) / 2


def references(m, errors):
    """The correction of every reference for the errors e(i)."""
    area_ok = m.edges[-1] > m.a0
    # edge: the height at the last node is linear in the correction.
    h0 = m.heights(errors, 0.0)[-1]
    h1 = m.heights(errors, 1.0)[-1]
    if h1 == h0:  # one zone on the axis: the correction moves nothing
        return {"edge": 0.0, "rms": 0.0, "pv": 0.0}
    edge = -h0 / (h1 - h0)
    # rms: RMS^2 is a quadratic in the correction; its parabola through three
    # points has its vertex at the minimum.
    def rms2(d):
        return m.moments(m.heights(errors, d))[1] ** 2 if area_ok else 0.0
    spread = max(errors) - min(errors)
    step = max(spread, 1e-3)
    fm, f0, fp = rms2(edge - step), rms2(edge), rms2(edge + step)
    curvature = fm - 2 * f0 + fp
    rms = edge + step * (fm - fp) / (2 * curvature) if curvature > 0 else edge
    # Polish once about the vertex, with a smaller step.
    step /= 16
    fm, f0, fp = rms2(rms - step), rms2(rms), rms2(rms + step)
    curvature = fm - 2 * f0 + fp
    if curvature > 0:
        rms += step * (fm - fp) / (2 * curvature)
    # pv: convex in the correction, least inside the span of -e (outside it the
    # profile runs one way and its PV grows).
    lo, hi = -max(errors) - 1e-9, -min(errors) + 1e-9
    pv = golden(lambda d: m.pv(m.heights(errors, d)), lo, hi)
    return {"edge": edge, "rms": rms, "pv": pv}


def millies_lacroix(m, errors):
    # A zone on the axis has an endless tolerance and takes no part.
    shown = [i for i in range(m.Z) if m.tol[i] < math.inf and m.visible[i]]
    errors = [errors[i] for i in shown] or errors[:1]
    tol = [m.tol[i] for i in shown] or [math.inf]
    f = lambda d: max(abs(e + d) / t for e, t in zip(errors, tol))
    lo, hi = -max(errors), -min(errors)
    d = golden(f, lo, hi) if hi > lo else lo
    return f(d), d


def best_fit(m, x):
    hs = [h for h, v in zip(m.h, m.visible) if v]
    xs = [a for a, v in zip(x, m.visible) if v]
    if len(set(h * h for h in hs)) < 2:
        return None
    slope, _ = statistics.linear_regression([h * h for h in hs], [m.k * v for v in xs])
    return -2 * m.R * slope


def strehl(sigma):
    return math.exp(-(2 * math.pi * sigma) ** 2)


def student_tail(t, nu):
    """P(|T| >= t) for Student's t, by Simpson's rule on the density after
    the substitution u = atan(x), over [atan(t), pi/2]."""
    if math.isinf(t):
        return 0.0
    c = math.exp(math.lgamma((nu + 1) / 2) - math.lgamma(nu / 2)) / math.sqrt(nu * math.pi)
    def g(u):
        x = math.tan(u)
        return c * (1 + x * x / nu) ** (-(nu + 1) / 2) * (1 + x * x) if u < math.pi / 2 else 0.0
    a, b, n = math.atan(t), math.pi / 2, 4000
    hstep = (b - a) / n
    total = g(a) + g(b) + sum((4 if k % 2 else 2) * g(a + k * hstep) for k in range(1, n))
    return 2 * total * hstep / 3


def resolution(rows):
    def step(v):
        for d in range(7):
            scaled = v * 10 ** d
            if abs(scaled - round(scaled)) <= 1e-9 * max(1.0, abs(scaled)):
                return 10.0 ** -d
        return 1e-6
    return min(max(step(v), 25.4 * step(v / 25.4)) for r in rows for v in r)


def flag_outliers(rows):
    """Flagged cells and each set's zero: the additive fit by least squares
    on the readings not flagged (solved by the normal equations), the
    largest residual tested by its externally studentised value."""
    n, z = len(rows), len(rows[0])
    flagged = set()

    def fit():
        if not flagged:
            zero = [statistics.fmean(r) for r in rows]
            mu = [statistics.fmean(rows[k][i] - zero[k] for k in range(n)) for i in range(z)]
            return mu, zero
        # Least squares of mu(i) + zero(s) over the readings not flagged, by
        # the normal equations (zero(0) = 0 fixes the constant), solved by
        # Gaussian elimination with partial pivoting.
        size = z + n - 1
        a = [[0.0] * size for _ in range(size)]
        b = [0.0] * size
        for k in range(n):
            for i in range(z):
                if (k, i) in flagged:
                    continue
                cols = [i] + ([z + k - 1] if k > 0 else [])
                for p_ in cols:
                    b[p_] += rows[k][i]
                    for q in cols:
                        a[p_][q] += 1.0
        for col in range(size):
            pivot = max(range(col, size), key=lambda r: abs(a[r][col]))
            a[col], a[pivot] = a[pivot], a[col]
            b[col], b[pivot] = b[pivot], b[col]
            for r in range(col + 1, size):
                f = a[r][col] / a[col][col]
                if f:
                    for q in range(col, size):
                        a[r][q] -= f * a[col][q]
                    b[r] -= f * b[col]
        x = [0.0] * size
        for r in range(size - 1, -1, -1):
            x[r] = (b[r] - sum(a[r][q] * x[q] for q in range(r + 1, size))) / a[r][r]
        mu = x[:z]
        offsets = [0.0] + x[z:]
        # Each set's zero: its mean with its flagged readings predicted.
        filled = [[rows[k][i] if (k, i) not in flagged else mu[i] + offsets[k] for i in range(z)]
                  for k in range(n)]
        zero = [statistics.fmean(r) for r in filled]
        mu = [statistics.fmean(filled[k][i] - zero[k] for k in range(n)) for i in range(z)]
        return mu, zero

    mu, zero = fit()
    if n < 3 or z < 3:
        return flagged, zero
    res = resolution(rows)
    spread = (n - 1) * (z - 1) / (n * z)
    while True:
        nu = (n - 1) * (z - 1) - len(flagged) - 1
        if nu < 1:
            break
        cells = [(abs(rows[s_][i] - mu[i] - zero[s_]), s_, i)
                 for s_ in range(n) for i in range(z) if (s_, i) not in flagged]
        squares = sum(e * e for e, _, _ in cells)
        e, s_, i = max(cells)
        if e / spread < 2 * res:
            break
        others = (squares - e * e / spread) / nu
        t = e / math.sqrt(others * spread) if others > 0 else math.inf
        if not student_tail(t, nu) < 0.01 / len(cells):
            break
        if (sum((k, i) not in flagged for k in range(n)) <= 2
                or sum((s_, j) not in flagged for j in range(z)) <= 2):
            break
        flagged.add((s_, i))
        mu, zero = fit()
    return flagged, zero


def average(sets, m, options):
    """Zone by zone: reading, sd, sem, n and the flagged sets."""
    sign = -1.0 if options["flip"] else 1.0
    rows = [[sign * x for x in s["readings"]] for s in sets]
    flagged, means = flag_outliers(rows)
    grand = statistics.fmean(means)
    zones = []
    for i in range(m.Z):
        moved = [r[i] - mu for r, mu in zip(rows, means)]
        marks = [n + 1 for n in range(len(rows)) if (n, i) in flagged]
        kept = [v for n, v in enumerate(moved)
                if not (options["drop_outliers"] and n + 1 in marks)]
        how = options["average"]
        if how == "median":
            value = statistics.median(kept)
        elif how == "trimmed" and len(kept) >= 3:
            value = statistics.fmean(sorted(kept)[1:-1])
        else:
            value = statistics.fmean(kept)
        sd = statistics.stdev(kept) if len(kept) >= 2 else None
        zones.append({"reading": value + grand, "sd": sd,
                      "sem": sd / math.sqrt(len(kept)) if sd is not None else None,
                      "n": len(kept), "outliers": marks})
    return zones


def strehl_diffraction(m, errors, delta, outer):
    """PSF(0) over the perfect annulus's: the heights linear on each zone, so
    the integral of exp(2 pi i W) rho d rho is in closed form segment by
    segment, the last zone's slope held out to the edge."""
    cuts = [m.a0] + [r for r in m.edges[1:] if m.a0 < r < outer] + [outer]
    H = m.heights(errors, delta)
    def w(r):
        if r <= m.edges[-1]:
            return 2 * m.at(H, r)
        slope = (H[-1] - H[-2]) / (m.edges[-1] - m.edges[-2])
        return 2 * (H[-1] + slope * (r - m.edges[-1]))
    total = 0j
    for u, v in zip(cuts, cuts[1:]):
        wu, wv = w(u), w(v)
        k = 2 * math.pi * (wv - wu) / (v - u)
        phase0 = 2 * math.pi * wu - k * u
        if abs(k) * v < 0.5:
            # The power series of exp(i k rho), where the closed form would
            # lose its digits to the cancellation of its 1 / k^2 terms.
            series, term = 0j, 1 + 0j
            for n in range(40):
                series += term * (v ** (n + 2) - u ** (n + 2)) / (n + 2)
                term *= 1j * k / (n + 1)
            total += cmath.exp(1j * phase0) * series
        else:
            f = lambda r: cmath.exp(1j * (phase0 + k * r)) * (r / (1j * k) + 1 / (k * k))
            total += f(v) - f(u)
    perfect = (outer * outer - m.a0 * m.a0) / 2
    return abs(total) ** 2 / perfect ** 2


def profile_figures(m, errors, d):
    """Heights, PV, RMS and the magnitude of the terms the heights sum up.

    A PV below 1e-9 of that magnitude is rounding, not figure: such a profile
    counts as flat, and its figures are compared with 0 to 1e-7 of the
    magnitude."""
    H = m.heights(errors, d)
    base = [v for _, v in m.aperture(m.heights(errors, 0.0))]
    unit = [v1 - v0 for (_, v1), v0 in zip(m.aperture(m.heights(errors, 1.0)), base)]
    magnitude = max(abs(b) + abs(d * u) for b, u in zip(base, unit))
    pv = m.pv(H)
    rms = m.moments(H)[1]
    if pv <= 1e-9 * magnitude:
        pv = rms = 0.0
    return H, pv, rms, magnitude


def figures(m, x, reference):
    """Every figure of averaged readings x under one reference."""
    errors = [t - v for t, v in zip(m.T, x)]
    corr = references(m, errors)
    out = {"errors": errors, "corrections": corr}
    for name, d in corr.items():
        H, pv, rms, magnitude = profile_figures(m, errors, d)
        out[name] = {"H": H, "pv": pv, "rms": rms, "magnitude": magnitude}
    out["chosen"] = out[reference]
    out["delta"] = corr[reference]
    return out


def percentile(sorted_values, p):
    pos = p * (len(sorted_values) - 1)
    lo = math.floor(pos)
    hi = min(lo + 1, len(sorted_values) - 1)
    return sorted_values[lo] + (pos - lo) * (sorted_values[hi] - sorted_values[lo])


def spread(values):
    if any(v is None for v in values):
        return None
    ordered = sorted(values)
    return {"mean": statistics.fmean(values),
            "sd": statistics.stdev(values) if len(values) > 1 else 0.0,
            "p05": percentile(ordered, 0.05), "p95": percentile(ordered, 0.95)}


def one_reference(m, errors, reference):
    d = references(m, errors)[reference]
    H, pv, rms, _ = profile_figures(m, errors, d)
    return d, H, rms, pv


def confidence(m, x, sigma, options):
    draws, seed = options["monte_carlo"], options["seed"]
    normal = Normal(seed)
    rms, pv, st, fit = [], [], [], []
    for _ in range(draws):
        xd = [v + s * normal() for v, s in zip(x, sigma)]
        errors = [t - v for t, v in zip(m.T, xd)]
        _, _, r, p = one_reference(m, errors, options["reference"])
        rms.append(2 * r)
        pv.append(2 * p)
        st.append(strehl(2 * r))
        fit.append(best_fit(m, xd))
    floor_normal = Normal(seed ^ 0x9E3779B97F4A7C15)
    perfect = []
    for _ in range(draws):
        errors = [-s * floor_normal() for s in sigma]
        perfect.append(2 * one_reference(m, errors, options["reference"])[2])
    return {"draws": draws, "seed": seed, "wavefront_rms_waves": spread(rms),
            "wavefront_pv_waves": spread(pv), "strehl": spread(st),
            "best_fit_conic": spread(fit),
            "noise_floor_wavefront_rms_waves": percentile(sorted(perfect), 0.5)}


def fritsch_carlson(u, v):
    """Tangents of the monotone cubic through the points (u, v), u increasing:
    Fritsch and Carlson (1980), the three-point mean limited to the circle of
    radius 3 and 0 where the data turn."""
    n = len(u)
    d = [(v[j + 1] - v[j]) / (u[j + 1] - u[j]) for j in range(n - 1)]
    m = [d[0]] + [(d[j - 1] + d[j]) / 2 if d[j - 1] * d[j] > 0 else 0.0
                  for j in range(1, n - 1)] + [d[-1]]
    for j in range(n - 1):
        if d[j] == 0:
            m[j] = m[j + 1] = 0.0
            continue
        a, b = m[j] / d[j], m[j + 1] / d[j]
        if a * a + b * b > 9:
            t = 3 / math.sqrt(a * a + b * b)
            m[j], m[j + 1] = t * a * d[j], t * b * d[j]
    return m


class Smooth:
    """The smooth model of the surface, worked out on its own: the slope error
    the monotone cubic c through (0, 0) and (h(i), k (e(i) - mean e) h(i) / R^2),
    held beyond the last h, plus the refocus k (mean e + delta) rho / R^2; the
    heights by Simpson's rule on a fine grid (exact for the cubic), its roots
    bisected for the PV."""

    STEPS = 48

    def __init__(self, m, errors):
        self.m = m
        self.ebar = statistics.fmean(errors)
        self.u, self.v = [0.0], [0.0]
        for h, e in zip(m.h, errors):
            if h > self.u[-1]:
                self.u.append(h)
                self.v.append(m.k * (e - self.ebar) * h / m.R ** 2)
        self.t = fritsch_carlson(self.u, self.v) if len(self.u) > 1 else [0.0]
        # The grid: every knot, a0 and r(Z), each piece cut in STEPS.
        top = max(m.edges[-1], self.u[-1])
        marks = sorted(set(self.u + [m.a0, m.edges[-1], top]))
        grid = [0.0]
        for a, b in zip(marks, marks[1:]):
            # Each piece ends exactly on its mark, so that a0 and r(Z) are grid points.
            grid += [a + (b - a) * n / self.STEPS for n in range(1, self.STEPS)] + [b]
        self.grid = grid
        self.c_height = [0.0]
        for a, b in zip(grid, grid[1:]):
            self.c_height.append(self.c_height[-1] + self.simpson(a, b))

    def cubic(self, r):
        u, v, t = self.u, self.v, self.t
        if r >= u[-1]:
            return v[-1]
        j = max(i for i in range(len(u)) if u[i] <= r)
        w = u[j + 1] - u[j]
        s = (r - u[j]) / w
        return ((2 * s ** 3 - 3 * s ** 2 + 1) * v[j] + (s ** 3 - 2 * s ** 2 + s) * w * t[j]
                + (-2 * s ** 3 + 3 * s ** 2) * v[j + 1] + (s ** 3 - s ** 2) * w * t[j + 1])

    def simpson(self, a, b):
        return (b - a) / 6 * (self.cubic(a) + 4 * self.cubic((a + b) / 2) + self.cubic(b))

    def unit(self, r):  # waves per mm of correction
        return self.m.k * r * r / (2 * self.m.R ** 2 * self.m.lam)

    def height(self, r, delta, near=None):
        """H(r) in waves; near: a grid index at or below r."""
        if near is None:
            near = max(i for i, g in enumerate(self.grid) if g <= r)
        c = self.c_height[near] + self.simpson(self.grid[near], r)
        return c / self.m.lam + (self.ebar + delta) * self.unit(r)

    def slope(self, r, delta):
        return self.cubic(r) + self.m.k * (self.ebar + delta) * r / self.m.R ** 2

    def aperture(self):
        return [i for i, g in enumerate(self.grid) if self.m.a0 <= g <= self.m.edges[-1]]

    def pv(self, delta):
        idx = self.aperture()
        values = [self.height(self.grid[i], delta, i) for i in idx]
        for i, j in zip(idx, idx[1:]):
            a, b = self.grid[i], self.grid[j]
            sa, sb = self.slope(a, delta), self.slope(b, delta)
            if sa * sb < 0:
                for _ in range(100):
                    mid = (a + b) / 2
                    if (self.slope(mid, delta) < 0) == (sa < 0):
                        a = mid
                    else:
                        b = mid
                values.append(self.height((a + b) / 2, delta, i))
        return max(values) - min(values)

    def rms(self, delta):
        idx = self.aperture()
        area = self.m.edges[-1] ** 2 - self.m.a0 ** 2
        def integral(f):
            total = 0.0
            for i, j in zip(idx, idx[1:]):
                a, b = self.grid[i], self.grid[j]
                for x, w in GAUSS:
                    r = (a + b) / 2 + (b - a) / 2 * x
                    total += w * (b - a) / 2 * f(self.height(r, delta, i)) * 2 * r
            return total / area
        mean = integral(lambda h: h)
        return math.sqrt(max(integral(lambda h: (h - mean) ** 2), 0.0))

    def correction(self, reference):
        rz = self.m.edges[-1]
        if reference == "edge":
            return -self.height(rz, 0.0) / self.unit(rz)
        if reference == "rms":
            # RMS^2 is quadratic in the correction: the vertex of its parabola.
            f = lambda d: self.rms(d) ** 2
            step = 0.05
            d0 = self.correction("edge")
            fm, f0, fp = f(d0 - step), f(d0), f(d0 + step)
            curvature = fm - 2 * f0 + fp
            return d0 + step * (fm - fp) / (2 * curvature) if curvature > 0 else d0
        pv0 = self.pv(0.0)
        span = self.unit(rz) - self.unit(self.m.a0)
        if pv0 <= 0 or span <= 0:
            return 0.0
        return golden(self.pv, -2 * pv0 / span, 2 * pv0 / span, iterations=120)


def smooth_wavefront(m, errors, reference):
    """The wavefront PV and RMS under the smooth model, with its own reference."""
    model = Smooth(m, errors)
    d = model.correction(reference)
    return 2 * model.pv(d), 2 * model.rms(d)


def inverse(pv):
    return None if pv == 0 else 1 / pv


def unit_codes(nb, sets, options, fit):
    """Lengths that fit only in the other unit: a millimetre diameter under
    the program's 50 mm, and readings whose conic is far from the mirror's
    (beyond half of it) as written and near it (within a quarter, at a
    wavefront RMS of at most 0.25 waves) once scaled by 25.4."""
    codes = []
    in_mm = getattr(nb, "units", "mm") == "mm"
    if in_mm and nb.diameter < 50:
        codes.append("diameter_in_inches")
    b = nb.conic
    if fit is None or abs(b) < 0.1 or abs(fit - b) <= 0.5 * abs(b):
        return codes
    factor = MM_PER_INCH if in_mm else 1 / MM_PER_INCH
    scaled = [dict(s, readings=[r * factor for r in s["readings"]]) for s in sets]
    other = analyse(nb, scaled, options, monte_carlo=False, units=False)
    other_fit = other["best_fit_conic"]
    if (other_fit is not None and abs(other_fit - b) <= 0.25 * abs(b)
            and other["wavefront"]["rms_waves"] <= 0.25):
        codes.append("readings_in_inches" if in_mm else "readings_in_mm")
    return codes


def slip_codes(sets, zones):
    """A flagged reading that, divided by 10, 100, 0.1 or 0.01, lands within
    15 % of the median of its zone's other raw readings, and three times
    nearer than as typed: a slipped decimal point."""
    codes = []
    for i, z in enumerate(zones):
        for flagged in z["outliers"]:
            others = [s["readings"][i] for n, s in enumerate(sets) if n != flagged - 1]
            if not others:
                continue
            median = statistics.median(others)
            typed = sets[flagged - 1]["readings"][i]
            for power in (10.0, 100.0, 0.1, 0.01):
                off = abs(typed / power - median)
                if median != 0 and off <= 0.15 * abs(median) and 3 * off < abs(typed - median):
                    codes.append("typing_slip")
                    break
    return codes


def analyse(nb, sets, options, monte_carlo=True, units=True):
    m = Mirror(nb, options["wavelength"] or nb.wavelength_nm)
    zones = average(sets, m, options)
    x = [z["reading"] for z in zones]
    f = figures(m, x, options["reference"])
    errors, delta, chosen = f["errors"], f["delta"], f["chosen"]
    result = {"correction_mm": delta, "zones": [], "airy_radius_mm": m.airy}
    ratios = []
    for i, z in enumerate(zones):
        ta = m.k * (errors[i] + delta) * m.h[i] / m.R
        if m.visible[i]:
            ratios.append(ta / m.airy)
        else:
            ta = None
        result["zones"].append({
            "outer_radius_mm": m.edges[i + 1], "effective_radius_mm": m.h[i],
            "reading_mm": z["reading"], "sd_mm": z["sd"], "sem_mm": z["sem"], "n": z["n"],
            "outliers": z["outliers"], "theoretical_mm": m.T[i], "error_mm": errors[i],
            "corrected_error_mm": errors[i] + delta, "height_waves": chosen["H"][i + 1],
            "ta_over_airy": None if ta is None else ta / m.airy, "ml_tolerance_mm": m.tol[i]})
    result["surface"] = {"pv_waves": chosen["pv"], "rms_waves": chosen["rms"],
                         "lambda_over_n": inverse(chosen["pv"])}
    sw = 2 * chosen["rms"]
    result["wavefront"] = {"pv_waves": 2 * chosen["pv"], "rms_waves": sw,
                           "lambda_over_n": inverse(2 * chosen["pv"]), "strehl": strehl(sw),
                           "strehl_marechal": max(0.0, 1 - (2 * math.pi * sw) ** 2),
                           "strehl_diffraction": strehl_diffraction(m, errors, delta,
                                                                    m.edges[-1])}
    result["by_reference"] = {
        name: {"correction_mm": f["corrections"][name], "surface_pv_waves": f[name]["pv"],
               "wavefront_rms_waves": 2 * f[name]["rms"], "strehl": strehl(2 * f[name]["rms"])}
        for name in ("edge", "rms", "pv")}
    fit = best_fit(m, x)
    result["best_fit_conic"] = fit
    worst = max((abs(r) for r in ratios), default=0.0)
    result["couder"] = {"max_ratio": worst, "correction_mm": delta, "pass": worst <= 1}
    ratio, ml_delta = millies_lacroix(m, errors)
    result["millies_lacroix"] = {"ratio": ratio, "correction_mm": ml_delta, "pass": ratio <= 1}
    codes = []
    b = nb.conic
    if fit is not None:
        if abs(b) >= 0.1 and fit * b < 0:
            codes.append("readings_reversed")
        if abs(b + 1) <= 0.05 and abs(fit + 0.5) <= 0.15:
            codes.append("radius_is_focal_length")
        if abs(b + 1) <= 0.05 and abs(fit + 2) <= 0.4:
            codes.append("radius_is_doubled")
    if m.Z < 3:
        codes.append("few_zones")
    if any(z["outliers"] for z, v in zip(zones, m.visible) if v):
        codes.append("outliers")
    # Readings no mirror can show: no focus brings every zone within 20
    # tolerances, and some zone lies beyond them at the median focus.
    shown = [i for i in range(m.Z) if m.visible[i] and m.tol[i] < math.inf]
    if shown and ratio > 20:
        focus = statistics.median(-errors[i] for i in shown)
        if any(abs(errors[i] + focus) / m.tol[i] > 20 for i in shown):
            codes.append("implausible_readings")
    other_pv, other_rms = smooth_wavefront(m, errors, options["reference"])
    result["other_model"] = {"wavefront_pv_waves": other_pv, "wavefront_rms_waves": other_rms,
                             "strehl": strehl(other_rms)}
    if units:
        codes += unit_codes(nb, sets, options, fit)
        codes += slip_codes(sets, zones)
    result["warning_codes"] = codes
    result["glass_to_remove"] = glass_to_remove(m, chosen["H"])
    result["confidence"] = None
    if monte_carlo and options["monte_carlo"] > 0 and (len(sets) >= 2 or options["reading_sd"]):
        if options["reading_sd"]:
            sigma = [options["reading_sd"] / math.sqrt(z["n"]) for z in zones]
        else:
            sigma = [z["sem"] or 0.0 for z in zones]
        result["confidence"] = confidence(m, x, sigma, options)
    if monte_carlo:
        c = result["confidence"]
        band = None
        if c is not None and c["wavefront_rms_waves"] is not None:
            band = c["wavefront_rms_waves"]["p95"] - c["wavefront_rms_waves"]["p05"]
        result["margins"] = mm = margins(nb, x, options, band)
        # A spread and a band equal to their rounding (a flat profile) decide
        # nothing: the warning is then not compared.
        mm["tie"] = band is not None and abs(mm["spread"] - band) <= (
            1e-5 * 2 * max(chosen["magnitude"], 0.0) + 1e-12)
        if mm["dominates"] and not mm["tie"]:
            codes.append("model_dominates")
        result["zernike"] = zernike(m, chosen["H"])
    result["_scale"] = {"heights": max(chosen["magnitude"], 1e-300),
                        "mm": max(abs(v) for v in x + m.T + errors + [1e-300]),
                        "ta": max(m.k * (abs(e) + abs(delta)) * h / (m.R * m.airy)
                                  for e, h in zip(errors, m.h)),
                        "strehl": 1.0,
                        "by_reference": {n: f[n]["magnitude"] for n in ("edge", "rms", "pv")},
                        "glass_nm": max(chosen["magnitude"], 1e-300) * m.lam * 1e6,
                        "area_mm2": math.pi * m.edges[-1] ** 2}
    return result


# --------------------------------------------------------------------------
# Margins and the structural spread: the readings reduced again on a mirror
# with one length moved, then under each model and rule.


def headline(nb, x, options, model="steps"):
    """The headline figures of averaged readings x; the smooth model by its
    own reference (to the accuracy of its grid)."""
    m = Mirror(nb, options["wavelength"] or nb.wavelength_nm)
    f = figures(m, x, options["reference"])
    errors = f["errors"]
    if model == "steps":
        delta, pv, rms = f["delta"], 2 * f["chosen"]["pv"], 2 * f["chosen"]["rms"]
    else:
        smooth = Smooth(m, errors)
        delta = smooth.correction(options["reference"])
        pv, rms = 2 * smooth.pv(delta), 2 * smooth.rms(delta)
    couder = max((abs(m.k * (errors[i] + delta) * m.h[i] / m.R / m.airy)
                  for i in range(m.Z) if m.visible[i]), default=0.0)
    return {"wavefront_pv_waves": pv, "wavefront_rms_waves": rms, "strehl": strehl(rms),
            "best_fit_conic": best_fit(m, x), "couder_max_ratio": couder,
            "millies_lacroix_ratio": millies_lacroix(m, errors)[0]}


def reducible(nb):
    z = nb.zones
    if nb.radius <= 0 or nb.diameter <= 0 or not z or z[0] <= 0:
        return False
    if any(b <= a for a, b in zip(z, z[1:])):
        return False
    if nb.obstruction < 0 or max(nb.obstruction, nb.hole) / 2 >= z[-1]:
        return False
    if nb.rule == "listed":
        edges = [0.0] + list(z)
        if any(not (edges[i] <= h <= edges[i + 1]) for i, h in enumerate(nb.listed)):
            return False
    # The conic's surface out to the last zone.
    return all(nb.radius ** 2 - (1 + nb.conic) * r * r >= 0 for r in z)


def moved(nb, length, zone, by):
    other = copy.copy(nb)
    if length == "radius_of_curvature":
        other.radius = nb.radius + by
    elif length == "diameter":
        other.diameter = nb.diameter + by
    elif length == "zone_radius":
        other.zones = list(nb.zones)
        other.zones[zone - 1] += by
        if nb.rule == "listed":
            other.listed = list(nb.listed)
            other.listed[zone - 1] += by
    elif length == "obstruction":
        other.obstruction = nb.obstruction + by
    else:
        other.source_offset = nb.source_offset + by
    return other


def margins(nb, x, options, band):
    nominal = headline(nb, x, options)
    lengths = [("radius_of_curvature", None, 1.0), ("diameter", None, 1.0)]
    lengths += [("zone_radius", i + 1, 0.5) for i in range(len(nb.zones))]
    lengths += [("obstruction", None, 1.0), ("source_offset", None, 1.0)]
    out = []
    for length, zone, step in lengths:
        for by in (step, -step):
            other = moved(nb, length, zone, by)
            if reducible(other):
                fig = headline(other, x, options)
                out.append({"length": length, "zone": zone, "step_mm": by,
                            "change": {k: (None if fig[k] is None or nominal[k] is None
                                           else fig[k] - nominal[k]) for k in fig}})
                break
        else:  # neither way makes a mirror: no change to state
            out.append({"length": length, "zone": zone, "step_mm": step,
                        "change": {k: None for k in nominal}})
    cases = []
    rules = ["mean", "rms", "carlin"] + (["listed"] if nb.rule == "listed" else [])
    for model in ("steps", "smooth"):
        for rule in rules:
            other = copy.copy(nb)
            other.rule = rule
            cases.append({"surface_model": model, "effective_radius": rule,
                          "chosen": model == "steps" and rule == nb.rule,
                          **headline(other, x, options, model)})
    rms = [c["wavefront_rms_waves"] for c in cases]
    spread = max(rms) - min(rms)
    return {"nominal": nominal, "lengths": out, "structural": cases, "spread": spread,
            "band": band, "dominates": band is not None and spread > band}


# --------------------------------------------------------------------------
# The Zernike terms, by exact integrals of the piecewise-linear wavefront


def radial_coefficients(n):
    """The coefficients of u^k in R_n^0(u)."""
    c = [0.0] * (n + 1)
    for s in range(n // 2 + 1):
        c[n - 2 * s] = ((-1) ** s * math.factorial(n - s)
                        / (math.factorial(s) * math.factorial(n // 2 - s) ** 2))
    return c


def solve_linear(a, b):
    n = len(b)
    a = [row[:] + [b[i]] for i, row in enumerate(a)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(a[r][c]))
        a[c], a[p] = a[p], a[c]
        for r in range(n):
            if r != c:
                f = a[r][c] / a[c][c]
                a[r] = [v - f * w for v, w in zip(a[r], a[c])]
    return [a[i][n] / a[i][i] for i in range(n)]


def zernike(m, H):
    """Piston and R_2 ... R_10 fitted to the wavefront 2 H (linear between
    the aperture's points) over the annulus, u = r / r(Z): the integrals of
    u^k u du in closed form on each segment, in exact rational arithmetic
    from the floating-point data, and the normal equations solved exactly,
    so that a narrow annulus, whose equations are ill-conditioned, costs this
    check no digits."""
    edge = m.edges[-1]
    pts = [(Fraction(r / edge), Fraction(2 * v)) for r, v in m.aperture(H)]
    orders = [0, 2, 4, 6, 8, 10]
    coef = [[Fraction(round(c)) for c in radial_coefficients(n)] for n in orders]

    def power(k, ua, ub):  # integral of u^k u du
        return (ub ** (k + 2) - ua ** (k + 2)) / (k + 2)

    lo = pts[0][0]
    one = Fraction(1)
    moments = [power(k, lo, one) for k in range(2 * len(coef[-1]))]
    gram = [[sum(ci * cj * moments[k + l] for k, ci in enumerate(a) for l, cj in enumerate(b))
             for b in coef] for a in coef]
    rhs = [Fraction(0)] * len(orders)
    for (ua, wa), (ub, wb) in zip(pts, pts[1:]):
        q = (wb - wa) / (ub - ua)
        p = wa - q * ua  # W = p + q u on the segment
        for i, a in enumerate(coef):
            rhs[i] += sum(c * (p * power(k, ua, ub) + q * power(k + 1, ua, ub))
                          for k, c in enumerate(a))
    c = [float(x) for x in solve_linear(gram, rhs)]
    # The condition of the normal equations (1-norm), which a narrow annulus
    # makes large: the program's coefficients then hold fewer digits.
    floats = [[float(v) for v in row] for row in gram]
    inverse = [solve_linear(floats, [float(i == j) for i in range(len(orders))])
               for j in range(len(orders))]
    norm = lambda a: max(sum(abs(v) for v in row) for row in a)  # noqa: E731
    condition = norm(floats) * norm(inverse)
    lo = float(lo)
    pts = [(float(u), float(w)) for u, w in pts]
    area = (1 - lo * lo) / 2
    # What the terms leave, integrated directly: the three-point rule on
    # pieces of at most 1/256 of the radius.
    def fitted(u):
        return sum(ci * sum(a * u ** k for k, a in enumerate(co)) for ci, co in zip(c, coef))
    left = 0.0
    for (ua, wa), (ub, wb) in zip(pts, pts[1:]):
        pieces = max(2, math.ceil(256 * (ub - ua)))
        for piece in range(pieces):
            a = ua + (ub - ua) * piece / pieces
            b = ua + (ub - ua) * (piece + 1) / pieces
            half = (b - a) / 2
            for x, w in GAUSS:
                u = a + half * (1 + x)
                value = wa + (wb - wa) * (u - ua) / (ub - ua)
                left += w * half * (value - fitted(u)) ** 2 * u
    residual = math.sqrt(max(0.0, left / area))
    terms = [{"order": n, "peak_waves": c[i], "rms_waves": c[i] / math.sqrt(n + 1)}
             for i, n in enumerate(orders) if n > 0]
    return {"terms": terms, "residual": residual, "inner": lo * edge, "edge": edge,
            "wavelength_nm": m.lam * 1e6, "condition": condition}


def glass_to_remove(m, H):
    """G = H - min H over the aperture, in nm of surface: at the nodes, its
    largest value and the volume 2 pi integral of G r dr in mm^3, by the same
    Gauss-Legendre rule on each segment of the aperture."""
    nm = m.lam * 1e6
    pts = m.aperture(H)
    low = min(v for _, v in pts)
    total = 0.0
    for (ra, ha), (rb, hb) in zip(pts, pts[1:]):
        half = (rb - ra) / 2
        for x, w in GAUSS:
            r = ra + half * (1 + x)
            value = ha + (hb - ha) * (1 + x) / 2
            total += w * half * (value - low) * r
    return {"max_nm": (max(v for _, v in pts) - low) * nm,
            "volume_mm3": 2 * math.pi * total * m.lam,
            "profile_nm": [(h - low) * nm for h in H],
            "at": lambda r: (m.at(H, r) - low) * nm}


# --------------------------------------------------------------------------
# Comparison with the report


class Comparison:
    def __init__(self, label):
        self.label = label
        self.faults = []

    def number(self, key, got, want, scale=0.0):
        if want is None or (isinstance(want, float) and math.isinf(want)):
            if got is not None:
                self.faults.append(f"{key}: report {got!r}, expected null")
            return
        if not isinstance(got, (int, float)) or isinstance(got, bool):
            self.faults.append(f"{key}: report {got!r}, expected {want!r}")
            return
        if abs(got - want) > TOLERANCE * max(abs(want), scale, 1e-300):
            self.faults.append(f"{key}: report {got!r}, expected {want!r}")

    def equal(self, key, got, want):
        if got != want:
            self.faults.append(f"{key}: report {got!r}, expected {want!r}")


def near(value, threshold):
    return value is not None and abs(value - threshold) < 1e-9


def compare(report, mine, c, options):
    s = mine["_scale"]
    for key in ("mirror", "session", "average", "reference", "correction_mm", "zones", "surface",
                "wavefront", "by_reference", "best_fit_conic", "airy_radius_mm", "couder",
                "millies_lacroix", "warnings", "confidence", "history"):
        if key not in report:
            c.faults.append(f"missing key {key}")
    if c.faults:
        return
    spread_mm = s["mm"]
    c.equal("average", report["average"], options["average"])
    c.equal("reference", report["reference"], options["reference"])
    c.number("correction_mm", report["correction_mm"], mine["correction_mm"], spread_mm)
    if len(report["zones"]) != len(mine["zones"]):
        c.faults.append("zone count differs")
        return
    heights = s["heights"]
    for i, (rz, mz) in enumerate(zip(report["zones"], mine["zones"])):
        for key, want in mz.items():
            where = f"zones[{i}].{key}"
            if key == "outliers":
                c.equal(where, rz.get(key), want)
            elif key == "n":
                c.equal(where, rz.get(key), want)
            elif key == "height_waves":
                c.number(where, rz.get(key), want, heights)
            elif key == "ta_over_airy":
                c.number(where, rz.get(key), want, s["ta"])
            elif key in ("sd_mm", "sem_mm"):
                c.number(where, rz.get(key), want, spread_mm)
            else:
                c.number(where, rz.get(key), want, spread_mm)
    for group in ("surface", "wavefront"):
        for key, want in mine[group].items():
            scale = 1.0 if key.startswith("strehl") else 0.0 if key == "lambda_over_n" else heights
            c.number(f"{group}.{key}", report[group].get(key), want, scale)
    for name, fig in mine["by_reference"].items():
        for key, want in fig.items():
            scale = {"correction_mm": spread_mm, "strehl": 1.0}.get(key, s["by_reference"][name])
            c.number(f"by_reference.{name}.{key}", report["by_reference"][name].get(key), want,
                     scale)
    # The other model of the surface: the smooth one, worked out apart, to
    # the accuracy of its grid (1e-6 of the heights).
    if report.get("surface_model", "steps") == "steps" and "other_model" in report:
        for key, want in mine["other_model"].items():
            got = report["other_model"].get(key)
            scale = 1.0 if key == "strehl" else heights
            limit = max(1e-6 * max(abs(want), scale), 1e-12)
            if not isinstance(got, (int, float)) or abs(got - want) > limit:
                c.faults.append(f"other_model.{key}: report {got!r}, expected {want!r}")
    else:
        c.faults.append("missing key other_model")
    c.number("best_fit_conic", report["best_fit_conic"], mine["best_fit_conic"], 1.0)
    c.number("airy_radius_mm", report["airy_radius_mm"], mine["airy_radius_mm"])
    c.number("couder.max_ratio", report["couder"]["max_ratio"], mine["couder"]["max_ratio"],
             s["ta"])
    if not near(mine["couder"]["max_ratio"], 1):
        c.equal("couder.pass", report["couder"]["pass"], mine["couder"]["pass"])
    ml = mine["millies_lacroix"]
    c.number("millies_lacroix.ratio", report["millies_lacroix"]["ratio"], ml["ratio"])
    c.number("millies_lacroix.correction_mm", report["millies_lacroix"]["correction_mm"],
             ml["correction_mm"], spread_mm)
    if not near(ml["ratio"], 1):
        c.equal("millies_lacroix.pass", report["millies_lacroix"]["pass"], ml["pass"])
    fit = mine["best_fit_conic"]
    if not any(near(fit, t) for t in (0.0, -0.35, -0.65, -1.6, -2.4)):
        codes = [w.get("code") for w in report["warnings"]]
        if mine.get("margins", {}).get("tie"):
            codes = [code for code in codes if code != "model_dominates"]
        c.equal("warnings", codes, mine["warning_codes"])
    for w in report["warnings"]:
        if not w.get("message"):
            c.faults.append(f"warning {w.get('code')} without a message")
    glass, rg = mine["glass_to_remove"], report.get("glass_to_remove")
    if rg is None:
        c.faults.append("missing key glass_to_remove")
    else:
        scale_nm = s["glass_nm"]
        c.number("glass_to_remove.max_nm", rg["max_nm"], glass["max_nm"], scale_nm)
        c.number("glass_to_remove.volume_mm3", rg["volume_mm3"], glass["volume_mm3"],
                 scale_nm * 1e-6 * s["area_mm2"])
        for j, want in enumerate(glass["profile_nm"]):
            c.number(f"glass_to_remove.profile_nm[{j}]", rg["profile_nm"][j], want, scale_nm)
        # Where the glass stands highest: the profile's value there is the largest.
        c.number("glass_to_remove at at_radius_mm", glass["at"](rg["at_radius_mm"]),
                 glass["max_nm"], scale_nm)
    check_margins(report, mine, c, s)
    mc, rc = mine["confidence"], report["confidence"]
    if (mc is None) != (rc is None):
        c.faults.append(f"confidence: report {rc!r}, expected {mc!r}")
    elif mc is not None:
        c.equal("confidence.draws", rc["draws"], mc["draws"])
        c.equal("confidence.seed", rc["seed"], mc["seed"])
        for key in ("wavefront_rms_waves", "wavefront_pv_waves", "strehl", "best_fit_conic"):
            if mc[key] is None:
                if any(rc[key][k] is not None for k in ("mean", "sd", "p05", "p95")):
                    c.faults.append(f"confidence.{key}: expected nulls")
                continue
            for k in ("mean", "sd", "p05", "p95"):
                scale = abs(mc[key]["mean"]) + mc[key]["sd"]
                if key.startswith("wavefront"):
                    scale = max(scale, heights)
                c.number(f"confidence.{key}.{k}", rc[key][k], mc[key][k], scale)
        c.number("confidence.noise_floor_wavefront_rms_waves",
                 rc["noise_floor_wavefront_rms_waves"], mc["noise_floor_wavefront_rms_waves"],
                 heights)


FIGURE_SCALES = {"wavefront_pv_waves": "heights", "wavefront_rms_waves": "heights",
                 "strehl": 1.0, "best_fit_conic": 1.0, "couder_max_ratio": "ta",
                 "millies_lacroix_ratio": 1.0}


def check_margins(report, mine, c, s):
    """The margins, the structural spread and the Zernike terms."""
    rm, mm = report.get("margins"), mine.get("margins")
    if rm is None or mm is None:
        c.faults.append("missing key margins")
        return

    def scale_of(key, factor=2.0):
        # A flat profile's figures are its rounding: a floor of 1e-5 (of the
        # Airy disc, of the tolerance, of a wave), so that no difference
        # below 1e-12 counts.
        v = FIGURE_SCALES[key]
        return max(factor * (s[v] if isinstance(v, str) else v), 1e-5)

    def figures_agree(where, got, want, tolerance=None):
        for key, value in want.items():
            if tolerance is None:
                c.number(f"{where}.{key}", got.get(key), value, scale_of(key))
            elif value is not None and (got.get(key) is None
                                        or abs(got[key] - value) > tolerance * scale_of(key)):
                c.faults.append(f"{where}.{key}: report {got.get(key)!r}, expected {value!r}")

    figures_agree("margins.nominal", rm["nominal"], mm["nominal"])
    if len(rm["lengths"]) != len(mm["lengths"]):
        c.faults.append(f"margins.lengths: {len(rm['lengths'])} lengths, expected "
                        f"{len(mm['lengths'])}")
    else:
        for k, (got, want) in enumerate(zip(rm["lengths"], mm["lengths"])):
            where = f"margins.lengths[{k}]"
            c.equal(f"{where}.length", got["length"], want["length"])
            c.equal(f"{where}.zone", got["zone"], want["zone"])
            c.number(f"{where}.step_mm", got["step_mm"], want["step_mm"])
            figures_agree(f"{where}.change", got["change"], want["change"])
    if len(rm["structural"]) != len(mm["structural"]):
        c.faults.append("margins.structural: wrong count of cases")
        return
    for k, (got, want) in enumerate(zip(rm["structural"], mm["structural"])):
        where = f"margins.structural[{k}]"
        for key in ("surface_model", "effective_radius", "chosen"):
            c.equal(f"{where}.{key}", got[key], want[key])
        figures = {key: want[key] for key in FIGURE_SCALES}
        # The smooth model to the accuracy of this check's grid.
        figures_agree(where, got, figures, None if want["surface_model"] == "steps" else 1e-6)
    spread = rm["structural_spread_wavefront_rms_waves"]
    if spread is None or abs(spread - mm["spread"]) > 1e-6 * scale_of("wavefront_rms_waves"):
        c.faults.append(f"margins.structural_spread: report {spread!r}, expected {mm['spread']!r}")
    c.number("margins.monte_carlo_band", rm["monte_carlo_band_wavefront_rms_waves"], mm["band"],
             scale_of("wavefront_rms_waves"))
    if not mm["tie"]:
        c.equal("margins.model_dominates", rm["model_dominates"], mm["dominates"])

    rz, mz = report.get("zernike"), mine.get("zernike")
    if rz is None:
        c.faults.append("missing key zernike")
        return
    c.number("zernike.wavelength_nm", rz["wavelength_nm"], mz["wavelength_nm"])
    c.number("zernike.inner_radius_mm", rz["inner_radius_mm"], mz["inner"], mz["edge"])
    c.number("zernike.normalisation_radius_mm", rz["normalisation_radius_mm"], mz["edge"])
    c.equal("zernike.null", rz["null"], "removed")
    # The program's rounding, a part in 1e14, grows with the square root of
    # the condition (it solves by QR); this check's is exact.
    digits = max(1.0, 1e-14 * math.sqrt(mz["condition"]) / TOLERANCE)
    noll = {2: 4, 4: 11, 6: 22, 8: 37, 10: 56}
    fringe = {2: 3, 4: 8, 6: 15, 8: 24, 10: 35}
    for k, (got, want) in enumerate(zip(rz["terms"], mz["terms"])):
        n = want["order"]
        where = f"zernike.terms[{k}]"
        c.equal(f"{where}.order", got["order"], n)
        c.equal(f"{where}.noll", got["noll"], noll[n])
        c.equal(f"{where}.fringe_from_0", got["fringe_from_0"], fringe[n])
        for key in ("peak_waves", "rms_waves"):
            c.number(f"{where}.{key}", got[key], want[key], 2 * s["heights"] * digits)
            c.number(f"{where}.{key[:-6]}_nm", got[key[:-6] + "_nm"],
                     want[key] * mz["wavelength_nm"],
                     2 * s["heights"] * mz["wavelength_nm"] * digits)
    residual = rz["residual_rms_waves"]
    if residual is None or abs(residual - mz["residual"]) > 1e-6 * 2 * s["heights"] * digits:
        c.faults.append(f"zernike.residual_rms_waves: report {residual!r}, expected "
                        f"{mz['residual']!r}")


def check_notebook(path, report_bin, options, extra_args):
    nb = read_notebook(path)
    c = Comparison(path)
    args = [report_bin, path, "--json"] + extra_args
    run = subprocess.run(args, capture_output=True, text=True)
    if run.returncode != 0:
        c.faults.append(f"exit status {run.returncode}: {run.stderr.strip()}")
        return c
    try:
        report = json.loads(run.stdout)
    except json.JSONDecodeError as e:
        c.faults.append(f"JSON does not parse: {e}")
        return c
    name = (report.get("session") or {}).get("name")
    chosen = [s for s in nb.sessions if s["name"] == name]
    if not chosen:
        c.faults.append(f"session {name!r} not among {[s['name'] for s in nb.sessions]}")
        return c
    if options.get("session") is None and chosen[0] is not nb.sessions[-1]:
        c.faults.append(f"session {name!r} is not the latest, {nb.sessions[-1]['name']!r}")
    sets = chosen[0]["sets"]
    c.equal("session.sets", report["session"].get("sets"), len(sets))
    c.equal("session.dates", report["session"].get("dates"), [s["date"] for s in sets])
    mirror = report.get("mirror", {})
    c.equal("mirror.name", mirror.get("name"), nb.name or os.path.splitext(os.path.basename(path))[0])
    c.number("mirror.diameter_mm", mirror.get("diameter_mm"), nb.diameter)
    c.number("mirror.radius_of_curvature_mm", mirror.get("radius_of_curvature_mm"), nb.radius)
    c.number("mirror.conic", mirror.get("conic"), nb.conic, 1.0)
    c.equal("mirror.tester", mirror.get("tester"), nb.tester)
    c.number("mirror.obstruction_mm", mirror.get("obstruction_mm"), nb.obstruction, nb.diameter)
    c.number("mirror.hole_mm", mirror.get("hole_mm"), nb.hole, nb.diameter)
    c.number("mirror.source_offset_mm", mirror.get("source_offset_mm"), nb.source_offset,
             nb.diameter)
    c.equal("mirror.source_beside", mirror.get("source_beside"), nb.source_beside)
    distance = (nb.source_distance or nb.radius) if nb.tester == "fixed" else None
    c.number("mirror.source_distance_mm", mirror.get("source_distance_mm"), distance)
    c.equal("mirror.theory", mirror.get("theory"),
            "closed_form" if nb.tester == "moving" and nb.source_offset == 0 else "rays")
    c.number("mirror.wavelength_nm", mirror.get("wavelength_nm"),
             options["wavelength"] or nb.wavelength_nm)
    c.equal("mirror.effective_radius", mirror.get("effective_radius"), nb.rule)
    mine = analyse(nb, sets, options)
    compare(report, mine, c, options)
    history = report.get("history", [])
    if len(history) != len(nb.sessions):
        c.faults.append(f"history has {len(history)} sessions, expected {len(nb.sessions)}")
    else:
        for n, (entry, session) in enumerate(zip(history, nb.sessions)):
            h = analyse(nb, session["sets"], options, monte_carlo=False)
            c.equal(f"history[{n}].session", entry.get("session"), session["name"])
            c.equal(f"history[{n}].sets", entry.get("sets"), len(session["sets"]))
            c.equal(f"history[{n}].date", entry.get("date"), session["date"])
            scale = h["_scale"]["heights"]
            c.number(f"history[{n}].wavefront_pv_waves", entry.get("wavefront_pv_waves"),
                     h["wavefront"]["pv_waves"], scale)
            c.number(f"history[{n}].wavefront_rms_waves", entry.get("wavefront_rms_waves"),
                     h["wavefront"]["rms_waves"], scale)
            c.number(f"history[{n}].strehl", entry.get("strehl"), h["wavefront"]["strehl"], 1.0)
            c.number(f"history[{n}].surface_lambda_over_n", entry.get("surface_lambda_over_n"),
                     h["surface"]["lambda_over_n"])
    return c


def parse_report_options(args):
    """The options of a report command line that change the figures."""
    o = {"average": "mean", "reference": "rms", "flip": False, "drop_outliers": False,
         "monte_carlo": 2000, "seed": 1, "reading_sd": None, "wavelength": None, "session": None}
    it = iter(args)
    for a in it:
        key, _, value = a.partition("=")
        if key in ("--flip", "--drop-outliers"):
            o[key[2:].replace("-", "_")] = True
            continue
        value = value or next(it)
        if key == "--average":
            o["average"] = value
        elif key == "--reference":
            o["reference"] = value
        elif key == "--monte-carlo":
            o["monte_carlo"] = int(value)
        elif key == "--seed":
            o["seed"] = int(value)
        elif key == "--reading-sd":
            o["reading_sd"] = float(value)
        elif key == "--wavelength":
            o["wavelength"] = float(value)
        else:
            raise SystemExit(f"analysis_check: option {key} is not understood here")
    return o


# --------------------------------------------------------------------------
# Random notebooks


def number(x):
    return repr(float(x))


def random_notebook(rng):
    """The text of a random notebook and the report options to check it with."""
    units = rng.choice(["mm", "mm", "in"])
    unit = MM_PER_INCH if units == "in" else 1.0
    diameter = rng.uniform(80, 500)
    f_ratio = rng.uniform(3, 12)
    radius = 2 * f_ratio * diameter
    conic = rng.choice([-1.0, -1.0, -1.0, 0.0, -0.5, -1.4, round(rng.uniform(-3, 0.5), 3)])
    tester = rng.choice(["moving", "moving", "fixed"])
    z = rng.choice([1, 2, 3, 4, 5, 6, 8, 10, 12])
    # Radii written with three decimals in the file's own unit, increasing,
    # the last at most the semi-diameter.
    diameter_file = round(diameter / unit, 2)
    semi_file = math.floor(diameter_file / 2 * 1000) / 1000 * rng.choice([1.0, 1.0, 0.97])
    while True:
        cuts = sorted(rng.uniform(0.08, 1) for _ in range(z - 1)) + [1.0]
        zones_file = [math.floor(c * semi_file * 1000) / 1000 for c in cuts]
        # The reader refuses a zone narrower than 0.1 mm.
        gap = max(0.02, 0.11 / unit)
        if zones_file[0] >= gap and all(b - a >= gap for a, b in zip(zones_file, zones_file[1:])):
            break
    zones = [r * unit for r in zones_file]
    semi = zones[-1]
    obstruction = 0.0
    if rng.random() < 0.3 and z >= 2:
        if rng.random() < 0.3:
            obstruction = 2 * zones_file[0]  # on the first node
        else:
            obstruction = rng.uniform(0, 1.9 * zones_file[-2])
    lines = ["[mirror]", f'name = "random {rng.randrange(10 ** 6)}"', f'units = "{units}"',
             f"diameter = {number(diameter_file)}"]
    if rng.random() < 0.5:
        lines.append(f"radius_of_curvature = {number(radius / unit)}")
    else:
        lines.append(f"focal_length = {number(radius / 2 / unit)}")
    lines += [f"conic = {number(conic)}", f'tester = "{tester}"',
              f"obstruction = {number(obstruction)}",
              "zones = [" + ", ".join(number(r) for r in zones_file) + "]"]
    # The tester's own geometry now and then: a hole in the mirror, the
    # source beside the knife, a fixed source off the centre of curvature.
    if rng.random() < 0.2 and z >= 2:
        lines.append(f"hole = {number(round(rng.uniform(0, 1.9 * zones_file[-2]), 3))}")
    if rng.random() < 0.4:
        lines.append(f"source_offset = {number(round(rng.uniform(-25, 25) / unit, 3))}")
        if rng.random() < 0.5:
            lines.append("source_beside = true")
    if tester == "fixed" and rng.random() < 0.5:
        distance = round(radius * rng.uniform(0.95, 1.05) / unit, 2)
        lines.append(f"source_distance = {number(distance)}")
    rule = rng.choice(["mean", "mean", "rms", "carlin", "listed"])
    edges = [0.0] + zones
    if rule == "listed":
        # Now and then a radius on the zone's edge, the axis included.
        edges_file = [0.0] + zones_file
        listed = []
        for i in range(z):
            where = rng.choice([0.0, 1.0] + [round(rng.uniform(0.3, 0.7), 3)] * 6)
            listed.append(edges_file[i] + where * (edges_file[i + 1] - edges_file[i]))
            listed[-1] = min(max(listed[-1], edges_file[i]), edges_file[i + 1])
        lines.append("effective_radii = [" + ", ".join(number(h) for h in listed) + "]")
        heights = [h * unit for h in listed]
    else:
        lines.append(f'effective_radius = "{rule}"')
        heights = [(edges[i] + edges[i + 1]) / 2 for i in range(z)]
    if rng.random() < 0.4:
        lines.append(f"wavelength_nm = {number(rng.uniform(450, 650))}")
    k = 0.5 if tester == "fixed" else 1.0
    # Readings: the theory of a slightly different conic, a zonal wave, a
    # scatter and a zero of each set's own; now and then a blunder.
    wrong = conic + rng.uniform(-0.3, 0.3)
    wave = rng.uniform(-0.05, 0.05)
    flip = rng.random() < 0.15
    sessions = rng.choice([1, 1, 2, 3])
    day = datetime.date(2026, 11, 1)
    for s in range(sessions):
        named = rng.random() < 0.5
        count = rng.choice([1, 1, 2, 3, 3, 4, 6])
        for n in range(count):
            zero = rng.uniform(-2, 2)
            readings = []
            for i, h in enumerate(heights):
                theory = -wrong * h * h / (2 * radius) / k
                value = theory + wave * math.sin(5 * h / semi) + rng.gauss(0, 0.01) + zero
                if rng.random() < 0.03:
                    value += rng.uniform(-0.5, 0.5)
                readings.append(-value if flip else value)
            lines += ["", "[[set]]"]
            when = day + datetime.timedelta(days=3 * s)
            if rng.random() < 0.5:
                lines.append(f"date = {when.isoformat()}T{20 + n % 3:02d}:{(7 * n) % 60:02d}:00")
            else:
                lines.append(f"date = {when.isoformat()}")
            if named:
                lines.append(f'session = "session {s + 1}"')
            lines.append("readings = [" + ", ".join(number(x / unit) for x in readings) + "]")
    args = []
    if rng.random() < 0.5:
        args += ["--reference", rng.choice(["rms", "edge", "pv"])]
    if rng.random() < 0.7:
        args += ["--average", rng.choice(["mean", "median", "trimmed"])]
    if flip:
        args.append("--flip")
    if rng.random() < 0.2:
        args.append("--drop-outliers")
    args += ["--monte-carlo", str(rng.choice([0, 50, 200]))]
    args += ["--seed", str(rng.randrange(1, 2 ** 40))]
    if rng.random() < 0.3:
        args += ["--reading-sd", number(rng.uniform(0.005, 0.05))]
    if rng.random() < 0.2:
        args += ["--wavelength", number(rng.uniform(450, 650))]
    return "\n".join(lines) + "\n", args


# --------------------------------------------------------------------------
# Self-test: the reduction against numbers worked out by hand


def self_test():
    faults = []

    def expect(what, got, want, tol=1e-12):
        if got is None or abs(got - want) > tol * max(1.0, abs(want)):
            faults.append(f"{what}: {got!r}, expected {want!r}")

    # The twister: the C++ standard fixes the 10000th output of the default seed.
    t = Twister64(5489)
    for _ in range(9999):
        t()
    if t() != 9981545732273789042:
        faults.append("mt19937_64 sequence")
    # Normal deviates: unit variance.
    n = Normal(1)
    values = [n() for _ in range(20000)]
    expect("normal mean", statistics.fmean(values), 0, 0.03)
    expect("normal variance", statistics.pvariance(values), 1, 0.03)

    # The program's worked mirror: R = 2000, zones 60 and 100, readings 0, 1.2.
    nb = Notebook()
    nb.name, nb.diameter, nb.radius, nb.conic, nb.tester = "w", 200.0, 2000.0, -1.0, "moving"
    nb.obstruction, nb.zones, nb.rule, nb.listed, nb.wavelength_nm = 0.0, [60.0, 100.0], "mean", None, 560.0
    options = parse_report_options(["--reference", "edge", "--monte-carlo", "0"])
    r = analyse(nb, [{"date": "2026-12-20", "readings": [0.0, 1.2]}], options)
    expect("edge correction", r["correction_mm"], -0.112)
    expect("surface PV", r["surface"]["pv_waves"], 0.09)
    expect("surface RMS", r["surface"]["rms_waves"], math.sqrt(0.00297 - 0.048 ** 2))
    expect("Airy radius", r["airy_radius_mm"], 0.003416)
    t1, t2 = 6.832 / 30, 6.832 / 80
    expect("Millies-Lacroix ratio", r["millies_lacroix"]["ratio"], 0.175 / (t1 + t2), 1e-10)
    expect("Millies-Lacroix correction", r["millies_lacroix"]["correction_mm"],
           -0.175 * t1 / (t1 + t2), 1e-10)
    expect("pv reference", r["by_reference"]["pv"]["correction_mm"], -0.112, 1e-12)
    # The tester's rays: a perfect 8-inch f/6 on a fixed source 95 in from the
    # vertex, 0.75 in beside the knife, has its knife at the published
    # positions (the first zone's axial one, published 97.03572, a digit
    # short); a fixed source on the axis follows h^2 / R + h^4 / (2 R^3).
    eight = Notebook()
    eight.radius, eight.conic, eight.tester = 96.0, -1.0, "fixed"
    eight.source_offset, eight.source_beside, eight.source_distance = 0.75, True, 95.0
    for h, lateral, axial in ((1.585, -0.766065, 97.035782), (2.535, -0.766383, 97.077435),
                              (3.19, -0.766688, 97.117358), (3.74, -0.766997, 97.157954)):
        got = knife(eight, h)
        expect(f"8-inch knife lateral at {h}", got[0], lateral, 1e-6)
        expect(f"8-inch knife axial at {h}", got[1], axial, 1e-6)
    eight.source_offset, eight.source_beside, eight.source_distance = 0.0, False, None
    eight.radius = 2400.0
    for h in (10.0, 50.0, 100.0):
        expect(f"fixed-source series at {h}", knife(eight, h)[1] - 2400,
               h * h / 2400 + h ** 4 / (2 * 2400.0 ** 3), 1e-10)
    # Generated mirrors: each reference against a plain scan of corrections.
    rng = random.Random(3)
    for case in range(30):
        text, _ = random_notebook(rng)
        with tempfile.NamedTemporaryFile("w", suffix=".toml", delete=False) as f:
            f.write(text)
        try:
            nb = read_notebook(f.name)
        finally:
            os.unlink(f.name)
        m = Mirror(nb, nb.wavelength_nm)
        options = parse_report_options(["--monte-carlo", "0"])
        x = [z["reading"] for z in average(nb.sessions[-1]["sets"], m, options)]
        errors = [t - v for t, v in zip(m.T, x)]
        corr = references(m, errors)
        expect(f"case {case} edge closes", m.heights(errors, corr["edge"])[-1], 0,
               1e-12 * max(abs(v) for v in m.heights(errors, 0)))
        best_rms = m.moments(m.heights(errors, corr["rms"]))[1]
        best_pv = m.pv(m.heights(errors, corr["pv"]))
        ml, d_ml = millies_lacroix(m, errors)
        lo, hi = -max(errors), -min(errors)
        for step in range(2001):
            d = lo - 0.1 + (hi - lo + 0.2) * step / 2000
            H = m.heights(errors, d)
            if m.moments(H)[1] < best_rms * (1 - 1e-12) - 1e-15:
                faults.append(f"case {case}: rms reference beaten at {d}")
                break
            if m.pv(H) < best_pv * (1 - 1e-12) - 1e-15:
                faults.append(f"case {case}: pv reference beaten at {d}")
                break
            if max(abs(e + d) / t for e, t in zip(errors, m.tol)) < ml * (1 - 1e-12) - 1e-15:
                faults.append(f"case {case}: Millies-Lacroix beaten at {d}")
                break
    for f in faults:
        print("self-test:", f)
    print("self-test:", "passed" if not faults else f"{len(faults)} faults")
    return 0 if not faults else 1


# --------------------------------------------------------------------------


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--report", help="the foucault-report executable")
    parser.add_argument("--random", type=int, default=0, help="check this many random notebooks")
    parser.add_argument("--seed", type=int, default=1, help="seed of the random notebooks")
    parser.add_argument("--keep", help="write the random notebooks into this folder")
    parser.add_argument("--self-test", action="store_true")
    parser.add_argument("notebooks", nargs="*")
    argv = sys.argv[1:]
    extra = []
    if "--" in argv:
        extra = argv[argv.index("--") + 1:]
        argv = argv[:argv.index("--")]
    args = parser.parse_args(argv)
    if args.self_test:
        return self_test()
    if not args.report or not (args.notebooks or args.random):
        parser.print_usage()
        return 2
    results = []
    for path in args.notebooks:
        results.append(check_notebook(path, args.report, parse_report_options(extra), extra))
    rng = random.Random(args.seed)
    folder = args.keep or tempfile.mkdtemp()
    os.makedirs(folder, exist_ok=True)
    for n in range(args.random):
        text, options = random_notebook(rng)
        path = os.path.join(folder, f"random_{args.seed}_{n}.toml")
        with open(path, "w") as f:
            f.write(text)
        c = check_notebook(path, args.report, parse_report_options(options), options)
        c.label = f"{path} ({' '.join(options)})"
        results.append(c)
        if not args.keep and not c.faults:
            os.unlink(path)
    bad = [c for c in results if c.faults]
    for c in bad:
        print(f"{c.label}:")
        for fault in c.faults[:20]:
            print("  ", fault)
    print(f"analysis_check: {len(results) - len(bad)} of {len(results)} notebooks agree")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())

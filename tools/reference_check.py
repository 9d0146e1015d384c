#!/usr/bin/env python3
"""Second, independent reading of the numbers the program shows.

Generates random mirrors, types each one through foucault-headless, and
compares the text dumps of the menu's data panel, the results table and the
profile graph (header, radius labels, result line) with what this reference
computes in single precision.  A developer tool, not part of CI.

Usage (Python 3, standard library only; build foucault-headless first):
  tools/reference_check.py [--count 3000] [--seed 1] [--jobs 12]
                           [--binary build/verify/foucault-headless]
  tools/reference_check.py --show SEED    # keys and expected screens of one mirror
                                          # (negative: the hand-made mirrors, HAND)

Every run checks the hand-made mirrors first, then --count random ones.
Exit status 0 when every mirror matched, 1 otherwise.  Each class of
discrepancy is printed once with its shortest reproducer (the --keys text).
Notes count mirrors that met a case the formats leave open (small-free: a
magnitude below 0.01 in the free format, whose switch to exponent form is the
program's choice; free-tie: a value exactly on a half of its 7th digit) or
that were only partly checked (labels-outside: a radius label that does not
fit the row, whose placement is the program's choice).
"""

import argparse
import math
import multiprocessing
import os
import random
import struct
import subprocess
import sys
import tempfile
import decimal
from decimal import Decimal, ROUND_HALF_EVEN, ROUND_HALF_UP

# Enough digits for the exact value of any single-precision number.
decimal.getcontext().prec = 400

# --------------------------------------------------------------------------
# Single precision


def f32(x):
    """x rounded to the nearest single-precision value (overflow: infinity)."""
    if math.isnan(x) or math.isinf(x):
        return x
    try:
        return struct.unpack('f', struct.pack('f', x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


def is_negative(v):
    """Negative in the sense of the formats: -0 is not negative."""
    return v < 0


# --------------------------------------------------------------------------
# Number formats

SMALL_FREE = Decimal('0.01')  # below this the exponent switch is the implementer's


def free_format(v, note=None):
    """print_number text, sign blank and trailing blank included."""
    if math.isnan(v) or math.isinf(v):
        raise ValueError('not finite')
    sign = '-' if is_negative(v) else ' '
    mag = abs(Decimal(v))
    if mag == 0:
        return ' 0 '
    if note is not None and mag < SMALL_FREE:
        note.add('small-free')
    exp = mag.adjusted()
    quantum = Decimal(1).scaleb(exp - 6)
    if note is not None and (mag / quantum) % 1 == Decimal('0.5'):
        note.add('free-tie')
    rounded = mag.quantize(quantum, rounding=ROUND_HALF_UP)
    if rounded >= Decimal(10) ** 7:
        e = rounded.adjusted()
        mant = (rounded.scaleb(-e)).quantize(Decimal('1.000000'))
        text = format(mant, 'f').rstrip('0').rstrip('.')
        body = '%sE%s%02d' % (text, '+' if e >= 0 else '-', abs(e))
    else:
        text = format(rounded, 'f')
        if '.' in text:
            text = text.rstrip('0').rstrip('.')
        if text.startswith('0.'):
            text = text[1:]
        body = text
    return sign + body + ' '


def floor_at_six_digits(q):
    """Integer part of a quotient rounded first to 6 significant digits."""
    if q == 0 or not math.isfinite(q):
        return math.floor(q)
    e = math.floor(math.log10(abs(q)))
    def half_away(x):
        return math.copysign(math.floor(abs(x) + 0.5), x)
    if e >= 5:
        p = 10.0 ** (e - 5)
        return math.floor(half_away(q / p) * p)
    p = 10.0 ** (5 - e)
    return math.floor(half_away(q * p) / p)


def free_bare(v, note=None):
    """print_number with the bare flag: no sign blank, no trailing blank."""
    t = free_format(v, note)[:-1]
    return t[1:] if t.startswith(' ') else t


def picture(field, v):
    """print_formatted of a numeric field such as '###.###' with value v."""
    if math.isnan(v) or math.isinf(v):
        raise ValueError('not finite')
    width = len(field)
    decimals = len(field) - field.index('.') - 1 if '.' in field else 0
    has_int_pos = not field.startswith('.')
    neg = is_negative(v)
    mag = abs(Decimal(v)).quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP)
    text = format(mag, 'f')
    if decimals and text.startswith('0.') and not has_int_pos:
        text = text[1:]
    s = ('-' if neg else '') + text
    if len(s) <= width:
        return s.rjust(width)
    return '%' + s


# --------------------------------------------------------------------------
# Text grid of the graphics screen


class Grid:
    ROWS, COLS = 30, 80

    def __init__(self):
        self.cells = [[' '] * (self.COLS + 1) for _ in range(self.ROWS + 2)]
        self.row, self.col = 1, 1

    def locate(self, row=None, col=None):
        if row is not None:
            self.row = row
        if col is not None:
            self.col = col

    def newline(self):
        if self.row >= self.ROWS:
            # Ending a line on the bottom row scrolls the grid up one row.
            del self.cells[1]
            self.cells.insert(self.ROWS, [' '] * (self.COLS + 1))
            self.row = self.ROWS
        else:
            self.row += 1
        self.col = 1

    def text(self, s, eol=False):
        for ch in s:
            if self.col > self.COLS:
                self.newline()
            if 1 <= self.row <= self.ROWS:
                self.cells[self.row][self.col] = ch
            self.col += 1
        if eol:
            self.newline()

    def tab_to(self, n):
        if self.col > n:
            self.row += 1
        self.col = n

    def line(self, row):
        return ''.join(self.cells[row][1:]).rstrip()


# --------------------------------------------------------------------------
# The computation


INVERSE_WAVELENGTH = f32(1785.714)
HEADERS = ["RAD.EXT.", "RAD.MED.", "LARG.ZONE", "  DRT(0)", " DRT(1)", " DRO(1)",
           " ERR.OBS.", "  CORR.", "ERR.CORR.", "  < KN >", " PENTE", " < DH >"]


def proposal_radius(i, Z, D):
    return f32(math.floor((i / Z) ** 0.6 * D / 2 + 0.5))


def reduce(D, F, b, Z, rad, dro, ys):
    """Returns (table columns indexed [c][i] for i = 1..Z, result dict)."""
    Z = int(Z)
    col = {c: [0.0] * (Z + 1) for c in range(1, 15)}
    col[1] = [0.0] + list(rad)
    col[6] = [0.0] + list(dro)
    S1 = 0.0
    S2 = 0.0
    R = f32(2 * F)
    x_scale = f32(256 / col[1][Z]) if col[1][Z] != 0 else math.copysign(math.inf, col[1][Z])
    col[3][1] = col[1][1]
    col[2][1] = f32(col[1][1] / 2)
    for i in range(2, Z + 1):
        col[3][i] = f32(col[1][i] - col[1][i - 1])
        col[2][i] = f32((col[1][i] + col[1][i - 1]) / 2)
    omax = 80.0
    omin = 80.0
    hs = 0.0
    for i in range(1, Z + 1):
        col[4][i] = f32(-b * col[2][i] ** 2 / (2 * R))
        col[5][i] = f32(col[4][i] - col[4][1])
        col[7][i] = f32(col[5][i] - col[6][i])
        col[10][i] = f32(col[2][i] / R ** 2 * INVERSE_WAVELENGTH * ys)
        S1 = f32(S1 + col[7][i] * col[10][i] * col[3][i])
        S2 = f32(S2 + col[10][i] * col[3][i])
    corr = f32(-S1 / S2) if S2 != 0 else math.nan
    for i in range(1, Z + 1):
        col[9][i] = f32(col[7][i] + corr)
        col[11][i] = f32(col[9][i] * col[10][i])
        col[12][i] = f32(col[11][i] * col[3][i])
        hs = f32(hs + col[12][i])
        col[13][i] = hs
        col[14][i] = f32(col[13][i] + 80)
        if col[14][i] > omax:
            omax = col[14][i]
        if col[14][i] < omin:
            omin = col[14][i]
    PV = f32(omax - omin)
    N = PV
    if PV != 0:
        N = f32(ys / PV)
    step = 1
    if N < 10:
        step = 100
    elif N <= 15:
        step = 10
    if math.isfinite(N):
        n = N
        N = f32(math.floor(step * n + 0.5) / step)
        if N == 0 and n != 0:
            # Two significant digits, halves up, from the exact value.
            d = Decimal(n)
            quantum = Decimal(1).scaleb(d.adjusted() - 1)
            N = f32(float(d.quantize(quantum, rounding=ROUND_HALF_UP)))
    return col, dict(R=R, x_scale=x_scale, S1=S1, S2=S2, corr=corr, height_sum=hs,
                     omax=omax, omin=omin, PV=PV, N=N, step=step)


def theory_drt1(D, F, b, Z, rad):
    col, _ = reduce(D, F, b, Z, rad, [0.0] * int(Z), 1.0)
    return col[5][1:]


# --------------------------------------------------------------------------
# Expected screens


class Skip(Exception):
    pass


def expected_menu(m, res, note):
    """Rows 21 to 30 of the menu: the six panel lines, written one after the
    other (a line too long for the grid wraps and pushes the next ones down)."""
    D, F, b, Z = m['D'], m['F'], m['b'], m['Z']
    pad = ' ' * 20
    q = f32(math.floor(F * 10 / D + 0.5) / 10)
    ratio = 'f/' + free_bare(q, note)
    g = Grid()
    g.locate(21, 1)
    g.text(pad + ' Diamétre du miroir ......... ' + picture('#####', D), True)
    g.text(pad + ' Longueur focale ............ ' + picture('#####', F), True)
    g.text(pad + ' Rayon de courbure .......... ' + picture('#####', res['R']), True)
    g.text(pad + ' Relation focale ............ ' + ratio.rjust(5), True)
    g.text(pad + ' Coefficient de déformation .   ' + picture('###', b), True)
    g.text(pad + ' Nombre de zones ............    ' + picture('##', Z), True)
    return {r: g.line(r) for r in range(21, 31)}


def expected_table(m, col, res):
    Z = int(m['Z'])
    g = Grid()
    for block in (0, 1):
        for K in range(1, 7):
            c = K + 6 * block
            g.locate(2 + 14 * block, 11 * K - 3)
            g.text(HEADERS[c - 1], True)
            for i in range(1, min(Z, 10) + 1):
                V = res['corr'] if c == 8 else col[c][i]
                if not math.isfinite(V):
                    raise Skip('not finite')
                V = f32(math.floor(V * 1000 + 0.5) / 1000)
                g.locate(i + 3 + 14 * block, 11 * K - 3)
                g.text(picture('###.###', V), True)
    return {r: g.line(r) for r in range(1, 31)}


def expected_graph(m, col, res, note):
    D, F, b, Z, ys = m['D'], m['F'], m['b'], int(m['Z']), m['ys']
    g = Grid()
    g.locate(3, 5); g.text('D = mm.'); g.text(free_format(D, note), True)
    g.locate(4, 5); g.text('F = mm.'); g.text(free_format(F, note), True)
    ratio = f32(floor_at_six_digits(F * 100 / D) / 100)
    g.locate(5, 5); g.text('(F/'); g.text(free_format(ratio, note)[:-1].strip(' ')); g.text(')', True)
    g.locate(6, 5); g.text('Y ='); g.text(free_format(ys, note), True)
    g.locate(7, 5); g.text('b = '); g.text(free_format(b, note), True)
    g.locate(8, 1); g.text(' ' * 6); g.text('= 5600 Å', True)
    g.locate(11, 9); g.text('/'); g.text(free_format(f32(ys / 10), note), True)
    # Radius labels: checked only when every label lies inside the grid.
    labels_ok = True
    xs = res['x_scale']
    g.locate(2, 1); g.text('0', True)
    taken = set()
    for i in range(1, Z + 1):
        r = col[1][i]
        L = len(free_format(r, note)) - 1
        pos = r * xs / 3.2 - L + 2
        if not math.isfinite(pos):
            labels_ok = False
            break
        c = int(round(pos))  # Python rounds halves to even
        if abs(pos - math.floor(pos) - 0.5) < 1e-9:
            note.add('label-half')
        text = free_bare(r, note)
        if c < 1 or c + len(text) - 1 > 80:
            labels_ok = False
            break
        span = set(range(c, c + len(text)))
        if span & taken:
            continue  # would write over part of a radius already shown
        taken |= span
        g.locate(2, c); g.text(text, True)
    hs = res['height_sum']
    N = res['N']
    if math.isfinite(hs) and abs(hs / ys) < 0.015:
        if abs(abs(hs / ys) - 0.015) < 1e-9:
            note.add('result-edge')
        g.locate(28, 1)
        g.text('Max.'); g.text(' surface'); g.text(' error for   = 5600 Å:   /')
        g.text(' ∞ ' if N == 0 else free_format(abs(N), note))
        g.tab_to(48)
        g.text('('); g.text(' wawefront'); g.text(' error:   /')
        W = f32(abs(floor_at_six_digits(N * 100 / 2) / 100))
        if N != 0 and abs(N) < f32(0.02):
            # Half the shown N, two significant digits, halves up.
            half = Decimal(free_format(abs(N)).strip()) / 2
            W = f32(float(half.quantize(Decimal(1).scaleb(half.adjusted() - 1),
                                        rounding=ROUND_HALF_UP)))
        g.text(' ∞ ' if N == 0 else free_format(W, note)); g.text(')', True)
    rows = {r: g.line(r) for r in range(1, 31)}
    if not labels_ok:
        note.add('labels-outside')
        del rows[2]
    return rows


# --------------------------------------------------------------------------
# Mirrors


def num_text(v, decimals=None):
    if decimals is None:
        return '%.9g' % v
    return '%.*f' % (decimals, v)


def typed(text):
    """The single-precision value a typed decimal text stands for."""
    if text.strip() == '':
        return 0.0
    return f32(float(text))


def sixteenths(rng, lo, hi):
    """A multiple of 1/16 (odd multiples lie on a half of the third decimal)."""
    return math.floor(rng.uniform(lo, hi) * 16) / 16


def make_mirror(seed):
    rng = random.Random(seed)
    m = {'seed': seed}
    wild = rng.random() < 0.1  # values far outside normal use
    # Diameter and focal length.
    kind = rng.random()
    if kind < 0.15:
        d_text = '%d.5' % rng.randint(50, 999)
    elif kind < 0.3:
        d_text = '%d' % (20 * rng.randint(3, 50))
    else:
        d_text = num_text(rng.uniform(50, 1000), rng.choice([0, 0, 1, 2, 3, None]))
    D = typed(d_text)
    if not 50 <= D <= 1000:
        d_text, D = '200', 200.0
    while True:
        kind = rng.random()
        if kind < 0.5:
            f = D * rng.uniform(3, 15)
        elif kind < 0.75:
            f = D * math.exp(rng.uniform(0, math.log(100)))
        elif kind < 0.85:
            f = D * rng.choice([1, 100])
        else:
            f = D * (2 * rng.randint(10, 300) + 1) / 20  # F/D on a half of its first decimal
        f_text = num_text(f, rng.choice([0, 0, 1, 2, None]))
        F = typed(f_text)
        if D <= F <= 100 * D:
            break
    # Zone count: mostly typed, sometimes the proposal or a value that rounds.
    z_text = rng.choice(['%d' % rng.randint(2, 10)] * 6 + ['', '12', '2.5', '3.5', '9.6', '4.5'])
    zv = typed(z_text)
    if zv == 0:
        zv = f32((D * D / F) ** 0.4)
        zv = max(zv, 2.0)
    zv = min(zv, 10.0)
    Z = int(round(zv))
    # Conic coefficient.
    b_choice = rng.choice(['-1', '-1', '0', '-0.5', '-2', '0.3', '-0', '2.5', '-2.5', '-0.3',
                           'r', 'r', 'r'])
    if b_choice == 'r':
        b_text = num_text(rng.uniform(-6, 4) * (100 if wild else 1), rng.choice([1, 2, 3, None]))
        if wild and rng.random() < 0.3:
            b_text = num_text(rng.uniform(-6, 4) * 10 ** rng.randint(6, 12))
    else:
        b_text = b_choice
    b = typed(b_text)
    # Radii.
    props = [proposal_radius(i, Z, D) for i in range(1, Z + 1)]
    kind = rng.random()
    rad_texts = []
    if kind < 0.3:
        for i in range(Z):
            rad_texts.append(rng.choice(['', '', '0', '%d' % props[i]]))
    else:
        top = D / 2 * rng.uniform(0.5, 1.0)
        if wild and rng.random() < 0.5:
            top *= rng.uniform(5, 50)
        vals = sorted(rng.uniform(top * 0.05, top) for _ in range(Z - 1)) + [top]
        if kind > 0.85:
            i, j = rng.sample(range(Z), 2)
            vals[i], vals[j] = vals[j], vals[i]
        if kind > 0.97:
            vals[rng.randrange(Z)] *= -1
        dec = rng.choice([0, 1, 2, None, 'x'])
        for v in vals:
            if dec == 'x':
                v = math.copysign(max(1, math.floor(abs(v) * 8)) / 8, v)
                t = num_text(v)
            else:
                t = num_text(v, dec)
            if typed(t) == 0:
                t = '1'
            rad_texts.append(t)
    rad = []
    for i, t in enumerate(rad_texts):
        v = typed(t)
        rad.append(props[i] if v == 0 else v)
    # Readings near the theory.
    theory = theory_drt1(D, F, b, Z, rad)
    noise = math.exp(rng.uniform(math.log(1e-5), math.log(0.5)))
    if wild:
        noise *= rng.choice([10, 1000])
    offset = rng.choice([0.0, 0.0, rng.uniform(-1, 1), sixteenths(rng, -2, 2)])
    if wild and rng.random() < 0.3:
        offset = rng.uniform(-2000, 2000) * 10 ** rng.choice([0, 0, 3, 6, 9])
    mode = rng.random()
    dro_texts = []
    for t in theory:
        if mode < 0.05:
            v = t  # the theory itself: a flat profile
            dro_texts.append(num_text(v))
            continue
        if mode < 0.1:
            v = t + offset
        elif mode < 0.2:
            v = sixteenths(rng, t - 4 * noise, t + 4 * noise) + offset
            dro_texts.append(num_text(v))
            continue
        else:
            v = t + offset + rng.gauss(0, noise)
        dro_texts.append(num_text(v, rng.choice([3, 4, 5, None])))
    dro = [typed(t) for t in dro_texts]
    # Vertical magnification.
    ys_choice = rng.choice(['1', '2', '3', '-2', '0.5', '10', '', '-0', 'r', 'r', 'r'])
    if ys_choice == 'r':
        hi = 1e8 if wild else 200
        ys_text = num_text(rng.choice([1, -1]) * math.exp(rng.uniform(math.log(0.05), math.log(hi))),
                           rng.choice([1, 2, 3, None]))
        if typed(ys_text) == 0:
            ys_text = '7'
    else:
        ys_text = ys_choice
    ys = typed(ys_text) or 1.0
    ys2_text = rng.choice(['', '3', '-1', '0.25', num_text(rng.uniform(-40, 40), 2)])
    m.update(D=D, F=F, b=b, Z=float(Z), rad=rad, dro=dro, ys=ys,
             texts=dict(D=d_text, F=f_text, Z=z_text, b=b_text, rad=rad_texts, dro=dro_texts,
                        ys=ys_text, ys2=ys2_text))
    if rng.random() < 0.15:
        tune_to_half(m, rng)
    m['ys2'] = typed(ys2_text) or m['ys']
    return m


def n_half(N, step):
    """Whether step × N lies exactly on a half."""
    return (Decimal(N) * step) % 1 in (Decimal('0.5'), Decimal('-0.5'))


HALVES = [0.125, 0.375, 0.625, 0.875, 1.125, 2.625, 4.375, 9.875, 9.995, 10.25, 12.75, 14.75,
          15.5, 16.5, 27.5, -0.125, -1.125, -8.875, -10.25, -15.5]


def tune_to_half(m, rng):
    """Scales the deviations of the readings from the theory, then moves
    y_scale by a few units in the last place, until N before its rounding lies
    exactly on a half of its last kept digit (9.995 stays just off one)."""
    target = rng.choice(HALVES)
    theory = theory_drt1(m['D'], m['F'], m['b'], m['Z'], m['rad'])
    dro = list(m['dro'])
    for _ in range(3):
        col, res = reduce(m['D'], m['F'], m['b'], m['Z'], m['rad'], dro, m['ys'])
        raw = m['ys'] / res['PV'] if res['PV'] else 0
        if raw == 0 or not math.isfinite(raw):
            return
        factor = raw / abs(target) if target > 0 else -raw / abs(target)
        dro = [typed(num_text(t + (d - t) * factor)) for t, d in zip(theory, dro)]
    for ulps in sorted(range(-200, 201), key=abs):
        cand = step_ulps(m['ys'], ulps)
        if cand == 0:
            continue
        c2, r2 = reduce(m['D'], m['F'], m['b'], m['Z'], m['rad'], dro, cand)
        if r2['PV'] == 0:
            continue
        raw = f32(cand / r2['PV'])
        st = 100 if raw < 10 else 10 if raw <= 15 else 1
        if n_half(raw, st) or raw == f32(target):
            m['ys'] = cand
            m['dro'] = dro
            m['texts']['ys'] = num_text(cand)
            m['texts']['dro'] = [num_text(d) for d in dro]
            m['tuned'] = raw
            return


def step_ulps(x, n):
    """x moved by n units in the last place of single precision."""
    if x < 0:
        return -step_ulps(-x, -n)
    bits = max(0, struct.unpack('<i', struct.pack('<f', x))[0] + n)
    return struct.unpack('<f', struct.pack('<i', bits))[0]


def from_texts(seed, D, F, Z, b, rad, dro, ys, ys2=''):
    """A mirror described by the texts typed at each question."""
    Dv, Fv, bv = typed(D), typed(F), typed(b)
    zv = typed(Z)
    if zv == 0:
        zv = max(f32((Dv * Dv / Fv) ** 0.4), 2.0)
    Zn = int(round(min(zv, 10.0)))
    props = [proposal_radius(i, Zn, Dv) for i in range(1, Zn + 1)]
    radv = [typed(t) or props[i] for i, t in enumerate(rad)]
    ysv = typed(ys) or 1.0
    return dict(seed=seed, D=Dv, F=Fv, b=bv, Z=float(Zn), rad=radv, dro=[typed(t) for t in dro],
                ys=ysv, ys2=typed(ys2) or ysv,
                texts=dict(D=D, F=F, Z=Z, b=b, rad=list(rad), dro=list(dro), ys=ys, ys2=ys2))


# Hand-made mirrors on the edges the random ones rarely reach; their "seeds"
# are negative.
HAND = [
    # The worked example of the reduction.
    ('1000', '1000', '2', '-1', ['60', '100'], ['0', '1.2'], ''),
    # The typical run, proposals taken.
    ('200', '1200', '', '-1', ['', '', '', ''], ['0.1', '0.2', '0.35', '0.5'], ''),
    # DRT(0) = 1.3225 is stored just below and shows 1.322.
    ('200', '400', '2', '-1', ['92', '100'], ['0', '0.5'], ''),
    # Display rounding on halves of the third decimal, both signs.
    ('200', '1200', '4', '0', ['44', '66', '84', '100'], ['0.0625', '-0.0625', '1.1875', '-1.1875'], ''),
    # Overflow of the panel and the table.
    ('1000', '100000', '10', '-1', [''] * 10, ['0', '1000', '-100', '99999.97', '-99.9996',
                                               '999.9996', '1', '2', '3', '4'], ''),
    # b = -0.5, -0, 0.4, 2.5 in the panel; Z = 2.5 gives 2, 3.5 gives 4.
    ('150', '1000', '2.5', '-0.5', ['', ''], ['0', '0.01'], '3'),
    ('200', '1330', '3.5', '-0', ['', '', '', ''], ['0', '0.01', '0.02', '0.1'], '-2'),
    ('100', '1530', '2', '0.4', ['10', '50'], ['0', '-0.3'], '0.5'),
    ('200', '3000', '3', '2.5', ['30', '60', '100'], ['0', '0.3', '-0.2'], '10'),
    # Flat profile, and a constant offset.
    ('200', '1000', '2', '-1', ['60', '100'], ['0', '1.375'], ''),
    ('200', '1000', '2', '-1', ['60', '100'], ['0.25', '1.625'], ''),
    # Values that overflow single precision.
    ('200', '1200', '4', '-3.4e38', ['', '', '', ''], ['0.1', '0.2', '0.35', '0.5'], ''),
    ('200', '1200', '4', '-1', ['', '', '', ''], ['0.1', '0.2', '0.35', '0.5'], '3e38'),
    ('200', '1200', '2', '-1', ['50', '1e-38'], ['0.1', '3e38'], '1e-30'),
    # Radii out of order, and negative.
    ('300', '1500', '3', '-1', ['100', '50', '150'], ['0', '0.2', '0.9'], ''),
    ('300', '1500', '3', '-1', ['-40', '80', '150'], ['0', '0.2', '0.9'], ''),
]


def hand_mirrors():
    return [from_texts(-1 - k, *case) for k, case in enumerate(HAND)]


def keys_for(m):
    t = m['texts']
    lines = [t['D'], t['F'], t['Z'], t['b']] + t['rad'] + t['dro'] + [t['ys']]
    return ('x' + ''.join(s + '\n' for s in lines)
            + '{Snap:menu}1{Snap:table}x2{Snap:graph}x' + t['ys2'] + '\n'
            + '{Snap:menu2}1{Snap:table2}x')


def expected_screens(m):
    note = set()
    out = {}
    col, res = reduce(m['D'], m['F'], m['b'], m['Z'], m['rad'], m['dro'], m['ys'])
    try:
        out['menu'] = expected_menu(m, res, note)
        out['table'] = expected_table(m, col, res)
        out['graph'] = expected_graph(m, col, res, note)
        m2 = dict(m, ys=m['ys2'])
        col2, res2 = reduce(m['D'], m['F'], m['b'], m['Z'], m['rad'], m['dro'], m['ys2'])
        out['menu2'] = expected_menu(m2, res2, note)
        out['table2'] = expected_table(m2, col2, res2)
    except (Skip, ValueError):
        return None, note, res
    return out, note, res


# --------------------------------------------------------------------------
# Running the program

BINARY = None


def run_program(keys):
    with tempfile.TemporaryDirectory(prefix='refchk') as d:
        try:
            p = subprocess.run([BINARY, '--keys', keys, '--snapshots', d],
                               capture_output=True, timeout=60)
            rc = p.returncode
        except subprocess.TimeoutExpired:
            return 'timeout', {}
        screens = {}
        for name in ('menu', 'table', 'graph', 'menu2', 'table2'):
            path = os.path.join(d, name + '.txt')
            if os.path.exists(path):
                with open(path, encoding='utf-8') as f:
                    lines = f.read().split('\n')
                screens[name] = lines
        return rc, screens


def column_of(row_text, col):
    return row_text[col - 1:col + 6] if len(row_text) >= col else ''


def classify(screen, row, exp, act):
    """A short name for the kind of difference, used to group mirrors."""
    if screen.startswith('table'):
        names = []
        block = 0 if row < 15 else 1
        for K in range(1, 7):
            c = 11 * K - 3
            if column_of(exp, c) != column_of(act, c):
                names.append(HEADERS[K - 1 + 6 * block].strip())
        if row in (2, 16):
            return '%s header row %d' % (screen, row)
        return '%s column %s' % (screen, '/'.join(names) or '?')
    if screen.startswith('menu'):
        return '%s row %d' % (screen, row)
    if screen == 'graph':
        if row == 28 or row == 29:
            if not exp:
                return 'graph result line shown, not expected'
            if not act:
                return 'graph result line missing'
            e_n = exp.split('/')[1].split('(')[0]
            a_n = act.split('/')[1].split('(')[0] if act.count('/') >= 2 else None
            return 'graph result line ' + ('N' if e_n != a_n else 'W')
        return 'graph row %d' % row
    return screen


def check(seed_or_mirror):
    m = seed_or_mirror if isinstance(seed_or_mirror, dict) else make_mirror(seed_or_mirror)
    keys = keys_for(m)
    exp, note, res = expected_screens(m)
    rc, screens = run_program(keys)
    diffs = []
    if rc != 3:
        diffs.append(('run', 0, 'exit 3', 'exit %s' % rc, 'exit status %s' % rc))
    if exp is None:
        # Values that are not finite: their marks are the program's own; it
        # must only get through every screen.
        for name in ('menu', 'table', 'graph', 'menu2', 'table2'):
            if name not in screens:
                diffs.append((name, 0, 'snapshot', 'none', 'missing snapshot ' + name))
        return m['seed'], keys, 'skipped', diffs, note
    for name, rows in exp.items():
        got = screens.get(name)
        if got is None:
            diffs.append((name, 0, 'snapshot', 'none', 'missing snapshot ' + name))
            continue
        for row, text in rows.items():
            actual = got[row - 1] if row - 1 < len(got) else ''
            if actual != text:
                diffs.append((name, row, text, actual, classify(name, row, text, actual)))
    return m['seed'], keys, 'checked', diffs, note


def describe(m):
    t = m['texts']
    return 'D=%s F=%s Z=%s b=%s radii=%s readings=%s Y=%r Y2=%r' % (
        t['D'], t['F'], t['Z'], t['b'], t['rad'], t['dro'], t['ys'], t['ys2'])


def main():
    global BINARY
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--count', type=int, default=3000)
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--jobs', type=int, default=max(1, (os.cpu_count() or 2) - 2))
    ap.add_argument('--binary', default=os.path.join(here, '..', 'build', 'verify', 'foucault-headless'))
    ap.add_argument('--show', type=int, help='print the keys and expected screens of one mirror')
    ap.add_argument('--verbose', action='store_true', help='print every differing mirror')
    args = ap.parse_args()
    BINARY = os.path.abspath(args.binary)

    if args.show is not None:
        m = make_mirror(args.show) if args.show >= 0 else hand_mirrors()[-1 - args.show]
        print(describe(m))
        print('keys:', repr(keys_for(m)))
        exp, note, res = expected_screens(m)
        print('result:', res, 'notes:', sorted(note))
        for name, rows in (exp or {}).items():
            print('--', name)
            for r, t in sorted(rows.items()):
                if t:
                    print('%2d|%s' % (r, t))
        return 0

    seeds = hand_mirrors() + list(range(args.seed, args.seed + args.count))
    classes = {}
    class_rows = {}
    checked = skipped = bad = 0
    notes = {}
    with multiprocessing.Pool(args.jobs) as pool:
        for seed, keys, status, diffs, note in pool.imap_unordered(check, seeds, chunksize=4):
            for n in note:
                notes[n] = notes.get(n, 0) + 1
            if status == 'skipped':
                skipped += 1
            else:
                checked += 1
            if diffs:
                bad += 1
                if args.verbose:
                    print('seed', seed, [d[4] for d in diffs])
            for d in diffs:
                key = (d[4], tuple(sorted(note & {'small-free', 'free-tie', 'label-half', 'result-edge'})))
                size = len(keys)
                if key not in classes or size < classes[key][0]:
                    classes[key] = (size, seed, keys, d)
                class_rows[key] = class_rows.get(key, 0) + 1
    print('mirrors checked: %d, skipped (values not finite): %d, with differences: %d'
          % (checked, skipped, bad))
    for n, c in sorted(notes.items()):
        print('  note %s: %d mirrors' % (n, c))
    for key, (size, seed, keys, d) in sorted(classes.items()):
        print()
        print('== %s%s: %d rows' % (key[0], ' (notes: %s)' % ','.join(key[1]) if key[1] else '',
                                    class_rows[key]))
        m = make_mirror(seed) if seed >= 0 else hand_mirrors()[-1 - seed]
        print('   seed %d: %s' % (seed, describe(m)))
        print('   --keys %r' % keys)
        print('   %s row %d' % (d[0], d[1]))
        print('   expected: %r' % d[2])
        print('   actual:   %r' % d[3])
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())

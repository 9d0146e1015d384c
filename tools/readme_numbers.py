#!/usr/bin/env python3
"""The READMEs' figures of the example, as the programs give them now.

Every number the READMEs quote from a run (the example notebook's report,
its zone 4 reading and theory, its history, its star test, the typical run's
lambda/N, the window's title after the example's sets, the standard errors
of the worked example's photographed readings against the eye's scatter) is
found at its place by a pattern and written again from the programs' own
output; the report of the example shown after
"$ build/release/foucault-report examples/200f6_paraboloid.toml" is written
again whole. With --check nothing is written: the differences are printed and
the exit status is 1 when there are any.

    tools/readme_numbers.py --report build/release/foucault-report \\
        --headless build/release/foucault-headless [--check]
"""

import argparse
import difflib
import json
import os
import re
import subprocess
import sys
import tempfile

EXAMPLE = "examples/200f6_paraboloid.toml"
# The typical run of the README's table: D 200, F 1200, the proposed zones,
# the readings 0, 0.40, 0.85, 1.40, Y = 100, then the graph.
# The frames of the worked example, as scripts/make-example-frames.sh makes
# them.
EXAMPLE_FRAMES = ["--size", "800", "--step", "0.05", "--noise", "0.02", "--vignetting", "0.2",
                  "--gamma", "2.2", "--jpeg", "85", "--off-centre", "0.05"]
TYPICAL_RUN = "x200\n1200\n\n-1\n\n\n\n\n0\n0.40\n0.85\n1.40\n100\n2"


def run(arguments, cwd):
    env = dict(os.environ, LC_ALL="C")
    return subprocess.run(arguments, cwd=cwd, env=env, check=True, capture_output=True,
                          text=True).stdout


def figures(report, headless, root):
    """Every figure the READMEs quote, by name, as text with points."""
    f = {}
    latest = json.loads(run([report, EXAMPLE, "--json", "--monte-carlo", "0"], root))
    zone4 = latest["zones"][3]
    f["zone4_reading"] = "%.3f" % zone4["reading_mm"]
    f["zone4_theory"] = "%.3f" % zone4["theoretical_mm"]
    f["best_fit_conic"] = "%.2f" % abs(latest["best_fit_conic"])
    history = latest["history"]
    f["strehl_first"] = "%.2f" % history[0]["strehl"]
    f["strehl_second"] = "%.2f" % history[1]["strehl"]
    f["strehl_latest"] = "%.3f" % history[-1]["strehl"]
    f["model_pv_difference"] = "%.3f" % abs(latest["wavefront"]["pv_waves"] -
                                            latest["other_model"]["wavefront_pv_waves"])

    def star(arguments, notebook=EXAMPLE):
        return json.loads(run([report, "star", notebook, "--json"] + arguments, root))

    def at(grid, values, where):
        best = min(range(len(grid)), key=lambda i: abs(grid[i] - where))
        return values[best]

    now = star([])
    first = star(["--session", history[0]["session"]])
    f["mtf_half_latest"] = "%.3f" % at(now["mtf"]["frequency"], now["mtf"]["mtf"], 0.5)
    f["mtf_half_perfect"] = "%.3f" % at(now["mtf"]["frequency"], now["mtf"]["perfect"], 0.5)
    f["mtf_half_first"] = "%.3f" % at(first["mtf"]["frequency"], first["mtf"]["mtf"], 0.5)
    f["star_strehl_first"] = "%.2f" % first["strehl_diffraction"]
    f["star_strehl_latest"] = "%.3f" % now["strehl_diffraction"]
    text = run([report, "star", EXAMPLE], root)
    f["radius_unit_um"] = re.search(r"λf/D = ([0-9.]+) µm", text).group(1)
    ee = re.search(r"light within 1\.22 λf/D +([0-9.]+) +perfect ([0-9.]+)", text)
    f["ee_mirror_percent"] = "%.0f" % (100 * float(ee.group(1)))
    f["ee_perfect_percent"] = "%.0f" % (100 * float(ee.group(2)))
    # The perfect mirror without the example's obstruction.
    with open(os.path.join(root, EXAMPLE), encoding="utf-8") as source:
        unobstructed = re.sub(r"(?m)^obstruction = .*$", "obstruction = 0", source.read())
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "unobstructed.toml")
        with open(path, "w", encoding="utf-8") as out:
            out.write(unobstructed)
        clear = star([], path)
    f["mtf_half_unobstructed"] = "%.3f" % at(clear["mtf"]["frequency"], clear["mtf"]["perfect"],
                                             0.5)
    # The typical run's lambda/N, read on the graph's bottom line, and the Y
    # that spreads it over three lines of the grid.
    with tempfile.TemporaryDirectory() as work:
        screen = os.path.join(work, "graph.txt")
        subprocess.run([headless, "--keys", TYPICAL_RUN, "--screen-text", screen],
                       capture_output=True, check=False)
        with open(screen, encoding="utf-8") as grid:
            n = int(re.search(r"surface error for .*?/ *([0-9]+)", grid.read()).group(1))
    f["typical_n"] = str(n)
    f["typical_lines"] = "%.1f" % (100 / n / 10)
    f["typical_y"] = str(int(round(30 * n / 50.0)) * 50)
    # The window's title after the example's sets: its latest session
    # reduced as the report reduces it by default.
    f["title_rms"] = "%.3f" % latest["wavefront"]["rms_waves"]
    f["title_strehl"] = "%.2f" % latest["wavefront"]["strehl"]
    f["title_sets"] = str(latest["session"]["sets"])
    # The worked example of photographs: the frames its script makes, the
    # standard errors of the readings read from them against the scatter of
    # one reading by eye in the latest session, in micrometres.
    eye = [1000 * zone["sd_mm"] for zone in latest["zones"]]
    f["eye_sd_low"], f["eye_sd_high"] = "%.0f" % min(eye), "%.0f" % max(eye)
    maker = os.path.join(os.path.dirname(report), "make-test-frames")
    with tempfile.TemporaryDirectory() as work:
        run([maker, EXAMPLE, work] + EXAMPLE_FRAMES, root)
        photos = json.loads(run([report, "photos", EXAMPLE, os.path.join(work, "frames.csv"),
                                 "--gamma", "2.2", "--json"], root))
    photographed = [1000 * zone["sd_mm"] for zone in photos["zones"]]
    f["photo_sd_low"] = "%.1f" % min(photographed)
    f["photo_sd_high"] = "%.1f" % max(photographed)
    return f


# Each place: a pattern whose groups are kept, around the one named "n", the
# number written again from the figure named by the second field. `comma`:
# the README writes it with a decimal comma (French prose).
PLACES = {
    "README.md": [
        (r"knife at (?P<n>[0-9.]+) mm: zone 4's averaged reading", "zone4_reading"),
        (r"--at (?P<n>[0-9.]+) --png measured\.png", "zone4_reading"),
        (r"--target --at (?P<n>[0-9.]+) --png target\.png", "zone4_theory"),
        (r"At the run above, λ/(?P<n>[0-9]+):", "typical_n"),
        (r"Y = 100 spans (?P<n>[0-9.]+) of a line", "typical_lines"),
        (r"of a line; Y = (?P<n>[0-9]+) shows it", "typical_y"),
        (r"the figuring is done; −(?P<n>[0-9.]+) here", "best_fit_conic"),
        (r"climbs from (?P<n>[0-9.]+) to", "strehl_first"),
        (r"climbs from [0-9.]+ to (?P<n>[0-9.]+) to", "strehl_second"),
        (r"climbs from [0-9.]+ to [0-9.]+ to (?P<n>[0-9.]+)\.", "strehl_latest"),
        (r"differ by\n? *(?P<n>[0-9.]+) waves of PV", "model_pv_difference"),
        (r"units of λf/D \((?P<n>[0-9.]+) µm", "radius_unit_um"),
        (r"leaves\n? *(?P<n>[0-9]+) % there", "ee_perfect_percent"),
        (r"and its mirror (?P<n>[0-9]+) %", "ee_mirror_percent"),
        (r"keeps (?P<n>[0-9.]+) against", "mtf_half_latest"),
        (r"against (?P<n>[0-9.]+) for a perfect mirror", "mtf_half_perfect"),
        (r"\((?P<n>[0-9.]+) without one\)", "mtf_half_unobstructed"),
        (r"under-corrected, only (?P<n>[0-9.]+),", "mtf_half_first"),
        (r"under-corrected \(Strehl (?P<n>[0-9.]+)\)", "star_strehl_first"),
        (r"latest session \(Strehl (?P<n>[0-9.]+)\)", "star_strehl_latest"),
        (r'"Foucault — wavefront RMS (?P<n>[0-9.]+) λ', "title_rms"),
        (r"wavefront RMS [0-9.]+ λ, Strehl (?P<n>[0-9.]+), ", "title_strehl"),
        (r'wavefront RMS [0-9.]+ λ, Strehl [0-9.]+, (?P<n>[0-9]+) sets"', "title_sets"),
        (r"standard error of\n? *(?P<n>[0-9.]+) to", "photo_sd_low"),
        (r"standard error of\n? *[0-9.]+ to (?P<n>[0-9.]+) µm", "photo_sd_high"),
        (r"scatters by\n? *(?P<n>[0-9]+) to", "eye_sd_low"),
        (r"scatters by\n? *[0-9]+ to (?P<n>[0-9]+) µm", "eye_sd_high"),
    ],
    "README.fr.md": [
        (r"le couteau à (?P<n>[0-9,]+) mm : la lecture moyenne", "zone4_reading", True),
        (r"--at (?P<n>[0-9.]+) --png mesure\.png", "zone4_reading"),
        (r"--target --at (?P<n>[0-9.]+) --png cible\.png", "zone4_theory"),
        (r"séance ci-dessus, λ/(?P<n>[0-9]+) :", "typical_n"),
        (r"Y = 100 tient en\n? *(?P<n>[0-9,]+) ligne", "typical_lines", True),
        (r"ligne ; Y = (?P<n>[0-9]+) le montre", "typical_y"),
        (r"la retouche est finie ; −(?P<n>[0-9,]+) ici", "best_fit_conic", True),
        (r"monte de (?P<n>[0-9,]+) à", "strehl_first", True),
        (r"monte de [0-9,]+ à (?P<n>[0-9,]+) puis", "strehl_second", True),
        (r"puis (?P<n>[0-9,]+)\.", "strehl_latest", True),
        (r"diffèrent de (?P<n>[0-9,]+) onde de PV", "model_pv_difference", True),
        (r"unités de λf/D \((?P<n>[0-9,]+) µm", "radius_unit_um", True),
        (r"en laisse (?P<n>[0-9]+) %", "ee_perfect_percent"),
        (r"et son miroir (?P<n>[0-9]+) %", "ee_mirror_percent"),
        (r"y garde (?P<n>[0-9,]+) contre", "mtf_half_latest", True),
        (r"contre (?P<n>[0-9,]+) pour un miroir parfait", "mtf_half_perfect", True),
        (r"\((?P<n>[0-9,]+) sans\)", "mtf_half_unobstructed", True),
        (r"seulement (?P<n>[0-9,]+), la moitié", "mtf_half_first", True),
        (r"sous-corrigée \(Strehl (?P<n>[0-9,]+)\)", "star_strehl_first", True),
        (r"dernière séance \(Strehl (?P<n>[0-9,]+)\)", "star_strehl_latest", True),
        (r"« Foucault — RMS de l'onde (?P<n>[0-9.]+) λ", "title_rms"),
        (r"RMS de l'onde [0-9.]+ λ, Strehl (?P<n>[0-9.]+), ", "title_strehl"),
        (r"RMS de l'onde [0-9.]+ λ, Strehl [0-9.]+, (?P<n>[0-9]+) séries »", "title_sets"),
        (r"erreur type de\n? *(?P<n>[0-9,]+) à", "photo_sd_low", True),
        (r"erreur type de\n? *[0-9,]+ à (?P<n>[0-9,]+) µm", "photo_sd_high", True),
        (r"se disperse de\n? *(?P<n>[0-9]+) à", "eye_sd_low"),
        (r"se disperse de\n? *[0-9]+ à (?P<n>[0-9]+) µm", "eye_sd_high"),
    ],
}

# The reports shown whole: the line that introduces each, and its arguments.
REPORTS = {"README.md": [], "README.fr.md": ["--lang", "fr"]}
REPORT_LINE = "    $ build/release/foucault-report " + EXAMPLE


def with_numbers(readme, text, f):
    faults = []
    for place in PLACES[readme]:
        pattern, name = place[0], place[1]
        comma = len(place) > 2 and place[2]
        matches = list(re.finditer(pattern, text))
        if len(matches) != 1:
            faults.append("%s: %d places for %s (/%s/), not one" % (readme, len(matches), name,
                                                                  pattern))
            continue
        value = f[name].replace(".", ",") if comma else f[name]
        m = matches[0]
        text = text[:m.start("n")] + value + text[m.end("n"):]
    return text, faults


def with_report(readme, text, report, root):
    arguments = REPORTS[readme]
    line = REPORT_LINE + ("".join(" " + a for a in arguments))
    lines = text.split("\n")
    if line not in lines:
        return text, ["%s: no line %r" % (readme, line)]
    start = lines.index(line) + 1
    end = start
    # The indented block, blank lines within it included.
    while end < len(lines) and (lines[end].startswith("    ") or lines[end] == ""):
        end += 1
    while end > start and lines[end - 1] == "":
        end -= 1
    now = run([report, EXAMPLE] + arguments, root).rstrip("\n").split("\n")
    block = [("    " + row) if row else "" for row in now]
    return "\n".join(lines[:start] + block + lines[end:]), []


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--report", required=True)
    parser.add_argument("--headless", required=True)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    f = figures(os.path.abspath(args.report), os.path.abspath(args.headless), root)
    status = 0
    for readme in PLACES:
        path = os.path.join(root, readme)
        with open(path, encoding="utf-8") as source:
            old = source.read()
        new, faults = with_numbers(readme, old, f)
        new, more = with_report(readme, new, os.path.abspath(args.report), root)
        faults += more
        for fault in faults:
            print("FAIL: " + fault)
            status = 1
        if new == old:
            print("ok: %s's figures are the programs'" % readme)
            continue
        if args.check:
            sys.stdout.writelines(difflib.unified_diff(
                old.splitlines(True), new.splitlines(True), readme, readme + " now"))
            print("FAIL: %s's figures differ from the programs': "
                  "scripts/make-readme-numbers.sh writes them again" % readme)
            status = 1
        else:
            with open(path, "w", encoding="utf-8") as out:
                out.write(new)
            print("wrote %s" % readme)
    return status


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Random sessions through the headless runner, each with the exit status it
must end with.

Every session walks the dialogue as a user would, through every stage and
menu choice, answering each question with plausible or hostile typing:
numbers in and out of their limits, lines that are not a number (letters,
a decimal comma, two numbers, a number too large), Backspace, keys without a
character, characters the keyboard cannot type, pastes, keys typed ahead,
lines longer than the 255 characters an entry keeps. A small model of the
program follows the session (line entry, the limits of each question, the
zone count, the menu) to know where each key lands; a session either ends
with choice 5 (status 0) or stops anywhere (status 3: no key left).

A session fails when the runner's status is not the one predicted, when it
writes anything on standard error (a sanitizer report, a crash), when it does
not end within the time limit, when (for the half run with --journal) the
journal is not one JSON line per set of readings typed, or when (for a
quarter) the screen and tone files of the stop are not written. With
--report, foucault-report then reads each journal: it must report it or
refuse it naming the file, and a journal it reports must export as a
notebook that it reads back. Failing sessions are written to the
--keep folder as key files, to be replayed with
  foucault-headless --keys-file FILE

Usage: random_sessions.py --headless BIN [--count N] [--seed S] [--jobs J]
"""

import argparse
import concurrent.futures
import json
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

FLT_MIN = 1.17549435e-38
MAX_LINE = 255


def f32(value):
    """The single-precision value nearest to a double (None when it overflows)."""
    try:
        return struct.unpack("f", struct.pack("f", value))[0]
    except OverflowError:
        return None


def parse_line(line):
    """The number a typed line gives, or None when it is not exactly one number:
    blanks around, an optional sign, digits with an optional point, an
    optional exponent after E or D; an empty line is 0."""
    text = line.strip(" \t")
    if text == "":
        return 0.0
    i = 0
    if text[i] in "+-":
        i += 1
    digits = 0
    while i < len(text) and text[i].isascii() and text[i].isdigit():
        i += 1
        digits += 1
    if i < len(text) and text[i] == ".":
        i += 1
        while i < len(text) and text[i].isascii() and text[i].isdigit():
            i += 1
            digits += 1
    if digits == 0:
        return None
    mantissa_end = i
    exponent = ""
    if i < len(text) and text[i] in "EeDd":
        i += 1
        start = i
        if i < len(text) and text[i] in "+-":
            i += 1
        if not (i < len(text) and text[i].isascii() and text[i].isdigit()):
            return None
        while i < len(text) and text[i].isascii() and text[i].isdigit():
            i += 1
        exponent = "e" + text[start:i]
    if i != len(text):
        return None
    mantissa = text[:mantissa_end]
    if mantissa.endswith("."):
        mantissa += "0"
    if mantissa.lstrip("+-").startswith("."):
        mantissa = mantissa.replace(".", "0.", 1)
    value = float(mantissa + exponent)
    if math.isinf(value):
        return None
    single = f32(value)
    if single is None or math.isinf(single):
        return None
    if abs(single) < FLT_MIN:
        return 0.0
    return single


# Characters of the code page the keyboard types, and some it cannot.
ACCENTED = "éèêàçôÅ«»°±²µ"
NOT_IN_CODE_PAGE = "€中œŒ"
NAMED_IGNORED = ["{Tab}", "{Esc}", "{F1}", "{F10}", "{F12}", "{Up}", "{Down}", "{Left}",
                 "{Right}", "{Home}", "{End}", "{PgUp}", "{PgDn}", "{Ins}", "{Del}"]
LETTERS = "abcdxyzEDe"
PUNCTUATION = ",;:/*-+.! '\"()[]<>=?&%$#@^|~_`"


def typed(text):
    """The script of characters typed one by one."""
    return "".join("{{" if c == "{" else c for c in text)


class Entry:
    """One line being typed: the script of its keys and the line they leave."""

    def __init__(self):
        self.script = []
        self.line = ""

    def type(self, text):
        for c in text:
            self.script.append(typed(c))
            if c in NOT_IN_CODE_PAGE:
                continue  # the keyboard gives no key for it
            if len(self.line) < MAX_LINE:
                self.line += c

    def backspace(self, count=1):
        for _ in range(count):
            self.script.append("{Backspace}")
            self.line = self.line[:-1]

    def ignored_key(self, rng):
        self.script.append(rng.choice(NAMED_IGNORED))

    def paste(self, text):
        # Only the first line, in the code page, without control characters.
        self.script.append("{Paste:" + text + "}")
        first = text.split("\n")[0].split("\r")[0]
        for c in first:
            if c in NOT_IN_CODE_PAGE or ord(c) < 0x20 or ord(c) == 0x7F:
                continue
            if len(self.line) < MAX_LINE:
                self.line += c

    def enter(self):
        self.script.append("\n")
        return parse_line(self.line)


def number_text(rng, value):
    """A way of typing the value: plain, with blanks, a sign, an exponent."""
    form = rng.random()
    if form < 0.6:
        text = repr(value) if isinstance(value, float) else str(value)
        if text.endswith(".0") and rng.random() < 0.5:
            text = text[:-2]
    elif form < 0.75:
        text = "%.3f" % value
    elif form < 0.85:
        text = "%.4E" % value if rng.random() < 0.5 else ("%.4E" % value).replace("E", "D")
    elif form < 0.93:
        text = " " * rng.randint(1, 3) + str(value) + " " * rng.randint(0, 3)
    else:
        text = ("+" if value >= 0 else "") + str(value)
    if text.startswith("0.") and rng.random() < 0.5:
        text = text[1:]
    return text


def hostile_line(rng):
    """A line that is not one number (or is one number only by accident)."""
    kind = rng.randrange(9)
    if kind == 0:
        return "".join(rng.choice(LETTERS) for _ in range(rng.randint(1, 6)))
    if kind == 1:
        return "%d,%d" % (rng.randint(0, 999), rng.randint(0, 99))  # the decimal comma
    if kind == 2:
        return "%d %d" % (rng.randint(0, 99), rng.randint(0, 99))
    if kind == 3:
        return rng.choice(["1E39", "-4E38", "1D400", "9" * 60])
    if kind == 4:
        return rng.choice([".", "-", "+", "E5", "1E", "1E+", "--1", "1.2.3", "..5", "0x10"])
    if kind == 5:
        return "".join(rng.choice(PUNCTUATION + ACCENTED + "0123456789")
                       for _ in range(rng.randint(1, 8)))
    if kind == 6:
        return "7" * rng.randint(256, 300)  # longer than the entry keeps
    if kind == 7:
        return rng.choice(ACCENTED) + str(rng.randint(0, 9))
    return "".join(chr(rng.randint(0x21, 0x7E)) for _ in range(rng.randint(1, 12)))


class Session:
    def __init__(self, rng, hostile):
        self.rng = rng
        self.hostile = hostile
        self.script = []
        # Indices in the script where the session may stop.
        self.stops = []
        # Script lengths at which a set of readings is complete: the journal
        # gets one line for each.
        self.sets_complete = []
        self.diameter = None
        self.focal = None
        self.suggested = None
        self.zones = None

    def emit(self, tokens):
        self.script.extend(tokens)
        self.stops.append(len(self.script))

    def stray_paste(self):
        # A paste where no line entry waits does nothing.
        if self.rng.random() < (0.15 if self.hostile else 0.03):
            self.emit(["{Paste:" + self.rng.choice(["5", "1", "x", "0.5\n5"]) + "}"])

    def any_key(self):
        self.stray_paste()
        rng = self.rng
        key = rng.choice(["x", " ", "\n", "5", "1", "{Esc}", "{F1}", "é", "{{", "{Up}"])
        self.emit([key])

    def ask(self, accepted, plausible, tries_hostile=3):
        """Types lines until one is accepted; returns its value. `plausible`
        gives an accepted value to type, `accepted` tells whether a value is
        taken."""
        rng = self.rng
        attempts = rng.randint(0, tries_hostile) if self.hostile else (
            1 if rng.random() < 0.05 else 0)
        for attempt in range(attempts + 1):
            last = attempt == attempts
            entry = Entry()
            if last:
                text = number_text(rng, plausible())
            elif rng.random() < 0.5:
                text = hostile_line(rng)
            else:
                text = number_text(rng, plausible(out_of_range=True))
            self.type_with_noise(entry, text)
            value = entry.enter()
            self.emit(entry.script)
            if value is not None and accepted(value):
                return value
            if last:
                # The plausible value was refused after all (noise can break it):
                # type a plain accepted one.
                while True:
                    entry = Entry()
                    entry.type(number_text(rng, plausible()))
                    value = entry.enter()
                    self.emit(entry.script)
                    if value is not None and accepted(value):
                        return value
        raise AssertionError("unreachable")

    def type_with_noise(self, entry, text):
        rng = self.rng
        noisy = self.hostile or rng.random() < 0.1
        # A paste token runs to the first closing brace.
        if noisy and rng.random() < 0.3 and "}" not in text:
            entry.paste(text + rng.choice(["", "\nsecond line", "\r\n", "\t"]))
            return
        for c in text:
            if noisy and rng.random() < 0.05:
                wrong = rng.choice("0123456789x,." + ACCENTED + NOT_IN_CODE_PAGE)
                entry.type(wrong)
                if wrong not in NOT_IN_CODE_PAGE:
                    entry.backspace()
            if noisy and rng.random() < 0.03:
                entry.ignored_key(rng)
            entry.type(c)
        if noisy and rng.random() < 0.1:
            entry.backspace(rng.randint(1, 3))

    def parameters(self):
        rng = self.rng

        def diameter(out_of_range=False):
            if out_of_range:
                return rng.choice([0, 49.99, -200, 1000.5, 5000, 1e30])
            return rng.choice([50, 1000, 200, 150, 254, rng.randint(50, 1000),
                               round(rng.uniform(50, 1000), 1)])

        self.diameter = self.ask(lambda v: 50 <= v <= 1000, diameter)
        d = self.diameter

        def focal(out_of_range=False):
            if out_of_range:
                return rng.choice([0, -1, round(d / 2, 1), d * 200, 1e30])
            if d == int(d) and rng.random() < 0.1:
                return rng.choice([int(d), int(d) * 100])
            return round(rng.uniform(d * 1.001, d * 99.9), 1)

        self.focal = self.ask(lambda v: d <= v <= 100.0 * d, focal)
        ratio = f32(math.pow(d * d / self.focal, 0.4))
        self.suggested = max(ratio, 2.0)

        zones = {}

        def zone_value(value):
            if value == 0:
                value = self.suggested
            if value > 10:
                value = 10.0
            if not value >= 2:
                return None
            return float(round(value))  # halves to even

        def zone_choice(out_of_range=False):
            if out_of_range:
                return rng.choice([1, 1.49, -3, 0.5])
            return rng.choice([0, 0, 2, 3, 4, 5, 10, 12, 2.5, 3.5, 7.2])

        entry_value = self.ask(lambda v: zone_value(v) is not None, zone_choice)
        zones["count"] = zone_value(entry_value)
        self.zones = int(zones["count"])

        self.ask(lambda v: True, lambda out_of_range=False: rng.choice(
            [-1, -1, 0, -1.5, 0.5, 1e30, -1e30, 3]), tries_hostile=2)
        for _ in range(self.zones):
            self.ask(lambda v: True, self.radius, tries_hostile=1)

    def radius(self, out_of_range=False):
        rng = self.rng
        if self.hostile and rng.random() < 0.3:
            return rng.choice([-50, 1e30, 0.001, 5000, -1e-30])
        return rng.choice([0, 0, 0, round(rng.uniform(1, self.diameter / 2), 1)])

    def readings(self):
        rng = self.rng

        def reading(out_of_range=False):
            if self.hostile and rng.random() < 0.3:
                return rng.choice([1e30, -1e30, 1e-30, 0, -99999])
            return round(rng.uniform(-1, 4), 2)

        for _ in range(self.zones):
            self.ask(lambda v: True, reading, tries_hostile=1)
        self.sets_complete.append(len(self.script))

    def scale(self):
        rng = self.rng

        def scale_value(out_of_range=False):
            if self.hostile and rng.random() < 0.3:
                return rng.choice([1e30, -1e30, 1e-30, -1, 1e5])
            return rng.choice([0, 0, 1, 2, 5, 0.5, 10])

        self.ask(lambda v: True, scale_value, tries_hostile=1)
        # A key typed ahead while the computation is announced is dropped.
        if rng.random() < 0.2:
            self.emit(["{Ahead}" + rng.choice(["5", "1", "x", "\n"])])

    def menu(self):
        """Refused keys, then a choice from 1 to 5; returns it."""
        rng = self.rng
        refusals = rng.randint(0, 3) if self.hostile else (1 if rng.random() < 0.05 else 0)
        for _ in range(refusals):
            self.stray_paste()
            self.emit([rng.choice(["0", "6", "9", "a", " ", "\n", "-", ".", "{F1}", "{Esc}",
                                   "é", "{{", "{Down}"])])
        self.stray_paste()
        choice = rng.choice([1, 1, 2, 2, 3, 4]) if rng.random() < 0.85 else 5
        self.emit([str(choice)])
        return choice

    def run(self, max_rounds):
        """The whole dialogue; ends with choice 5."""
        self.any_key()  # the introduction
        stage = "parameters"
        for _ in range(max_rounds + 1):
            if stage == "parameters":
                self.parameters()
            if stage in ("parameters", "readings"):
                self.readings()
            if stage in ("parameters", "readings", "scale"):
                self.scale()
            choice = self.menu()
            if choice == 5:
                return
            if choice == 1:
                self.any_key()
                stage = "menu"
            elif choice == 2:
                self.any_key()
                stage = "scale"
            elif choice == 3:
                stage = "readings"
            else:
                stage = "parameters"
        if stage != "menu":
            if stage == "parameters":
                self.parameters()
            if stage in ("parameters", "readings"):
                self.readings()
            self.scale()
        self.emit(["5"])


def make_session(seed):
    """The key script of session `seed`, the status it must end with and the
    number of lines its journal must get."""
    rng = random.Random(seed)
    session = Session(rng, hostile=rng.random() < 0.4)
    session.run(max_rounds=rng.randint(0, 6))
    script = session.script
    cut = len(script)
    status = 0
    if rng.random() < 0.3:
        # Stop anywhere before the last key: the runner ends with status 3.
        cut = rng.choice(session.stops[:-1]) if len(session.stops) > 1 else 0
        status = 3
    sets = sum(1 for end in session.sets_complete if end <= cut)
    return "".join(script[:cut]), status, sets


def check_journal(path, sets):
    """Why the journal is not `sets` lines of JSON objects, or None."""
    if not os.path.exists(path):
        return None if sets == 0 else "no journal written, %d sets expected" % sets
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    if len(lines) != sets:
        return "the journal has %d lines, %d sets were typed" % (len(lines), sets)
    for number, line in enumerate(lines, 1):
        try:
            if not isinstance(json.loads(line), dict):
                return "journal line %d is not a JSON object" % number
        except ValueError as error:
            return "journal line %d is not JSON: %s" % (number, error)
    return None


def check_screen_files(folder):
    """Why the screen files are not a PNG and a grid of 25 or 30 rows, or None."""
    for name in ("screen.png", "screen.txt", "tones.txt"):
        if not os.path.exists(os.path.join(folder, name)):
            return name + " was not written"
    with open(os.path.join(folder, "screen.png"), "rb") as f:
        if f.read(8) != b"\x89PNG\r\n\x1a\n":
            return "the screen PNG is not a PNG"
    with open(os.path.join(folder, "screen.txt"), encoding="utf-8") as f:
        rows = len(f.read().splitlines())
    if rows not in (25, 30):
        return "the screen text has %d rows" % rows
    return None


SANITIZER_MARKS = ("runtime error:", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer")


def check_report(args, folder, journal, seed):
    """Why foucault-report mishandles the session's journal, or None: it must
    report it (status 0) or refuse it naming the file (status 1), never
    crash; a journal it reports must export as a notebook it reads back."""
    def run(arguments):
        try:
            done = subprocess.run([args.report] + arguments, capture_output=True,
                                  timeout=args.timeout)
        except subprocess.TimeoutExpired:
            return None, "foucault-report did not end within %g s" % args.timeout
        err = done.stderr.decode("utf-8", "replace")
        if any(mark in err for mark in SANITIZER_MARKS):
            return None, "foucault-report: " + err[:2000]
        return done, None

    options = ["--monte-carlo", "20", "--lang", "en"] + (["--json"] if seed % 3 == 0 else [])
    done, problem = run(["--journal", journal] + options)
    if problem:
        return problem
    if done.returncode == 1:
        if journal not in done.stderr.decode("utf-8", "replace"):
            return "foucault-report refused the journal without naming it"
        return None
    if done.returncode != 0:
        return "foucault-report --journal: status %d" % done.returncode
    notebook = os.path.join(folder, "exported.toml")
    done, problem = run(["--journal", journal, "--export", notebook])
    if problem:
        return problem
    if done.returncode != 0 or not os.path.exists(notebook):
        return "foucault-report --export: status %d" % done.returncode
    done, problem = run([notebook] + options)
    if problem:
        return problem
    if done.returncode != 0:
        return "the exported notebook does not read back: status %d: %s" % (
            done.returncode, done.stderr.decode("utf-8", "replace")[:500])
    return None


def run_session(args, seed):
    session_seed = args.seed * 1_000_003 + seed
    keys, expected, sets = make_session(session_seed)
    with tempfile.TemporaryDirectory() as folder:
        keys_file = os.path.join(folder, "session.keys")
        with open(keys_file, "w", encoding="utf-8") as f:
            f.write(keys)
        command = [args.headless, "--keys-file", keys_file]
        journal = os.path.join(folder, "journal.jsonl")
        with_journal = session_seed % 2 == 0
        if with_journal:
            command += ["--journal", journal]
        if session_seed % 4 == 1:
            # The screen where the session stopped, through the file writers.
            command += ["--screen-png", os.path.join(folder, "screen.png"),
                        "--screen-text", os.path.join(folder, "screen.txt"),
                        "--tones", os.path.join(folder, "tones.txt")]
        try:
            done = subprocess.run(command, capture_output=True, timeout=args.timeout)
        except subprocess.TimeoutExpired:
            return seed, keys, expected, "did not end within %g s" % args.timeout, False
        problem = None
        if done.returncode != expected:
            problem = "status %d, expected %d" % (done.returncode, expected)
        elif done.stderr:
            problem = "wrote on stderr: " + done.stderr.decode("utf-8", "replace")[:2000]
        elif with_journal:
            problem = check_journal(journal, sets)
        if problem is None and session_seed % 4 == 1:
            problem = check_screen_files(folder)
        reported = False
        if problem is None and with_journal and sets > 0 and args.report:
            problem = check_report(args, folder, journal, session_seed)
            reported = True
        return seed, keys, expected, problem, reported


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--headless", required=True, help="the foucault-headless binary")
    parser.add_argument("--report", help="the foucault-report binary: every journal a session "
                        "leaves is reported, exported and read back")
    parser.add_argument("--count", type=int, default=1000, help="number of sessions")
    parser.add_argument("--seed", type=int, default=1, help="seed of the whole run")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--timeout", type=float, default=60, help="seconds per session")
    parser.add_argument("--keep", default="random-sessions-failed",
                        help="folder for the key files of failing sessions")
    parser.add_argument("--print", type=int, metavar="N", dest="print_session",
                        help="print the keys of session N and its status, run nothing")
    args = parser.parse_args()

    if args.print_session is not None:
        keys, expected, sets = make_session(args.seed * 1_000_003 + args.print_session)
        sys.stdout.write(keys)
        print("\n# expected status %d, %d sets of readings" % (expected, sets), file=sys.stderr)
        return 0

    failures = 0
    reports = 0
    ended = {0: 0, 3: 0}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for seed, keys, expected, problem, reported in pool.map(
                lambda s: run_session(args, s), range(args.count)):
            ended[expected] += 1
            reports += reported
            if problem is None:
                continue
            failures += 1
            os.makedirs(args.keep, exist_ok=True)
            path = os.path.join(args.keep, "session-%d-%d.keys" % (args.seed, seed))
            with open(path, "w", encoding="utf-8") as f:
                f.write(keys)
            print("FAIL: session %d (seed %d): %s; keys in %s" % (seed, args.seed, problem, path))
    print("%d sessions (%d ending with choice 5, %d stopping on the way, %d journals "
          "through foucault-report), %d failed" % (args.count, ended[0], ended[3], reports,
                                                  failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

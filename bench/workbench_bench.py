"""The workbench's benchmarks (see workbench.sh). Arguments: the
foucault-report program, a work folder, the number of pairs."""
import json
import os
import statistics
import subprocess
import sys
import time
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "scripts"))
from devtools import Browser, start_server  # noqa: E402

REPORT, WORK, PAIRS = sys.argv[1], sys.argv[2], int(sys.argv[3])
CORES = "0-3"
JOURNAL = os.path.join(WORK, "journal.jsonl")
status = 0


def line(n):
    return json.dumps({"version": 1, "time": f"2026-12-23T{18 + n // 60:02d}:{n % 60:02d}:05Z",
                       "diameter_mm": 200, "focal_length_mm": 1200, "conic": -1,
                       "zones_mm": [30, 50, 65, 78, 90, 100],
                       "readings_mm": [0.1 + 0.01 * (n % 7), 0.3, 0.52, 0.74, 0.97, 1.24]}) + "\n"


def cpu_ns(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            total += int(open(f"/proc/{pid}/task/{task}/schedstat").read().split()[0])
        except OSError:
            pass
    return total


def say(what, program, baseline, unit, ratios, goal, met):
    global status
    print(f"{what}: median {statistics.median(program):.{3 if unit == '%' else 1}f} {unit} "
          f"(baseline {statistics.median(baseline):.{3 if unit == '%' else 1}f} {unit}), median ratio "
          f"{statistics.median(ratios):.2f}, goal: at most {goal} {unit}, cores {CORES} of "
          f"{os.cpu_count()}{'' if met else '  MISSED'}")
    if not met:
        status = 1


with open(JOURNAL, "w") as f:
    f.write("".join(line(n) for n in range(6)))
server, url, port, _ = start_server(["taskset", "-c", CORES, REPORT, "serve", "--journal", JOURNAL,
                                     "--no-open", "--lang", "en"])
browser = Browser(WORK)
try:
    browser.open(url)
    browser.wait("document.body.dataset.version && document.getElementById('picture-measured').dataset.shown")
    cookie = None

    # 1. A journal line to the figures changed, against the static report.
    browser.run("""window.changedAt = 0; new MutationObserver(() => { window.changedAt = Date.now(); })
        .observe(document.getElementById('report'), {subtree: true, childList: true, characterData: true}); true""")
    latencies, reports, ratios = [], [], []
    for n in range(6, 6 + PAIRS):
        browser.run("window.changedAt = 0; true")
        version = browser.run("document.body.dataset.version")
        written = time.time() * 1000
        fd = os.open(JOURNAL, os.O_WRONLY | os.O_APPEND)
        os.write(fd, line(n).encode())
        os.close(fd)
        browser.wait(f"document.body.dataset.version !== '{version}' && window.changedAt > 0", 10)
        time.sleep(0.3)  # the pictures that follow are not the figures
        latency = browser.run("window.changedAt") - written
        started = time.monotonic()
        subprocess.run(["taskset", "-c", CORES, REPORT, "--journal", JOURNAL, "--html",
                        os.path.join(WORK, "static.html")], check=True, capture_output=True)
        static = (time.monotonic() - started) * 1000
        latencies.append(latency)
        reports.append(static)
        ratios.append(latency / static)
    say("journal line to figures changed", latencies, reports, "ms", ratios, 300,
        statistics.median(latencies) <= 300)

    # 2. A 512 px picture of the tester, against a bare request.
    opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor())
    opener.open(url).read()
    pictures, bare, ratios = [], [], []
    for n in range(PAIRS):
        at = 0.2 + 0.1 * n
        started = time.monotonic()
        body = opener.open(f"http://127.0.0.1:{port}/tester.png?at={at:.3f}&mirror=measured").read()
        picture = (time.monotonic() - started) * 1000
        assert body[:8] == b"\x89PNG\r\n\x1a\n"
        started = time.monotonic()
        opener.open(f"http://127.0.0.1:{port}/workbench.css").read()
        plain = (time.monotonic() - started) * 1000
        pictures.append(picture)
        bare.append(plain)
        ratios.append(picture / plain)
    say("512 px picture of the tester", pictures, bare, "ms", ratios, 50,
        statistics.median(pictures) <= 50)

    # 3. Idle with the page open, against a bare sleeping process.
    time.sleep(2)
    sleeper = subprocess.Popen(["taskset", "-c", CORES, "sleep", "1000"])
    idle, rest, ratios = [], [], []
    for _ in range(3):
        a, b = cpu_ns(server.pid), cpu_ns(sleeper.pid)
        time.sleep(10)
        idle.append((cpu_ns(server.pid) - a) / 10e9 * 100)
        rest.append((cpu_ns(sleeper.pid) - b) / 10e9 * 100)
        ratios.append(idle[-1] / max(rest[-1], 1e-6))
    sleeper.kill()
    say("idle server with the page open", idle, rest, "%", ratios, 0.1, statistics.median(idle) <= 0.1)
finally:
    browser.close()
    server.terminate()
    server.wait()
sys.exit(status)

"""The workbench's page in headless Chromium (see workbench_browser.sh).
Arguments: the foucault-report program, the source folder, a work folder."""
import json
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import Browser, start_server  # noqa: E402

REPORT, SOURCE, WORK = sys.argv[1:4]
NOTEBOOK = os.path.join(WORK, "mirror.toml")
with open(os.path.join(SOURCE, "examples", "200f6_paraboloid.toml")) as f:
    ORIGINAL = f.read()

STREHL = "document.querySelector('#figure-strehl td:nth-child(2)')?.textContent"


def save(text):
    """As an editor saves: a new file renamed over the old one."""
    with open(NOTEBOOK + ".new", "w") as f:
        f.write(text)
    os.replace(NOTEBOOK + ".new", NOTEBOOK)


def json_strehl(path, *options):
    out = subprocess.run([REPORT, path, "--json", *options], check=True, capture_output=True,
                         text=True).stdout
    return f"{json.loads(out)['wavefront']['strehl']:.3f}"


def check(condition, message):
    if not condition:
        raise AssertionError(message)


# Records in the page when the report's figures last changed, in the
# clock of the system (Date.now), which the test reads too.
WATCH = """(() => {
  window.changedAt = 0;
  new MutationObserver(() => { window.changedAt = Date.now(); })
      .observe(document.getElementById('figures'), {subtree: true, childList: true, characterData: true});
  const report = document.getElementById('report');
  new MutationObserver(() => {
    const figures = document.getElementById('figures');
    if (figures && !figures.dataset.watched) {
      figures.dataset.watched = 1;
      window.changedAt = Date.now();
    }
  }).observe(report, {childList: true});
  document.getElementById('figures').dataset.watched = 1;
  return true;
})()"""

# A checksum of a picture's pixels, through a canvas.
PIXELS = """(async (id) => {
  const image = document.getElementById(id);
  await image.decode();
  const canvas = document.createElement('canvas');
  canvas.width = image.naturalWidth; canvas.height = image.naturalHeight;
  const context = canvas.getContext('2d');
  context.drawImage(image, 0, 0);
  const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
  let sum = 0;
  for (let i = 0; i < data.length; i += 4) sum = (sum * 31 + data[i]) % 1000000007;
  return [canvas.width, sum];
})"""


def test_notebook(browser):
    save(ORIGINAL)
    server, url, port, _ = start_server([REPORT, "serve", NOTEBOOK, "--no-open", "--lang", "en"])
    try:
        browser.open(url)
        browser.wait("document.body.dataset.version", what="the page did not start")
        shown = browser.run(STREHL)
        check(shown == json_strehl(NOTEBOOK), f"Strehl {shown}, --json {json_strehl(NOTEBOOK)}")
        print(f"the page shows the figures of --json: Strehl {shown}")
        check(browser.run("location.href") == f"http://127.0.0.1:{port}/",
              "the address still shows the secret")

        # The policy: an inline script put in the page does not run, and
        # nothing the page does itself is refused (checked at the end).
        browser.run("window.refused = []; document.addEventListener('securitypolicyviolation', "
                    "(e) => window.refused.push(e.violatedDirective)); true")
        ran = browser.run("""new Promise((done) => { const s = document.createElement('script');
          s.textContent = 'window.injected = 1'; document.body.appendChild(s);
          setTimeout(() => done(window.injected || 0), 200); })""")
        check(ran == 0, "an inline script ran")
        browser.run("window.refused = []; true")

        # A notebook saved from an editor: a new session of three sets.
        browser.run(WATCH)
        browser.run("document.getElementById('mirror').kept = 'yes'; "
                    "window.scrollTo(0, 900); true")
        scrolled = browser.run("window.scrollY")
        added = "".join(f"\n[[set]]\ndate = 2026-12-20T21:{m}:00\n"
                        f"readings = [{0.10 + k:.2f}, 0.30, 0.52, 0.75, 1.00, 1.30]\n"
                        for k, m in ((0, 10), (0.02, 20), (0.01, 30)))
        version = browser.run("document.body.dataset.version")
        written = time.time() * 1000
        save(ORIGINAL + added)
        browser.wait(f"document.body.dataset.version !== '{version}' && window.changedAt > 0",
                     what="the page did not follow the notebook")
        latency = browser.run("window.changedAt") - written
        new_strehl = json_strehl(NOTEBOOK)
        check(browser.run(STREHL) == new_strehl, f"Strehl {browser.run(STREHL)}, --json {new_strehl}")
        check(latency <= 1000, f"the figures changed {latency:.0f} ms after the file")
        check(browser.run("document.getElementById('mirror').kept") == "yes",
              "the unchanged mirror section was replaced")
        check(abs(browser.run("window.scrollY") - scrolled) <= 2, "the scroll moved")
        print(f"a saved notebook is on the page after {latency:.0f} ms: Strehl {shown} -> {new_strehl}")

        # Saved half-typed: the reader's message, the last figures kept.
        save(ORIGINAL + "\n[[set]]\ndate = 2026-12-21\nreadings = [0.1, 0.3,")
        message = browser.wait("document.querySelector('#reader-message pre')?.textContent",
                               what="no message for a notebook that no longer reads")
        check("mirror.toml:" in message, f"the message does not name the file: {message}")
        check(browser.run(STREHL) == new_strehl, "the last good figures are gone")
        check(browser.run("document.getElementById('report').classList.contains('stale')"),
              "the figures are not marked as those of the last good notebook")
        print(f"a notebook that no longer reads: {message.splitlines()[0]}")
        save(ORIGINAL + added)
        browser.wait("!document.getElementById('reader-message')",
                     what="the message stays once the notebook reads again")

        # The slider: the picture follows, and only the last position is drawn.
        browser.wait("document.getElementById('picture-measured').dataset.shown",
                     what="no picture of the tester")
        before = browser.run(PIXELS + "('picture-measured')")
        check(before[0] == 512, f"the picture is {before[0]} px wide")
        browser.run("document.querySelectorAll('#null-marks button')[1].click(); true")
        at = browser.run("document.getElementById('knife').value")
        browser.wait(f"(document.getElementById('picture-measured').dataset.shown || '')"
                     f".includes('at={at}&')", what="the picture did not follow the slider")
        after = browser.run(PIXELS + "('picture-measured')")
        check(after != before, "the picture did not change with the knife")
        asked = "performance.getEntriesByType('resource').filter(e => e.name.includes('tester.png')).length"
        requests = browser.run(asked)
        browser.run("""(() => { const knife = document.getElementById('knife');
          for (let i = 0; i < 60; ++i) {
            knife.value = Number(knife.min) + (Number(knife.max) - Number(knife.min)) * i / 60;
            knife.dispatchEvent(new Event('input'));
          } return true; })()""")
        last = browser.run("document.getElementById('knife').value")
        browser.wait(f"(document.getElementById('picture-target').dataset.shown || '')"
                     f".includes('at={last}&')", what="the last position was not drawn")
        drawn = browser.run(asked) - requests
        check(drawn <= 20, f"60 moves asked {drawn} pictures: stale positions were queued")
        browser.run("document.querySelector('input[value=ronchi]').click(); true")
        browser.wait("(document.getElementById('picture-measured').dataset.shown || '')"
                     ".includes('pattern=ronchi')", what="no Ronchi picture")
        print(f"the slider's pictures follow it: 60 moves, {drawn} pictures drawn")

        # A set typed in the form.
        before_text = open(NOTEBOOK).read()
        browser.run("""(() => { const form = document.getElementById('readings');
          [0.12, 0.31, 0.55, 0.77, 1.02, 1.33].forEach((v, i) => form.elements['zone' + (i + 1)].value = String(v).replace('.', ','));
          form.elements.session.value = 'typed in the page';
          form.elements.date.value = '2026-12-22T20:00:00';
          form.requestSubmit(); return true; })()""")
        browser.wait("document.getElementById('form-message').textContent.includes('added')",
                     what="the typed set was not added")
        text = open(NOTEBOOK).read()
        check(text.startswith(before_text), "the notebook's text before the set changed")
        check('session = "typed in the page"' in text[len(before_text):]
              and "readings = [0.12, 0.31, 0.55, 0.77, 1.02, 1.33]" in text, text[len(before_text):])
        browser.wait("document.querySelector('#history')?.textContent.includes('typed in the page')",
                     what="the typed set is not in the history")
        print("a set typed in the page is in the notebook and in the figures")

        # Refused sets: by the form, and by the notebook's reader.
        for zone, value, words in ((3, "abc", "expected a number"), (2, "1e9", "readings[2]")):
            before_text = open(NOTEBOOK).read()
            browser.run(f"""(() => {{ const form = document.getElementById('readings');
              [0.1, 0.3, 0.5, 0.7, 1.0, 1.3].forEach((v, i) => form.elements['zone' + (i + 1)].value = v);
              form.elements['zone{zone}'].value = '{value}';
              form.elements.session.value = 'kept';
              form.requestSubmit(); return true; }})()""")
            beside = browser.wait(f"document.querySelector('.field-message[data-for=zone{zone}]')"
                                  ".textContent", what=f"no message beside zone {zone}")
            check(words in beside, f"zone {zone}: {beside}")
            check(browser.run(f"document.getElementById('readings').elements['zone{zone}'].value")
                  == value and browser.run("document.getElementById('readings').elements.session.value")
                  == "kept", "a refused set lost its fields")
            check(open(NOTEBOOK).read() == before_text, "a refused set was written")
            print(f"zone {zone} = {value} refused, the fields kept: {beside}")

        refused = browser.run("window.refused")
        check(refused == [], f"the page's own requests were refused by its policy: {refused}")

        # The server stops: the page says so and keeps what is typed.
        server.send_signal(signal.SIGTERM)
        check(server.wait(5) == 0, "the server did not end cleanly on SIGTERM")
        browser.run("""(() => { const form = document.getElementById('readings');
          form.elements.zone1.value = '0.42'; form.requestSubmit(); return true; })()""")
        browser.wait("!document.getElementById('connection').hidden",
                     what="the page does not say the server stopped")
        check(browser.run("document.getElementById('readings').elements.zone1.value") == "0.42",
              "the form lost a reading when the server stopped")
        print("the server ends on SIGTERM; the page says so and keeps the form")
    finally:
        if server.poll() is None:
            server.kill()
            server.wait()


def test_journal(browser):
    journal = os.path.join(WORK, "journal.jsonl")

    def line(minute, first):
        return json.dumps({"version": 1, "time": f"2026-12-23T18:{minute:02d}:05Z",
                           "diameter_mm": 200, "focal_length_mm": 1200, "conic": -1,
                           "zones_mm": [30, 50, 65, 78, 90, 100],
                           "readings_mm": [first, 0.3, 0.5, 0.72, 0.95, 1.21]}) + "\n"

    with open(journal, "w") as f:
        f.write(line(40, 0.1) + line(45, 0.12))
    server, url, _, _ = start_server([REPORT, "serve", "--journal", journal, "--no-open",
                                      "--lang", "fr"])
    try:
        browser.open(url)
        browser.wait("document.body.dataset.version", what="the journal's page did not start")
        check(browser.run("document.documentElement.lang") == "fr", "the page is not in French")
        shown = browser.run(STREHL)
        browser.run(WATCH)
        written = time.time() * 1000
        # As the window appends: one write on a descriptor opened to append.
        descriptor = os.open(journal, os.O_WRONLY | os.O_APPEND)
        os.write(descriptor, line(50, 0.02).encode())
        os.close(descriptor)
        browser.wait(f"window.changedAt > 0 && {STREHL} !== '{shown}'",
                     what="the page did not follow the journal")
        latency = browser.run("window.changedAt") - written
        check(latency <= 1000, f"the journal's line was on the page after {latency:.0f} ms")
        print(f"a journal line is on the page after {latency:.0f} ms")

        # A set typed in the page: the window's line, the figures following.
        check(browser.run("document.getElementById('readings').elements.session"
                          ".closest('label').hidden"), "the journal's form asks for a session")
        before_text = open(journal).read()
        shown = browser.run(STREHL)
        browser.run("""(() => { const form = document.getElementById('readings');
          [0.2, 0.35, 0.5, 0.7, 0.92, 1.2].forEach((v, i) => form.elements['zone' + (i + 1)].value = v);
          form.requestSubmit(); return true; })()""")
        browser.wait("document.getElementById('form-message').textContent.includes('ajoutée')",
                     what="the typed set was not added to the journal")
        text = open(journal).read()
        check(text.startswith(before_text), "the journal's lines before the set changed")
        added = json.loads(text[len(before_text):])
        check(list(added) == ["version", "time", "diameter_mm", "focal_length_mm", "conic",
                              "zones_mm", "readings_mm"]
              and added["readings_mm"] == [0.2, 0.35, 0.5, 0.7, 0.92, 1.2]
              and added["zones_mm"] == [30, 50, 65, 78, 90, 100], f"the line added: {added}")
        browser.wait(f"{STREHL} !== '{shown}'", what="the figures did not follow the typed set")
        print("a set typed in the page is appended to the journal as the window appends it")
        server.send_signal(signal.SIGINT)
        check(server.wait(5) == 0, "the server did not end cleanly on Ctrl+C")
    finally:
        if server.poll() is None:
            server.kill()
            server.wait()


browser = Browser(WORK)
try:
    test_notebook(browser)
    test_journal(browser)
finally:
    browser.close()
print("the workbench works in Chromium")

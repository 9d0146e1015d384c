"""The workbench under Wine (see windows_serve.sh). Arguments: the Windows
build's folder, the source folder, a work folder."""
import http.client
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import start_server  # noqa: E402

WINDOWS, SOURCE, WORK = sys.argv[1:4]
REPORT = ["wine", os.path.join(WINDOWS, "foucault-report.exe")]
NOTEBOOK = os.path.join(WORK, "mirror.toml")
shutil.copy(os.path.join(SOURCE, "examples", "200f6_paraboloid.toml"), NOTEBOOK)
ORIGINAL = open(NOTEBOOK, "rb").read()
failures = []


def expect(what, status, wanted):
    if status not in wanted:
        failures.append(f"{what}: status {status}, not {wanted}")
    print(f"{what}: {status}")


def ask(port, method, path, headers, body=None):
    """The status, the headers (by their lower-case names) and the body."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    try:
        connection.request(method, path, body=body, headers=headers)
        answer = connection.getresponse()
        return answer.status, {name.lower(): value for name, value in answer.getheaders()}, answer.read()
    finally:
        connection.close()


def version(port, cookie):
    """The page's version, the first of its events."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    try:
        connection.request("GET", "/events", headers={"Cookie": cookie})
        answer = connection.getresponse()
        while True:
            line = answer.fp.readline().decode("latin-1")
            if not line:
                return 0
            if line.startswith("data: "):
                return int(line[6:])
    finally:
        connection.close()


def end_servers():
    """Windows has no SIGTERM: the server is ended as Task Manager ends it."""
    subprocess.run(["wine", "taskkill", "/f", "/im", "foucault-report-serve.exe"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)


# foucault-report.exe serve: the server beside it, run in its place.
server, url, port, secret = start_server(REPORT + ["serve", NOTEBOOK, "--no-open", "--lang", "en"])
try:
    expect("without the secret", ask(port, "GET", "/", {})[0], {403})
    status, headers, _ = ask(port, "GET", f"/?token={secret}", {})
    expect("the printed address", status, {303})
    cookie = headers.get("set-cookie", "").split(";")[0]
    status, _, body = ask(port, "GET", "/", {"Cookie": cookie})
    expect("the page with the cookie", status, {200})
    if b'id="figure-strehl"' not in body:
        failures.append("the page lacks the figures")
    # A set typed in the page: the notebook's lock and its replacement.
    typed = b"zone1=0.1&zone2=0.3&zone3=0.5&zone4=0.7&zone5=1.0&zone6=1.3"
    form = {"Cookie": cookie, "Origin": f"http://127.0.0.1:{port}",
            "Content-Type": "application/x-www-form-urlencoded"}
    expect("POST from the page", ask(port, "POST", "/readings", form, typed)[0], {200})
    written = open(NOTEBOOK, "rb").read()
    if not written.startswith(ORIGINAL) or written.count(b"[[set]]") != ORIGINAL.count(b"[[set]]") + 1:
        failures.append("the typed set is not the notebook's last")
    if any(name != "mirror.toml" for name in os.listdir(WORK)):
        failures.append(f"files left beside the notebook: {os.listdir(WORK)}")
    # The notebook changed by another program, as an editor saves it: the
    # folder's watch sees it and the page's version moves on.
    # (The watch's own notice of the set's write first, once settled.)
    time.sleep(1)
    seen = version(port, cookie)
    with open(NOTEBOOK + ".saved", "wb") as saved:
        saved.write(ORIGINAL)
    os.replace(NOTEBOOK + ".saved", NOTEBOOK)
    deadline = time.monotonic() + 20
    while version(port, cookie) <= seen and time.monotonic() < deadline:
        time.sleep(0.2)
    if version(port, cookie) <= seen:
        failures.append("a change of the notebook by another program was not seen")
    else:
        print("the notebook's change seen")
    # foucault-report.exe, which waits for the server, ends with it.
    end_servers()
    try:
        print(f"the server ended: foucault-report.exe's status {server.wait(30)}")
    except subprocess.TimeoutExpired:
        failures.append("foucault-report.exe went on after its server ended")
finally:
    if server.poll() is None:
        end_servers()
        server.kill()
        server.wait()

# A notebook that is not there: the server's refusal, its status passed on.
done = subprocess.run(REPORT + ["serve", os.path.join(WORK, "none.toml"), "--no-open"],
                      capture_output=True, text=True, timeout=60)
if done.returncode != 1 or "none.toml" not in done.stderr:
    failures.append(f"a notebook not there: status {done.returncode}, {done.stderr!r}")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)

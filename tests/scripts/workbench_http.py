"""The workbench's guard over HTTP (see workbench_http.sh). Arguments: the
foucault-report program, the source folder, a work folder."""
import os
import shutil
import signal
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import start_server  # noqa: E402

REPORT, SOURCE, WORK = sys.argv[1:4]
NOTEBOOK = os.path.join(WORK, "mirror.toml")
shutil.copy(os.path.join(SOURCE, "examples", "200f6_paraboloid.toml"), NOTEBOOK)
ORIGINAL = open(NOTEBOOK, "rb").read()
failures = []


def ask(port, request):
    """A raw request; the status and the answer's headers (lower case) and body."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.sendall(request)
        answer = b""
        while True:
            try:
                chunk = s.recv(65536)
            except ConnectionResetError:
                break
            if not chunk:
                break
            answer += chunk
            head, _, body = answer.partition(b"\r\n\r\n")
            length = [line for line in head.split(b"\r\n") if line.lower().startswith(b"content-length:")]
            if length and len(body) >= int(length[0].split(b":")[1]):
                break
    head, _, body = answer.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    status = int(lines[0].split()[1]) if lines and lines[0] else 0
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers.setdefault(name.strip().lower(), []).append(value.strip())
    return status, headers, body


def get(port, path, host=None, cookie=None, method="GET"):
    request = f"{method} {path} HTTP/1.1\r\nHost: {host or f'127.0.0.1:{port}'}\r\nConnection: close\r\n"
    if cookie:
        request += f"Cookie: {cookie}\r\n"
    return ask(port, (request + "\r\n").encode())


def post(port, body, cookie, origin=None, length=None):
    request = (f"POST /readings HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nConnection: close\r\n"
               f"Cookie: {cookie}\r\nContent-Type: application/x-www-form-urlencoded\r\n"
               f"Content-Length: {len(body) if length is None else length}\r\n")
    if origin:
        request += f"Origin: {origin}\r\n"
    return ask(port, (request + "\r\n").encode() + body)


def expect(what, status, wanted):
    if status not in wanted:
        failures.append(f"{what}: status {status}, not {wanted}")
    print(f"{what}: {status}")


server, url, port, secret = start_server([REPORT, "serve", NOTEBOOK, "--no-open", "--lang", "en"])
try:
    if len(secret) * 4 < 128:
        failures.append(f"the secret has {len(secret) * 4} bits")

    # No secret, a wrong one, then the printed address: its cookie.
    for path in ("/", "/view", "/events", "/tester.png?at=0.5", "/workbench.js"):
        expect(f"GET {path} without the secret", get(port, path)[0], {403})
    expect("the address with a wrong secret", get(port, "/?token=" + "0" * len(secret))[0], {403})
    expect("the secret as a cookie of another name", get(port, "/", cookie=f"other={secret}")[0], {403})
    status, headers, _ = get(port, f"/?token={secret}")
    expect("the printed address", status, {303})
    cookie_header = headers.get("set-cookie", [""])[0]
    for attribute in ("HttpOnly", "SameSite=Strict", "Path=/"):
        if attribute not in cookie_header:
            failures.append(f"the cookie lacks {attribute}: {cookie_header}")
    if headers.get("location") != ["/"]:
        failures.append(f"the address keeps the secret: {headers.get('location')}")
    cookie = cookie_header.split(";")[0]
    status, headers, body = get(port, "/", cookie=cookie)
    expect("the page with the cookie", status, {200})
    if b'id="figure-strehl"' not in body:
        failures.append("the page lacks the figures")

    # Every answer's headers, a refusal's too.
    for what, answer in (("the page", (status, headers)), ("a refusal", get(port, "/")[:2])):
        h = answer[1]
        policy = h.get("content-security-policy", [""])[0]
        if "default-src 'self'" not in policy or "script-src 'self'" not in policy:
            failures.append(f"{what}: Content-Security-Policy {policy!r}")
        if h.get("x-content-type-options") != ["nosniff"]:
            failures.append(f"{what}: X-Content-Type-Options {h.get('x-content-type-options')}")
        if h.get("referrer-policy") != ["no-referrer"]:
            failures.append(f"{what}: Referrer-Policy {h.get('referrer-policy')}")
    if b"<script>" in body or b"<script >" in body:
        failures.append("the page has an inline script")

    # The Host: the loopback's own names and the port, nothing that could
    # resolve to it.
    for host in ("evil.example", f"evil.example:{port}", f"127.0.0.1:{port + 1}", "127.0.0.1",
                 f"0.0.0.0:{port}", f"[::1]:{port}"):
        expect(f"Host {host}", get(port, "/", host=host, cookie=cookie)[0], {403})
    expect(f"Host localhost:{port}", get(port, "/", host=f"localhost:{port}", cookie=cookie)[0], {200})

    # A change from another page, or of no page, or too large; nothing written.
    typed = b"zone1=0.1&zone2=0.3&zone3=0.5&zone4=0.7&zone5=1.0&zone6=1.3"
    for origin in ("http://evil.example", f"http://127.0.0.1:{port + 1}", "null", None):
        expect(f"POST with Origin {origin}", post(port, typed, cookie, origin)[0], {403})
    expect("POST without the cookie", post(port, typed, "workbench=x", f"http://127.0.0.1:{port}")[0], {403})
    expect("POST of 70 kB", post(port, b"zone1=" + b"1" * 70_000, cookie, f"http://127.0.0.1:{port}")[0],
           {413})
    expect("POST announcing 1 GB", post(port, b"", cookie, f"http://127.0.0.1:{port}", 1 << 30)[0], {413})
    for method in ("PUT", "DELETE", "PATCH"):
        expect(method, get(port, "/readings", cookie=cookie, method=method)[0], {405})
    if open(NOTEBOOK, "rb").read() != ORIGINAL:
        failures.append("a refused request changed the notebook")

    # Paths that climb out: only the server's own routes exist.
    for path in ("/../mirror.toml", "/%2e%2e/mirror.toml", "/workbench.js/../../mirror.toml",
                 "/..%2f..%2fetc%2fpasswd", "/mirror.toml", "/" + NOTEBOOK):
        status, _, body = get(port, path, cookie=cookie)
        expect(f"GET {path}", status, {400, 404})
        if b"[mirror]" in body or b"root:" in body:
            failures.append(f"{path} gave a file's content")

    # A reload and a second window change nothing.
    for _ in range(2):
        get(port, "/", cookie=cookie)
        get(port, "/view?session=all", cookie=cookie)
    if open(NOTEBOOK, "rb").read() != ORIGINAL:
        failures.append("a page read changed the notebook")
    # The page's own change is taken.
    expect("POST from the page", post(port, typed, cookie, f"http://127.0.0.1:{port}")[0], {200})

    # On the loopback alone: no other address of this machine answers.
    listening = [line.split()[1] for line in open("/proc/net/tcp").read().splitlines()[1:]
                 if line.split()[3] == "0A"]
    mine = [address for address in listening if address.endswith(f":{port:04X}")]
    if mine != ["0100007F:" + f"{port:04X}"]:
        failures.append(f"the server listens on {mine}")

    server.send_signal(signal.SIGTERM)
    started = time.monotonic()
    code = server.wait(5)
    print(f"SIGTERM: status {code} after {time.monotonic() - started:.2f} s")
    if code != 0:
        failures.append(f"SIGTERM: status {code}")
finally:
    if server.poll() is None:
        server.kill()
        server.wait()

# A port already taken is a fault of the command line, said as such.
holder = socket.socket()
holder.bind(("127.0.0.1", 0))
holder.listen()
taken = holder.getsockname()[1]
done = subprocess.run([REPORT, "serve", NOTEBOOK, "--no-open", "--port", str(taken)],
                      capture_output=True, text=True, timeout=30)
holder.close()
if done.returncode != 2 or "--port" not in done.stderr:
    failures.append(f"a taken port: status {done.returncode}, {done.stderr!r}")
done = subprocess.run([REPORT, "serve", os.path.join(WORK, "none.toml"), "--no-open"],
                      capture_output=True, text=True, timeout=30)
if done.returncode != 1 or "none.toml" not in done.stderr:
    failures.append(f"a notebook not there: status {done.returncode}, {done.stderr!r}")

done = subprocess.run([REPORT, "serve", "-", "--no-open"], capture_output=True, text=True,
                      timeout=30, stdin=subprocess.PIPE)
if done.returncode != 2 or "standard input" not in done.stderr:
    failures.append(f"serve -: status {done.returncode}, {done.stderr!r}")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)

"""A small client of Chromium's DevTools protocol over --remote-debugging-pipe:
the browser reads commands on its descriptor 3 and writes its answers and
events on 4, each a JSON message ended by a NUL. Enough to open a page, run
script in it and take its picture; for the script tests, never run alone."""
import base64
import json
import os
import queue
import subprocess
import tempfile
import threading
import time


class Browser:
    def __init__(self, work, width=1400, height=1800):
        self.profile = tempfile.mkdtemp(dir=work, prefix="profile.")
        to_browser = os.pipe()
        from_browser = os.pipe()
        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--remote-debugging-pipe",
                 f"--user-data-dir={self.profile}", f"--window-size={width},{height}",
                 "--proxy-server=127.0.0.1:9"]
        # The sandbox cannot start as root; nowhere else is it turned off.
        if os.getuid() == 0:
            flags.append("--no-sandbox")

        def descriptors():
            # Out of the way first, so that neither overwrites the other.
            high_in = os.dup(to_browser[0])
            high_out = os.dup(from_browser[1])
            os.dup2(high_in, 3)
            os.dup2(high_out, 4)

        self.log = open(os.path.join(work, "chromium.log"), "ab")
        self.process = subprocess.Popen(["chromium", *flags, "about:blank"], stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=self.log, preexec_fn=descriptors,
                                        pass_fds=(3, 4))
        os.close(to_browser[0])
        os.close(from_browser[1])
        self.out = os.fdopen(to_browser[1], "wb", buffering=0)
        self.inp = os.fdopen(from_browser[0], "rb", buffering=0)
        self.next_id = 0
        self.answers = {}
        self.lock = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.send("Target.attachToTarget",
                                 {"targetId": target, "flatten": True})["sessionId"]
        self.send("Page.enable", session=True)

    def _read(self):
        pending = b""
        while True:
            chunk = self.inp.read(65536)
            if not chunk:
                break
            pending += chunk
            while b"\0" in pending:
                message, pending = pending.split(b"\0", 1)
                data = json.loads(message)
                if "id" in data:
                    with self.lock:
                        self.answers[data["id"]] = data
                        self.lock.notify_all()

    def send(self, method, params=None, session=False, timeout=60):
        with self.lock:
            self.next_id += 1
            ask = self.next_id
        message = {"id": ask, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = self.session
        self.out.write(json.dumps(message).encode() + b"\0")
        with self.lock:
            if not self.lock.wait_for(lambda: ask in self.answers, timeout):
                raise TimeoutError(f"{method}: no answer in {timeout} s")
            answer = self.answers.pop(ask)
        if "error" in answer:
            raise RuntimeError(f"{method}: {answer['error']}")
        return answer["result"]

    def open(self, url):
        self.send("Page.navigate", {"url": url}, session=True)

    def run(self, expression):
        """The value of a script expression (a promise is awaited)."""
        result = self.send("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                                "returnByValue": True}, session=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait(self, expression, timeout=10, what=None):
        """Waits until the expression is true; its value, or TimeoutError."""
        end = time.monotonic() + timeout
        while True:
            try:
                value = self.run(expression)
            except RuntimeError:
                value = None
            if value:
                return value
            if time.monotonic() > end:
                raise TimeoutError(what or expression)
            time.sleep(0.02)

    def screenshot(self, path, width, height):
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False},
                  session=True)
        data = self.send("Page.captureScreenshot", {"format": "png"}, session=True)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.send("Browser.close", timeout=10)
        except Exception:
            pass
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()


def start_server(command, env=None):
    """Starts `foucault-report serve ...`; the process and the address it prints."""
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                               text=True)
    line = process.stdout.readline()
    import re
    found = re.search(r"http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+)", line)
    if not found:
        process.kill()
        raise RuntimeError(f"no address printed: {line!r} {process.stderr.read()!r}")
    return process, found.group(0), int(found.group(1)), found.group(2)

"""A small WebDriver client (W3C protocol over HTTP, standard library only) for headless
Chromium through chromedriver, and the helpers the web tests and benchmarks share: the page
served from a thread, a fresh browser profile per session, the game's state hook, taps and
swipes as real touch (or mouse) input, and screenshots decoded to pixels."""
import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "web"))
import serve  # noqa: E402  (the page server of make web-serve)

PHONE = {"name": "phone 390x844", "width": 390, "height": 844, "ratio": 3, "touch": True}
DESKTOP = {"name": "desktop 1280x800", "width": 1280, "height": 800, "ratio": 1, "touch": False}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class PageServer:
    """The page's folder served on 127.0.0.1 from a thread; stop() cuts the network.

    requests lists the paths asked for. hold(name, fraction) sends only that part of a file
    and holds the rest back until release(): a slow link, step by step."""

    def __init__(self, folder, port=None):
        self.folder = folder
        self.port = port or free_port()
        self.server = None
        self.requests = []
        self.held = {}  # file name -> (fraction sent at once, event that releases the rest)

    def start(self):
        self.server = serve.serve(self.folder, self.port, verbose=False, tries=1,
                                  handler=self._handler())
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        return self

    def hold(self, name, fraction):
        self.held[name] = (fraction, threading.Event())

    def release(self, name):
        self.held[name][1].set()

    def _handler(self):
        page = self

        class Handler(serve.Handler):
            def send_head(self):
                page.requests.append(self.path)
                return super().send_head()

            def copyfile(self, source, output):
                held = page.held.get(self.path.split("?")[0].rsplit("/", 1)[-1])
                if held:
                    size = os.fstat(source.fileno()).st_size
                    output.write(source.read(int(size * held[0])))
                    output.flush()
                    held[1].wait(120)
                shutil.copyfileobj(source, output)

        return Handler

    def stop(self):
        if self.server:
            self.server.shutdown()
            self.server.server_close()
            self.server = None

    @property
    def url(self):
        return f"http://127.0.0.1:{self.port}/"


def find_program(*names):
    for name in names:
        path = shutil.which(name)
        if path:
            return path
    for path in ("/usr/lib/chromium/chromedriver", "/usr/bin/chromedriver"):
        if name == "chromedriver" and os.path.exists(path):
            return path
    raise SystemExit(f"browser tests: {' or '.join(names)} not found (scripts/install-deps --web)")


class Browser:
    """One headless Chromium session with a fresh profile, sized like `viewport`; `languages`
    ("zh-CN,zh") are the browser's preferred languages (navigator.languages)."""

    def __init__(self, viewport, languages=None):
        self.viewport = viewport
        self.seen = []  # console lines read so far (console_lines)
        self.profile = tempfile.mkdtemp(prefix="gemlore-chromium-")
        self.port = free_port()
        self.driver = subprocess.Popen(
            [find_program("chromedriver"), f"--port={self.port}"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.base = f"http://127.0.0.1:{self.port}"
        for _ in range(100):
            try:
                self._call("GET", "/status")
                break
            except OSError:
                time.sleep(0.1)
        args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--autoplay-policy=user-gesture-required",
                f"--user-data-dir={self.profile}",
                f"--window-size={viewport['width']},{viewport['height']}"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium refuses to run as root with its sandbox
        if languages:
            args.append("--lang=" + languages.split(",")[0])
        options = {"args": args, "binary": find_program("chromium")}
        if languages:
            options["prefs"] = {"intl.accept_languages": languages}
        if viewport["touch"]:
            options["mobileEmulation"] = {"deviceMetrics": {
                "width": viewport["width"], "height": viewport["height"],
                "pixelRatio": viewport["ratio"], "touch": True}}
        caps = {"capabilities": {"alwaysMatch": {
            "browserName": "chrome", "goog:chromeOptions": options,
            "goog:loggingPrefs": {"browser": "ALL"}}}}
        self.session = self._call("POST", "/session", caps)["value"]["sessionId"]

    def _call(self, method, path, body=None, timeout=60):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as reply:
                return json.loads(reply.read() or b"{}")
        except urllib.error.HTTPError as e:
            raise RuntimeError(f"WebDriver {method} {path}: {e.read().decode()[:500]}") from None

    def cmd(self, method, path, body=None):
        return self._call(method, f"/session/{self.session}{path}", body)["value"]

    def close(self):
        try:
            self._call("DELETE", f"/session/{self.session}")
        except Exception:
            pass
        self.driver.terminate()
        self.driver.wait(10)
        shutil.rmtree(self.profile, ignore_errors=True)

    # ---- the page ----
    def open(self, url):
        self.cmd("POST", "/url", {"url": url})

    def cdp(self, command, params=None):
        """A DevTools protocol command in the page's target (chromedriver passes it on)."""
        return self.cmd("POST", "/goog/cdp/execute", {"cmd": command, "params": params or {}})

    def js(self, script, *args):
        return self.cmd("POST", "/execute/sync", {"script": script, "args": list(args)})

    def js_async(self, script, *args):
        """`script` ends by calling arguments[arguments.length - 1](result)."""
        return self.cmd("POST", "/execute/async", {"script": script, "args": list(args)})

    def console_errors(self):
        """The page's errors: uncaught ones, console.error, and the browser's severe lines."""
        errors = self.js("return (window.gemloreErrors || []).slice()") or []
        errors += [m for level, m in self.console_lines() if level == "SEVERE"]
        return errors

    def console_lines(self):
        """The browser's console lines since the last call, as (level, message), also kept in
        self.seen; the levels are WebDriver's: SEVERE (console.error), WARNING
        (console.warn), INFO, DEBUG."""
        try:
            log = self._call("POST", f"/session/{self.session}/se/log", {"type": "browser"})
        except RuntimeError:
            return []
        lines = [(e.get("level"), e["message"]) for e in log.get("value", [])]
        self.seen += lines
        return lines

    def wait(self, what, check, timeout=60.0, interval=0.1):
        end = time.time() + timeout
        while True:
            value = check()
            if value:
                return value
            if time.time() > end:
                raise AssertionError(f"timed out waiting for {what}")
            time.sleep(interval)

    # ---- the game ----
    def state(self):
        return self.js("""
            if (!window.Module || !Module.calledRun || !Module._gemlore_state) return null;
            return JSON.parse(Module.UTF8ToString(Module._gemlore_state()));""")

    def frames(self, count, timeout=180.0):
        """Waits until the game has stepped `count` more frames (headless Chromium draws in
        software, often well below 60 frames a second, so waits count frames, not seconds)."""
        start = self.state()["frames"]
        self.wait(f"{count} frames", lambda: self.state()["frames"] >= start + count, timeout)

    def tap_point(self, what):
        """Where to tap `what` (see gemlore_tap_point), in CSS pixels; None when it is not
        shown or (still moving in) outside the page."""
        return self.js("""
            var p = JSON.parse(Module.UTF8ToString(Module.ccall('gemlore_tap_point', 'number',
                                                               ['string'], [arguments[0]])));
            if (!p) return null;
            var c = Module.canvas, r = c.getBoundingClientRect();
            var sx = r.width / c.width, sy = r.height / c.height;
            var out = [];
            for (var i = 0; i < p.length; i += 2) {
                var x = r.left + p[i] * sx, y = r.top + p[i + 1] * sy;
                if (x < 0 || y < 0 || x >= innerWidth || y >= innerHeight) return null;
                out.push(x, y);
            }
            return out;""", what)

    def design_point(self, what):
        """Where `what` is in design points (y up), as the game places it; None when it is
        not shown."""
        return self.js("""
            return JSON.parse(Module.UTF8ToString(Module.ccall('gemlore_tap_point', 'number',
                                                               ['string'], ['design:' + arguments[0]])));""",
                       what)

    def _pointer(self, moves):
        kind = "touch" if self.viewport["touch"] else "mouse"
        actions = []
        for m in moves:
            if m[0] == "move":
                actions.append({"type": "pointerMove", "duration": m[3], "origin": "viewport",
                                "x": int(round(m[1])), "y": int(round(m[2]))})
            elif m[0] == "down":
                actions.append({"type": "pointerDown", "button": 0})
            elif m[0] == "up":
                actions.append({"type": "pointerUp", "button": 0})
            else:
                actions.append({"type": "pause", "duration": m[1]})
        self.cmd("POST", "/actions", {"actions": [{
            "type": "pointer", "id": "finger", "parameters": {"pointerType": kind},
            "actions": actions}]})
        self.cmd("DELETE", "/actions")

    def tap(self, x, y):
        self._pointer([("move", x, y, 0), ("down",), ("pause", 80), ("up",)])

    def swipe(self, ax, ay, bx, by):
        steps = [("move", ax, ay, 0), ("down",), ("pause", 50)]
        for i in range(1, 5):
            steps.append(("move", ax + (bx - ax) * i / 4, ay + (by - ay) * i / 4, 40))
        steps += [("pause", 50), ("up",)]
        self._pointer(steps)

    def wheel(self, x, y, steps):
        """The mouse wheel over (x, y): `steps` notches down (negative: up)."""
        self.cmd("POST", "/actions", {"actions": [{"type": "wheel", "id": "wheel", "actions": [
            {"type": "scroll", "x": int(x), "y": int(y), "deltaX": 0, "deltaY": 100 * steps,
             "origin": "viewport", "duration": 100}]}]})

    def set_window(self, width, height):
        """A desktop window resized to width x height (its outer size)."""
        self.cmd("POST", "/window/rect", {"width": width, "height": height})

    def emulate(self, width, height, ratio, mobile=True):
        """The page as on a device of width x height CSS pixels at `ratio` device pixels each,
        held that way up (landscape when wider), as DevTools' rotation does."""
        landscape = width > height
        self.cdp("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": mobile,
            "screenOrientation": {"type": "landscapePrimary" if landscape else "portraitPrimary",
                                  "angle": 90 if landscape else 0}})

    def page_metrics(self):
        """The page's inner size in CSS pixels and its device pixel ratio."""
        return self.js("return [innerWidth, innerHeight, devicePixelRatio]")

    def screenshot_small(self, side=480, save=None):
        """The viewport at most `side` pixels on its longer side, as (scale, width, height,
        rows): image pixels per CSS pixel, and the RGB rows (see decode_png). With `save`, the
        PNG is also written there."""
        w, h, _ = self.page_metrics()
        scale = min(1.0, side / max(w, h))
        shot = self.cdp("Page.captureScreenshot", {"format": "png", "clip": {
            "x": 0, "y": 0, "width": w, "height": h, "scale": scale}})
        data = base64.b64decode(shot["data"])
        if save:
            Path(save).write_bytes(data)
        width, height, rows = decode_png(data)
        return width / w, width, height, rows

    def key(self, value):
        self.cmd("POST", "/actions", {"actions": [{"type": "key", "id": "keys", "actions": [
            {"type": "keyDown", "value": value}, {"type": "pause", "duration": 50},
            {"type": "keyUp", "value": value}]}]})

    def screenshot(self):
        """The viewport as (width, height, rows of RGB bytes)."""
        return decode_png(base64.b64decode(self.cmd("GET", "/screenshot")))


def decode_png(data):
    """8-bit RGB or RGBA PNG (what Chromium writes) -> (width, height, [bytes RGB per row])."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[:4], "big"), int.from_bytes(body[4:8], "big")
            depth, colour = body[8], body[9]
            assert depth == 8 and colour in (2, 6), "only 8-bit RGB(A) PNGs"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        rows.append(bytes(line) if channels == 3 else bytes(
            v for i, v in enumerate(line) if i % 4 != 3))
    return width, height, rows

#!/usr/bin/env python3
"""The game in a real X11 window (Xvfb and SDL's X11 driver), in a shape other than 9:16.

The picture must sit centred between bars, and a click must land where things are drawn:
a click on the drawn pause button opens the pause dialog; a click beside it, where the
picture is not, does nothing. The next run reopens the window at the size it was left
with; F11 there makes it full screen, which the settings store keeps with the windowed size. The window is read straight from Xvfb's frame buffer file
(XWD format), so no screenshot tool is needed.

    window_x11_test.py GEMLORE_BINARY
"""
import os
import select
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time

from checks import fail

WIDTH, HEIGHT = 900, 640           # a landscape window: bars left and right
FRAME_W = HEIGHT * 9 // 16         # 360: the picture's width
LEFT = (WIDTH - FRAME_W) // 2      # 270: where it starts
SCALE = FRAME_W / 720.0            # window pixels per design point
PAUSE_BUTTON = (46, 36)            # design points from the top left (the in-level top bar)



def read_xwd(path):
    """The screen as rows of (r, g, b) tuples, from Xvfb's XWD frame buffer file."""
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    bits_per_pixel, bytes_per_line, ncolors = fields[11], fields[12], fields[19]
    if bits_per_pixel != 32:
        fail("unexpected frame buffer depth %d" % bits_per_pixel)
    offset = header_size + ncolors * 12
    order = "<" if fields[7] == 0 else ">"  # byte_order: 0 is least significant first
    def pixel(x, y):
        v = struct.unpack_from(order + "I", data, offset + y * bytes_per_line + x * 4)[0]
        return ((v >> 16) & 255, (v >> 8) & 255, v & 255)
    return width, height, pixel


def brightness(pixel, x0, y0, x1, y1, step=4):
    total = n = 0
    for y in range(y0, y1, step):
        for x in range(x0, x1, step):
            r, g, b = pixel(x, y)
            total += r + g + b
            n += 1
    return total / max(n, 1) / 3


def main():
    binary = os.path.abspath(sys.argv[1])
    xvfb = shutil.which("Xvfb")
    xdotool = shutil.which("xdotool")
    if not xvfb or not xdotool:
        fail("needs Xvfb and xdotool (scripts/install-deps --test)")
    tmp = tempfile.mkdtemp(prefix="gemlore-x11-")
    # Xvfb picks a free display itself and names it once it accepts clients: a number made
    # up here could be another test's server, which may be gone by the time the game starts.
    ready_r, ready_w = os.pipe()
    # -noreset: an X server resets when its last client leaves and refuses connections while
    # it does; the test's probe and its game runs come and go one after the other.
    server = subprocess.Popen([xvfb, "-displayfd", str(ready_w), "-screen", "0", "1280x800x24",
                               "-fbdir", tmp, "-nolisten", "tcp", "-noreset"],
                              pass_fds=(ready_w,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(ready_w)
    game = None
    try:
        number = b""
        deadline = time.monotonic() + 60
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            if not select.select([ready_r], [], [], 0.5)[0]:
                if server.poll() is not None:
                    break
                continue
            chunk = os.read(ready_r, 16)
            if not chunk:
                break
            number += chunk
        os.close(ready_r)
        if not number.strip().isdigit():
            fail("Xvfb did not start (it named no display within 60 s)")
        display = ":" + number.strip().decode()
        env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
        # The display must take a client before the game is started on it: in two CI runs the
        # game's first connection was refused ("x11 not available") right after Xvfb had
        # named its display.
        deadline = time.monotonic() + 30
        while subprocess.run([xdotool, "getdisplaygeometry"], env=env, capture_output=True
                             ).returncode != 0:
            if server.poll() is not None or time.monotonic() > deadline:
                fail("Xvfb named display %s but takes no client" % display)
            time.sleep(0.1)
        # Under the sanitizers: SDL's X11 driver stack (D-Bus, modules it unloads before exit)
        # keeps allocations that cannot even be named for a suppression. This test is about
        # the window; the game's own memory is checked by the tests that run it offscreen.
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        # The window opens at the last run's size: start from the default, then resize it
        # as a player would drag its border.
        save = os.path.join(tmp, "save")

        log_path = os.path.join(tmp, "game.log")

        def start(frames):
            log = open(log_path, "w")
            return subprocess.Popen([binary, "--level", "1", "--writable", save, "--frames",
                                     str(frames)], env=env, stdout=log, stderr=log)

        def log_tail():
            with open(log_path) as f:
                return "".join(f.readlines()[-25:])

        def find_window():
            # A loaded machine (a parallel test run under the sanitizers) can take many
            # seconds to open the window: wait for it or for the game's end, not a guess.
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline:
                out = subprocess.run([xdotool, "search", "--name", "^Gemlore$"], env=env,
                                     capture_output=True, text=True).stdout.split()
                if out:
                    return out[0]
                if game.poll() is not None:
                    fail("the game ended (exit %d) before its window showed:\n%s"
                         % (game.returncode, log_tail()))
                time.sleep(0.05)
            fail("no window named Gemlore after 60 s:\n" + log_tail())

        game = start(480)  # 8 seconds, then it quits by itself and keeps its window's size
        wid = find_window()
        # Docks tie the window to its menu entry by the class the entry names.
        wm_class = subprocess.run(["xprop", "-id", wid, "WM_CLASS"], env=env,
                                  capture_output=True, text=True).stdout
        if '"io.github.gemlore.Gemlore"' not in wm_class:
            fail("the window's class is not the menu entry's StartupWMClass: " + wm_class)
        subprocess.run([xdotool, "windowmove", wid, "0", "0"], env=env, check=True)
        subprocess.run([xdotool, "windowsize", wid, str(WIDTH), str(HEIGHT)], env=env, check=True)
        time.sleep(3.0)  # the level opens and its start animation settles

        _, _, pixel = read_xwd(os.path.join(tmp, "Xvfb_screen0"))
        bar_left = brightness(pixel, 0, 0, LEFT - 2, HEIGHT)
        bar_right = brightness(pixel, LEFT + FRAME_W + 2, 0, WIDTH, HEIGHT)
        picture = brightness(pixel, LEFT + 2, 0, LEFT + FRAME_W - 2, HEIGHT)
        print("bars %.1f / %.1f, picture %.1f" % (bar_left, bar_right, picture))
        if bar_left > 3 or bar_right > 3:
            fail("the bars beside the picture are not empty: it is not centred")
        if picture < 20:
            fail("nothing drawn in the centre of the window")

        def click(x, y):
            subprocess.run([xdotool, "mousemove", "--window", wid, str(int(x)), str(int(y)),
                            "click", "1"], env=env, check=True)
            time.sleep(1.0)

        def board_brightness():
            _, _, px = read_xwd(os.path.join(tmp, "Xvfb_screen0"))
            return brightness(px, LEFT + 40, 200, LEFT + FRAME_W - 40, 480)

        before = board_brightness()
        # Where the picture is not: a click in the left bar does nothing.
        click(PAUSE_BUTTON[0] * SCALE, PAUSE_BUTTON[1] * SCALE)
        beside = board_brightness()
        # On the drawn pause button: the pause dialog opens over the board.
        click(LEFT + PAUSE_BUTTON[0] * SCALE, PAUSE_BUTTON[1] * SCALE)
        after = board_brightness()
        print("board brightness %.1f, after a click in the bar %.1f, on the button %.1f"
              % (before, beside, after))
        if abs(beside - before) > 3:
            fail("a click beside the picture changed the game")
        if abs(after - before) < before * 0.15:
            fail("a click on the drawn pause button did not open the pause dialog")

        if game.wait(30) != 0:
            fail("the game did not end cleanly:\n" + log_tail())
        game = start(90)
        wid = find_window()
        time.sleep(0.3)
        geometry = subprocess.run([xdotool, "getwindowgeometry", wid], env=env,
                                  capture_output=True, text=True).stdout
        if "%dx%d" % (WIDTH, HEIGHT) not in geometry:
            fail("the next run did not reopen the window's size:\n" + geometry)
        subprocess.run([xdotool, "windowfocus", "--sync", wid, "key", "F11"], env=env,
                       check=True)
        game.wait(30)
        with sqlite3.connect(os.path.join(save, "UserDefault.sqlite")) as store:
            kept = dict((k, v) for k, _, v in store.execute("select * from settings"))
        if kept.get("window_fullscreen") != 1 or (kept.get("window_width"),
                                                  kept.get("window_height")) != (WIDTH, HEIGHT):
            fail("F11 did not make the window full screen, kept with its size: %s" % kept)
        print("ok")
    finally:
        if game and game.poll() is None:
            game.terminate()
            game.wait(10)
        server.terminate()
        server.wait(10)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()

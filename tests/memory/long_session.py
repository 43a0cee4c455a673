#!/usr/bin/env python3
"""A long session holds no more memory than a short one.

The real game, `gemlore --headless --win-levels`, wins level after level on a fresh player's
progress through the map and level screens (each win opens the success dialog, which the
run closes again, as a player does). Its peak resident memory (VmHWM) is read when the
first and the second count of levels have been won; the second may exceed the first by at
most the given megabytes. What a level or its dialogs made and kept would add up with every
level, tens of megabytes over a few hundred.

    long_session.py GEMLORE_BINARY ASSET_FOLDER [--levels 30,300] [--within 10]

`make test` runs it with a few hundred levels; `make bench` (bench/run-extra) with 600,
printing a figure line (--figure). Exits 1 with the figures when the growth is over the
limit or the run stops early.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import threading


def peak_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM line in /proc/PID/status")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("binary")
    parser.add_argument("assets")
    parser.add_argument("--levels", default="30,300",
                        help="two counts of levels won, the short session's and the long one's")
    parser.add_argument("--within", type=float, default=10.0,
                        help="megabytes the long session's peak may exceed the short one's by")
    parser.add_argument("--timeout", type=float, default=240.0,
                        help="seconds the whole run may take")
    parser.add_argument("--figure", action="store_true",
                        help="also print the result as a figure line for bench/write-figures")
    args = parser.parse_args()
    short, long = (int(n) for n in args.levels.split(","))

    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
    # Under AddressSanitizer freed blocks wait in a quarantine of 256 MB before they are
    # reused, which would read as growth; a small one keeps the figure about live memory.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "quarantine_size_mb=8"]))
    with tempfile.TemporaryDirectory(prefix="gemlore-long-session-") as folder:
        with open(os.path.join(folder, "stderr.txt"), "w+") as errors:
            game = subprocess.Popen(
                [args.binary, "--headless", "--win-levels", "--seed", "1", "--data", args.assets,
                 "--writable", os.path.join(folder, "writable")],
                stdout=subprocess.PIPE, stderr=errors, text=True, env=env)
            timer = threading.Timer(args.timeout, game.kill)
            timer.start()
            won, peaks = 0, {}
            try:
                for line in game.stdout:
                    if not line.startswith("top "):
                        continue
                    won += 1
                    if won in (short, long):
                        peaks[won] = peak_kb(game.pid)
                    if won == long:
                        break
            finally:
                timer.cancel()
                game.kill()
                game.wait()
            if len(peaks) < 2:
                errors.seek(0)
                tail = errors.read()[-2000:]
                print(f"FAIL: the game stopped after {won} levels won (of {long}):\n{tail}")
                return 1

    short_mb, long_mb = peaks[short] / 1024, peaks[long] / 1024
    growth = long_mb - short_mb
    print(f"peak resident memory after {short} levels won: {short_mb:.1f} MB, after {long}: "
          f"{long_mb:.1f} MB ({growth:+.1f} MB; at most +{args.within:.0f} MB)")
    if args.figure:
        print(f"figure: peak resident memory, {long} levels won against {short}, headless | "
              f"{growth:+.1f} MB ({short_mb:.1f} and {long_mb:.1f} MB) | at most +{args.within:.0f} MB"
              f" | {'met' if growth <= args.within else 'not met'}")
    if growth > args.within:
        print("FAIL: memory grows with the levels played")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

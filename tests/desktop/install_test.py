#!/usr/bin/env python3
"""The installed game: `cmake --install` into a temporary prefix puts every file where a
desktop looks for it, the menu entry and the metainfo pass their validators, and the
installed program, started from another folder, finds its assets under the prefix and
draws the same level as the build tree's program.

    install_test.py BUILD_DIR BUILD_TREE_BINARY
"""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
from xml.etree import ElementTree

from checks import fail, run

APP_ID = "io.github.gemlore.Gemlore"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)




def screenshot(binary, out, cwd, writable):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    return run([binary, "-v", "--screenshot", out, "--level", "1", "--seed", "7", "--writable",
                writable], cwd=cwd, env=env)


def main():
    build, built_binary = sys.argv[1], os.path.abspath(sys.argv[2])
    tmp = tempfile.mkdtemp(prefix="gemlore-install-")
    try:
        prefix = os.path.join(tmp, "prefix")
        run(["cmake", "--install", build, "--prefix", prefix])
        share = os.path.join(prefix, "share")
        wanted = ["bin/gemlore", "share/gemlore/levels.txt", "share/gemlore/images/icon.png",
                  "share/applications/%s.desktop" % APP_ID,
                  "share/metainfo/%s.metainfo.xml" % APP_ID,
                  "share/icons/hicolor/scalable/apps/gemlore.svg",
                  "share/man/man6/gemlore.6.gz", "share/doc/gemlore/copyright"]
        wanted += ["share/icons/hicolor/%dx%d/apps/gemlore.png" % (s, s) for s in ICON_SIZES]
        missing = [w for w in wanted if not os.path.isfile(os.path.join(prefix, w))]
        if missing:
            fail("not installed: " + ", ".join(missing))
        if not os.access(os.path.join(prefix, "bin/gemlore"), os.X_OK):
            fail("bin/gemlore is not executable")

        run(["desktop-file-validate", os.path.join(share, "applications", APP_ID + ".desktop")])
        metainfo = os.path.join(share, "metainfo", APP_ID + ".metainfo.xml")
        run(["appstreamcli", "validate", "--no-net", metainfo])
        # The content rating answers its questions (an empty one answers none).
        rating = ElementTree.parse(metainfo).getroot().find("content_rating")
        if rating is None or len(rating.findall("content_attribute")) < 20:
            fail("the metainfo's content rating does not answer the OARS questions")
        manual = run(["man", "-l", "-P", "cat", os.path.join(share, "man/man6/gemlore.6.gz")],
                     env=dict(os.environ, MANWIDTH="100")).stdout
        for word in ("--level", "--map", "--seed", "--host", "--dev", "--render-layout",
                     "--win-levels", "--autoplay", "--consent-url", "--verbose", "F11", "Start",
                     ".local/share/gemlore", "EXIT STATUS", "ENVIRONMENT", "FILES"):
            if word not in manual:
                fail("the manual does not mention " + word)
        # Docks tie the window (whose class the game names after the entry) to its entry.
        with open(os.path.join(share, "applications", APP_ID + ".desktop")) as f:
            if "StartupWMClass=%s\n" % APP_ID not in f.read():
                fail("the menu entry does not name the window's class (StartupWMClass)")
        # The DejaVu fonts are the system's (fonts-dejavu-core), linked rather than copied.
        for font in ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf"):
            path = os.path.join(share, "gemlore", "fonts", font)
            if (not os.path.islink(path)
                    or os.readlink(path) != "/usr/share/fonts/truetype/dejavu/" + font):
                fail(font + " is not a link to the system's font")

        # From a folder that has nothing of the game in it.
        elsewhere = os.path.join(tmp, "elsewhere")
        os.makedirs(elsewhere)
        installed_png = os.path.join(tmp, "installed.png")
        result = screenshot(os.path.join(prefix, "bin/gemlore"), installed_png, elsewhere,
                            os.path.join(tmp, "save1"))
        expected = "assets: " + os.path.realpath(os.path.join(share, "gemlore"))
        if expected not in result.stderr:
            fail("the installed program did not use the installed assets:\n" + result.stderr)
        built_png = os.path.join(tmp, "built.png")
        screenshot(built_binary, built_png, elsewhere, os.path.join(tmp, "save2"))
        if os.path.getsize(installed_png) < 100_000:
            fail("the installed program's picture is nearly empty")
        if not filecmp.cmp(installed_png, built_png, shallow=False):
            fail("the installed program draws level 1 differently from the build's")
        print("ok")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()

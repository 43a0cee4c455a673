#!/usr/bin/env python3
"""The Debian package: CPack builds it from the build folder; its control fields name the
version and runtime libraries only (no compiler, no test tool, no -dev package), it holds
the program (in /usr/games, as Debian keeps games), the assets, the menu entry, the icons, the metainfo and the manual under /usr,
and lintian finds no error in it.

    package_test.py BUILD_DIR VERSION
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

from checks import fail, run

APP_ID = "io.github.gemlore.Gemlore"
NOT_AT_RUN_TIME = re.compile(r"(-dev\b|gtest|gmock|benchmark|valgrind|clang|cmake|"
                             r"build-essential|\bgcc\b|\bg\+\+|xvfb|xdotool|lintian|python)")




def main():
    build, version = os.path.abspath(sys.argv[1]), sys.argv[2]
    tmp = tempfile.mkdtemp(prefix="gemlore-package-")
    try:
        run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"),
             "-B", tmp], cwd=tmp)
        debs = [f for f in os.listdir(tmp) if f.endswith(".deb")]
        if len(debs) != 1 or not re.fullmatch(r"gemlore_%s_[a-z0-9]+\.deb" % re.escape(version),
                                              debs[0]):
            fail("expected one gemlore_%s_ARCH.deb, found %s" % (version, debs))
        deb = os.path.join(tmp, debs[0])

        fields = dict(line.split(": ", 1) for line in run(
            ["dpkg-deb", "--showformat=Package: ${Package}\nVersion: ${Version}\n"
             "Depends: ${Depends}\nSection: ${Section}\n", "--show", deb]).stdout.splitlines())
        if fields["Package"] != "gemlore" or fields["Version"] != version:
            fail("control names %s %s" % (fields["Package"], fields["Version"]))
        depends = [d.strip() for d in fields["Depends"].split(",")]
        for lib in ("libsdl2-2.0-0", "libsdl2-mixer-2.0-0", "libsqlite3-0", "libcurl4", "libpng16-16",
                    "libtiff6"):
            if not any(d.startswith(lib) for d in depends):
                fail("Depends lacks %s: %s" % (lib, fields["Depends"]))
        if "fonts-dejavu-core" not in depends:
            fail("Depends lacks fonts-dejavu-core, whose fonts the package links to")
        wrong = [d for d in depends if NOT_AT_RUN_TIME.search(d)]
        if wrong:
            fail("Depends names what only building or testing needs: " + ", ".join(wrong))

        files = set(line.split(None, 5)[5].lstrip(".") for line in run(["dpkg-deb", "-c", deb])
                    .stdout.splitlines())
        for path in ("/usr/games/gemlore", "/usr/share/gemlore/levels.txt",
                     "/usr/share/applications/%s.desktop" % APP_ID,
                     "/usr/share/metainfo/%s.metainfo.xml" % APP_ID,
                     "/usr/share/icons/hicolor/48x48/apps/gemlore.png",
                     "/usr/share/icons/hicolor/scalable/apps/gemlore.svg",
                     "/usr/share/man/man6/gemlore.6.gz", "/usr/share/doc/gemlore/copyright"):
            if path not in files:
                fail("the package lacks " + path)
        outside = [f for f in files if f not in ("/", "/usr/", "/usr") and not f.startswith("/usr/")]
        if outside:
            fail("the package puts files outside /usr: " + ", ".join(sorted(outside)[:5]))

        if shutil.which("lintian"):
            report = subprocess.run(["lintian", "--tag-display-limit", "0", deb],
                                    capture_output=True, text=True).stdout
            errors = [line for line in report.splitlines() if line.startswith("E:")]
            if errors:
                fail("lintian errors:\n" + "\n".join(errors))
            if "duplicate-font-file" in report:
                fail("the package holds a copy of a font Debian ships:\n" + report)
        else:
            fail("lintian is missing (scripts/install-deps --test)")
        print("ok")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()

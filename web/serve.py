#!/usr/bin/env python3
"""Serves the web page's folder on the loopback interface and prints its address.

    serve.py [--port N] [FOLDER]      (default: build/web, port 8080 or the next free one)

A plain static server, as any web host would be: the right types for .wasm and the manifest,
and "no-cache" so that a rebuilt page is fetched again (the service worker keeps the offline
copy). Ctrl-C stops it.
"""
import argparse
import functools
import http.server
import sys
from pathlib import Path


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if self.server.verbose:
            super().log_message(fmt, *args)


def serve(folder, port, verbose=True, tries=20, handler=Handler):
    handler = functools.partial(handler, directory=str(folder))
    for p in range(port, port + tries):
        try:
            server = http.server.ThreadingHTTPServer(("127.0.0.1", p), handler)
        except OSError:
            continue
        server.verbose = verbose
        return server
    raise SystemExit(f"serve: no free port in {port}-{port + tries - 1}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", nargs="?", default="build/web")
    parser.add_argument("--port", type=int, default=8080)
    args = parser.parse_args()
    folder = Path(args.folder)
    if not (folder / "index.html").exists():
        sys.exit(f"serve: no index.html in {folder} (run make web)")
    server = serve(folder, args.port)
    print(f"Gemlore is served at http://127.0.0.1:{server.server_port}/ (Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""A tile server for the map tests, on 127.0.0.1 at a free port, which it
prints as the first line of its output. Paths are /MODE/Z/X/Y.png:
  tiles    a 256-pixel PNG, fresh for an hour (Cache-Control, ETag)
  slow     the same after 0.4 s
  slower   the same after 1.5 s
  stale    the same, to be revalidated each time (no-cache), answering 304 to its ETag
  garbage  200 with bytes that are no image
  fail     500
  huge     200 with 2 MiB of PNG-looking bytes
GET /stats gives what the server saw as JSON: tile requests, the most
served at once, the User-Agents, the paths, and the conditional requests.
GET /reset forgets it."""

import http.server
import json
import struct
import sys
import threading
import time
import zlib


def png_tile(z, x, y):
    """A solid 256x256 RGB PNG whose colour tells the tile apart."""
    colour = bytes(((z * 40) % 256, (x * 7) % 256, (y * 13) % 256))
    row = b"\x00" + colour * 256
    raw = zlib.compress(row * 256)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", 256, 256, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", raw) + chunk(b"IEND", b"")


class Stats:
    lock = threading.Lock()
    requests = 0
    active = 0
    most_active = 0
    agents = []
    paths = []
    conditional = 0


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_bytes(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if body:
            self.wfile.write(body)

    def do_GET(self):
        parts = self.path.strip("/").split("/")
        if parts == ["stats"]:
            with Stats.lock:
                body = json.dumps({"requests": Stats.requests, "most_active": Stats.most_active,
                                   "agents": Stats.agents, "paths": Stats.paths,
                                   "conditional": Stats.conditional}).encode()
            return self.send_bytes(200, body, [("Content-Type", "application/json"),
                                               ("Cache-Control", "no-store")])
        if parts == ["reset"]:
            with Stats.lock:
                Stats.requests = Stats.most_active = Stats.conditional = 0
                Stats.agents, Stats.paths = [], []
            return self.send_bytes(200, b"", [("Cache-Control", "no-store")])
        if len(parts) != 4 or not parts[3].endswith(".png"):
            return self.send_bytes(404, b"")
        mode = parts[0]
        try:
            z, x, y = int(parts[1]), int(parts[2]), int(parts[3][:-4])
        except ValueError:
            return self.send_bytes(404, b"")
        etag = '"%d-%d-%d"' % (z, x, y)
        with Stats.lock:
            Stats.requests += 1
            Stats.active += 1
            Stats.most_active = max(Stats.most_active, Stats.active)
            Stats.agents.append(self.headers.get("User-Agent", ""))
            Stats.paths.append(self.path)
            if self.headers.get("If-None-Match"):
                Stats.conditional += 1
        try:
            if mode == "slow":
                time.sleep(0.4)
            elif mode == "slower":
                time.sleep(1.5)
            png = [("Content-Type", "image/png"), ("ETag", etag)]
            if mode in ("tiles", "slow", "slower"):
                self.send_bytes(200, png_tile(z, x, y), png + [("Cache-Control", "public, max-age=3600")])
            elif mode == "stale":
                if self.headers.get("If-None-Match") == etag:
                    self.send_bytes(304, b"", [("ETag", etag), ("Cache-Control", "no-cache")])
                else:
                    self.send_bytes(200, png_tile(z, x, y), png + [("Cache-Control", "no-cache")])
            elif mode == "garbage":
                self.send_bytes(200, b"<html>this is no tile</html>", png)
            elif mode == "huge":
                self.send_bytes(200, b"\x89PNG\r\n\x1a\n" + bytes(2 << 20), png)
            else:
                self.send_bytes(500, b"")
        finally:
            with Stats.lock:
                Stats.active -= 1


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())

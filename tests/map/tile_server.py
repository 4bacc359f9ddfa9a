#!/usr/bin/env python3
"""A loopback stand-in for the tile server and the geocoding service, for screenshots of the map
picker: every tile is drawn on request (streets, blocks, parks, a river), search and reverse
answer canned JSON.  Usage: tile_server.py PORT"""
import json
import math
import struct
import sys
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlparse, parse_qs


def png(width, height, rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


LAND, BLOCK, STREET, MAJOR, PARK, WATER = (242, 239, 233), (224, 219, 210), (255, 255, 255), (252, 214, 164), (200, 230, 190), (170, 211, 223)


def tile(z, x, y):
    # World pixel coordinates at zoom 17, so the pattern stays put across zoom levels.
    scale = 2 ** (17 - z)
    rows = []
    for py in range(256):
        wy = (y * 256 + py) * scale
        row = bytearray()
        for px in range(256):
            wx = (x * 256 + px) * scale
            bx, by = wx % 180, wy % 140
            river = abs((wy - 2 * 0) - (wx * 0.35) % 5000 - 1500) < 40 * max(1, scale / 4)
            if river:
                c = WATER
            elif wx % 1440 < 16 * max(1, scale / 2) or wy % 1120 < 16 * max(1, scale / 2):
                c = MAJOR
            elif bx < 8 * max(1, scale / 3) or by < 8 * max(1, scale / 3):
                c = STREET
            elif (wx // 180 + wy // 140) % 11 == 0:
                c = PARK
            else:
                c = BLOCK if (bx > 20 and by > 20 and bx < 160 and by < 120) else LAND
            row += bytes(c)
        rows.append(row)
    return png(256, 256, rows)


class Handler(BaseHTTPRequestHandler):
    def do_GET(self):
        url = urlparse(self.path)
        parts = url.path.strip("/").split("/")
        if url.path.endswith("/search"):
            q = parse_qs(url.query).get("q", [""])[0]
            body = json.dumps([{"display_name": f"{q}, Бишкек, Кыргызстан", "lat": "42.8746", "lon": "74.6122"}]).encode()
            kind = "application/json"
        elif url.path.endswith("/reverse"):
            body = json.dumps({"display_name": "проспект Чуй, Первомайский район, Бишкек, Кыргызстан"}).encode()
            kind = "application/json"
        elif len(parts) >= 3 and parts[-1].endswith(".png"):
            z, x, y = int(parts[-3]), int(parts[-2]), int(parts[-1][:-4])
            body, kind = tile(z, x, y), "image/png"
        else:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


if __name__ == "__main__":
    ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler).serve_forever()

#!/usr/bin/env python3
"""Writes the tiny placeholder pictures and sheets of the host screens into assets/.

Run from anywhere: python3 tools/assets/make_screen_pictures.py
"""
import os
import struct
import zlib

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")


def png(width, height, rgba):
    """A width x height RGBA picture of one colour."""
    row = b"\x00" + bytes(rgba) * width
    raw = row * height

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def sheet(name, frames, colour):
    """A sheet picture laid out left to right and its frame list (format 2)."""
    width = sum(w for _, w, _ in frames)
    height = max(h for _, _, h in frames)
    entries = []
    x = 0
    for frame, w, h in frames:
        entries.append(
            "<key>%s</key><dict><key>frame</key><string>{{%d,0},{%d,%d}}</string>"
            "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
            "<key>sourceSize</key><string>{%d,%d}</string></dict>" % (frame, x, w, h, w, h))
        x += w
    plist = ('<?xml version="1.0" encoding="UTF-8"?>\n'
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
             '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
             '<plist version="1.0"><dict><key>frames</key><dict>%s</dict>'
             '<key>metadata</key><dict><key>format</key><integer>2</integer>'
             '<key>textureFileName</key><string>%s.png</string></dict></dict></plist>\n'
             % ("".join(entries), name))
    write(name + ".png", png(width, height, colour))
    write(name + ".plist", plist.encode())


def write(name, data):
    with open(os.path.join(ASSETS, name), "wb") as out:
        out.write(data)


def main():
    os.makedirs(ASSETS, exist_ok=True)
    sheet("loading", [("loading_bg.png", 8, 8), ("loading_bar_bg.png", 8, 2), ("loading_bar.png", 8, 2)],
          (40, 120, 200, 255))
    sheet("rate", [("rate_bg.png", 8, 8), ("rate_btn.png", 4, 2), ("rate_btn_close.png", 2, 2),
                   ("rate_btn_xingxing.png", 2, 2), ("rate_btn_xingxing_2.png", 3, 3)], (250, 200, 40, 255))
    sheet("teach", [("teach_hand.png", 4, 4), ("teach_ring.png", 4, 4)], (255, 255, 255, 255))
    pictures = {
        "btnEffect.png": (60, 200, 60, 255),
        "btnEffectOff.png": (120, 120, 120, 255),
        "btnMusic.png": (60, 60, 200, 255),
        "btnMusicOff.png": (100, 100, 100, 255),
        "debug_button.png": (200, 60, 60, 255),
        "empty_for_crash.png": (0, 0, 0, 0),
    }
    for name, colour in pictures.items():
        write(name, png(2, 2, colour))


if __name__ == "__main__":
    main()

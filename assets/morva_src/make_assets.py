#!/usr/bin/env python3
"""Makes the files morva carries inside itself, into assets/morva/:

  panelfont.bin     the 8 x 8 panel font (768 bytes) from panel_font.txt
  buttons.png       the toolbar strip: 50 frames of 25 x 20, 10 to a row
  thumbs.png        the library's title cards: 55 frames of 70 x 93, 11 to a row
  roms/<name>.bin   the library's built-in images: a small 2650 program per
                    entry that shows the entry's title on the console screen

Standard library only. Run it after changing this script, panel_font.txt or
library.txt; "--check" regenerates in memory and compares with the committed
files (pixels for the PNGs, bytes for the rest) instead of writing.

    python3 make_assets.py [--out DIR] [--check]
"""

import argparse
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.normpath(os.path.join(HERE, "..", "morva"))

# ---------------------------------------------------------------- sources


def read_panel_font(path):
    """96 glyphs x 8 row bytes, code 32 first."""
    glyphs = {}
    with open(path) as f:
        lines = [l.rstrip("\n") for l in f]
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("glyph "):
            code = int(line.split()[1])
            rows = lines[i + 1:i + 9]
            if len(rows) != 8 or any(len(r) != 8 or set(r) - set("#.") for r in rows):
                raise SystemExit("panel_font.txt: glyph %d is not 8 rows of 8" % code)
            glyphs[code] = [int(r.replace("#", "1").replace(".", "0"), 2) for r in rows]
            i += 9
        else:
            i += 1
    missing = [c for c in range(32, 128) if c not in glyphs]
    if missing:
        raise SystemExit("panel_font.txt: no glyph for codes %s" % missing)
    font = bytearray()
    for c in range(32, 128):
        font += bytes(glyphs[c])
    return bytes(font)


def read_library(path):
    """(name, size, title) per entry, in index order."""
    entries = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            index, name, size, title = line.split(None, 3)
            if int(index) != len(entries):
                raise SystemExit("library.txt: entry %s out of order" % index)
            entries.append((name, int(size), title))
    if len(entries) != 54:
        raise SystemExit("library.txt: %d entries, not 54" % len(entries))
    return entries


# ---------------------------------------------------------------- pictures


class Picture:
    def __init__(self, width, height, colour=(0, 0, 0)):
        self.w, self.h = width, height
        self.px = [list(colour) for _ in range(width * height)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = list(c)

    def get(self, x, y):
        return tuple(self.px[y * self.w + x])

    def rect(self, x, y, w, h, c):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.set(xx, yy, c)

    def frame(self, x, y, w, h, c):
        for xx in range(x, x + w):
            self.set(xx, y, c)
            self.set(xx, y + h - 1, c)
        for yy in range(y, y + h):
            self.set(x, yy, c)
            self.set(x + w - 1, yy, c)

    def line(self, x1, y1, x2, y2, c):
        dx, dy = abs(x2 - x1), -abs(y2 - y1)
        sx, sy = (1 if x1 < x2 else -1), (1 if y1 < y2 else -1)
        err = dx + dy
        while True:
            self.set(x1, y1, c)
            if x1 == x2 and y1 == y2:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x1 += sx
            if e2 <= dx:
                err += dx
                y1 += sy

    def disc(self, cx, cy, r, c):
        for yy in range(int(cy - r) - 1, int(cy + r) + 2):
            for xx in range(int(cx - r) - 1, int(cx + r) + 2):
                if (xx - cx) ** 2 + (yy - cy) ** 2 <= r * r:
                    self.set(xx, yy, c)

    def ring(self, cx, cy, r, c, skip=None):
        for yy in range(int(cy - r) - 1, int(cy + r) + 2):
            for xx in range(int(cx - r) - 1, int(cx + r) + 2):
                d = ((xx - cx) ** 2 + (yy - cy) ** 2) ** 0.5
                if abs(d - r) < 0.55 and not (skip and skip(xx - cx, yy - cy)):
                    self.set(xx, yy, c)

    def pattern(self, x, y, rows, c, scale=1):
        """rows: strings of '#' and '.'"""
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch == "#":
                    self.rect(x + i * scale, y + j * scale, scale, scale, c)

    def text(self, font, x, y, s, c, scale=1):
        for ch in s:
            code = ord(ch)
            if 32 <= code < 128:
                glyph = font[(code - 32) * 8:(code - 32) * 8 + 8]
                for r, bits in enumerate(glyph):
                    for b in range(8):
                        if bits & (0x80 >> b):
                            self.rect(x + b * scale, y + r * scale, scale, scale, c)
            x += 8 * scale

    def paste(self, other, x, y):
        for yy in range(other.h):
            for xx in range(other.w):
                self.set(x + xx, y + yy, other.get(xx, yy))

    def raw(self):
        """Scanlines with filter byte 0, RGB."""
        out = bytearray()
        for y in range(self.h):
            out.append(0)
            for x in range(self.w):
                out += bytes(self.px[y * self.w + x])
        return bytes(out)


def png_bytes(pic):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", pic.w, pic.h, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(pic.raw(), 9)) + chunk(b"IEND", b""))


def png_raw(data):
    """Size and filtered scanlines of a PNG this script wrote (for --check)."""
    pos, idat, size = 8, b"", None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            size = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    return size, zlib.decompress(idat)


# ---------------------------------------------------------------- toolbar strip

FRAME_W, FRAME_H = 25, 20
STRIP_GREY = (200, 200, 205)
INK = (30, 30, 40)

FACES = {  # (face, border, light, shadow) of the four frames of an icon
    "normal": ((226, 226, 232), (70, 70, 84), (255, 255, 255), (150, 150, 162)),
    "hover": ((255, 244, 196), (40, 90, 210), (255, 255, 235), (200, 170, 110)),
    "on": ((168, 222, 168), (40, 110, 40), (220, 250, 220), (90, 150, 90)),
    "on_hover": ((206, 246, 188), (40, 90, 210), (240, 255, 235), (120, 180, 110)),
}


def button_face(kind):
    face, border, light, shadow = FACES[kind]
    p = Picture(FRAME_W, FRAME_H)
    # The menu strip's stripes show at the rounded corners (icons sit at y 4).
    for y in range(FRAME_H):
        p.rect(0, y, FRAME_W, 1, (0, 0, 0) if (4 + y) % 2 == 0 else STRIP_GREY)
    p.rect(1, 1, FRAME_W - 2, FRAME_H - 2, face)
    p.rect(1, 0, FRAME_W - 2, 1, border)
    p.rect(1, FRAME_H - 1, FRAME_W - 2, 1, border)
    p.rect(0, 1, 1, FRAME_H - 2, border)
    p.rect(FRAME_W - 1, 1, 1, FRAME_H - 2, border)
    p.rect(1, 1, FRAME_W - 2, 1, light)
    p.rect(1, 1, 1, FRAME_H - 2, light)
    p.rect(1, FRAME_H - 2, FRAME_W - 2, 1, shadow)
    p.rect(FRAME_W - 2, 1, 1, FRAME_H - 2, shadow)
    return p


def icon_open(p, font, state):
    brown, yellow = (150, 100, 20), (240, 190, 70)
    p.rect(4, 5, 7, 2, brown)
    p.rect(4, 7, 17, 9, brown)
    p.rect(5, 8, 15, 7, yellow)
    p.line(7, 10, 20, 10, (255, 225, 140))


def icon_library(p, font, state):
    colours = [(220, 60, 60), (60, 140, 230), (240, 200, 40),
               (60, 180, 90), (200, 80, 200), (240, 130, 40)]
    for i, c in enumerate(colours):
        x, y = 4 + (i % 3) * 6, 3 + (i // 3) * 7
        p.rect(x, y, 5, 6, INK)
        p.rect(x + 1, y + 1, 3, 4, c)


def icon_console_button(digit):
    def draw(p, font, state):
        p.rect(6, 4, 13, 12, INK)
        p.rect(5, 5, 15, 10, INK)
        p.rect(7, 5, 11, 10, (90, 90, 110))
        p.text(font, 8, 6, digit, (255, 255, 255))
    return draw


def icon_frame_skip(p, font, state):
    for x0 in (5, 12):
        for i in range(6):
            p.rect(x0 + i, 4 + i, 1, 12 - 2 * i, INK)


def icon_save(p, font, state):
    p.rect(6, 3, 13, 14, (40, 60, 130))
    p.rect(9, 3, 7, 5, (200, 200, 210))
    p.rect(13, 4, 2, 3, (40, 60, 130))
    p.rect(8, 10, 9, 6, (250, 250, 250))
    p.rect(9, 12, 7, 1, (150, 150, 160))
    p.rect(9, 14, 7, 1, (150, 150, 160))


def icon_pause(p, font, state):
    p.rect(8, 4, 3, 12, INK)
    p.rect(14, 4, 3, 12, INK)


def icon_reset(p, font, state):
    p.ring(12, 10, 5.5, INK, skip=lambda dx, dy: dx > 1 and dy < -1)
    p.ring(12, 10, 4.5, INK, skip=lambda dx, dy: dx > 1 and dy < -1)
    p.pattern(14, 2, ["#####", ".####", "..###", "...##", "....#"], INK)


def icon_display_mode(p, font, state):
    p.rect(4, 3, 17, 12, INK)
    p.rect(5, 4, 15, 10, (70, 150, 220))
    p.rect(10, 15, 5, 1, INK)
    p.rect(8, 16, 9, 1, INK)
    p.line(7, 8, 17, 8, (255, 255, 255))
    p.pattern(7, 7, ["#", "##", "#"], (255, 255, 255))
    p.pattern(16, 7, [".#", "##", ".#"], (255, 255, 255))


def icon_record(lit):
    def draw(p, font, state):
        p.disc(12, 9.5, 5.5, (255, 40, 40) if lit else (170, 20, 20))
        if lit:
            p.disc(10.5, 8, 1.5, (255, 170, 170))
    return draw


SPRITE = ["..#....#..", "...#..#...", "..######..", ".##.##.##.",
          "##########", "#.######.#", "#.#....#.#", "...##.##.."]


def icon_sprite(p, font, state):
    p.pattern(7, 6, SPRITE, (170, 40, 170))


def icon_freeze(p, font, state):
    p.rect(5, 4, 9, 9, (60, 110, 220))
    p.rect(11, 8, 9, 9, (220, 60, 60))
    p.rect(11, 8, 3, 5, (150, 60, 160))
    if state:
        p.pattern(15, 2, ["#.#.#", ".###.", "#####", ".###.", "#.#.#"], (255, 255, 255))


def icon_sound(p, font, state):
    p.rect(5, 8, 3, 5, INK)
    for i in range(5):
        p.rect(8 + i, 7 - i, 1, 7 + 2 * i, INK)
    if state:
        p.line(15, 6, 20, 14, (210, 20, 20))
        p.line(20, 6, 15, 14, (210, 20, 20))
        p.line(16, 6, 21, 14, (210, 20, 20))
        p.line(21, 6, 16, 14, (210, 20, 20))
    else:
        p.ring(12, 10, 5.5, INK, skip=lambda dx, dy: dx < 2)
        p.ring(12, 10, 8.5, INK, skip=lambda dx, dy: dx < 4)


def icon_smooth(p, font, state):
    if state:
        for x in range(5, 20):
            y = 15 - (x - 5) * 10 / 14.0
            p.set(x, int(round(y)), INK)
            p.set(x, int(round(y)) + 1, (120, 120, 130))
            p.set(x, int(round(y)) - 1, (170, 170, 180))
    else:
        for i in range(5):
            p.rect(5 + i * 3, 14 - i * 2, 3, 2, INK)


def icon_autofire(p, font, state):
    p.text(font, 3, 6, "A", INK)
    for i in range(3):
        p.rect(12 + i * 3, 9, 2, 2, (210, 40, 40))
    p.rect(12, 5, 8, 1, INK)
    p.rect(12, 14, 8, 1, INK)


def blank(p, font, state):
    pass


# frame f: (icon drawer, has on-state frames f + 2 and f + 3)
ICONS = {
    0: (icon_open, False),
    2: (icon_library, False),
    4: (blank, False),
    6: (icon_console_button("2"), False),
    8: (icon_console_button("3"), False),
    10: (icon_console_button("1"), False),
    12: (icon_frame_skip, False),
    14: (blank, False),
    16: (icon_save, False),
    18: (icon_pause, False),
    20: (icon_reset, False),
    22: (icon_display_mode, False),
    24: (blank, False),
    26: (icon_record(False), None),   # 28, 29: the lit phase while recording or playing
    30: (icon_sprite, True),
    34: (icon_freeze, True),
    38: (icon_sound, True),
    42: (icon_smooth, True),
    46: (icon_autofire, True),
}


def make_buttons(font):
    frames = {}
    for f, (draw, on) in ICONS.items():
        for k, kind in enumerate(("normal", "hover")):
            p = button_face(kind)
            draw(p, font, False)
            frames[f + k] = p
        if on is None:
            lit = icon_record(True)
            for k, kind in enumerate(("normal", "hover")):
                p = button_face(kind)
                lit(p, font, True)
                frames[f + 2 + k] = p
        elif on:
            for k, kind in enumerate(("on", "on_hover")):
                p = button_face(kind)
                draw(p, font, True)
                frames[f + 2 + k] = p
    assert sorted(frames) == list(range(50)), sorted(frames)
    strip = Picture(10 * FRAME_W, 5 * FRAME_H)
    for f, p in frames.items():
        strip.paste(p, (f % 10) * FRAME_W, (f // 10) * FRAME_H)
    return strip


# ---------------------------------------------------------------- title cards

CARD_W, CARD_H = 70, 93
CARD_COLOURS = [(178, 44, 52), (44, 96, 178), (36, 140, 80), (150, 60, 160), (206, 120, 30),
                (30, 140, 150), (120, 120, 40), (70, 70, 150), (160, 70, 90)]
SCREEN_INK = [(255, 255, 0), (0, 255, 255), (0, 255, 0), (255, 0, 255), (255, 255, 255)]


def initials(words):
    if len(words) == 1:
        return words[0][0]
    return words[0][0] + words[1][0]


def make_card(font, index, title, size):
    base = CARD_COLOURS[index % len(CARD_COLOURS)]
    dark = tuple(c // 3 for c in base)
    light = tuple(min(255, c + 70) for c in base)
    p = Picture(CARD_W, CARD_H, base)
    p.frame(0, 0, CARD_W, CARD_H, (16, 16, 24))
    p.frame(1, 1, CARD_W - 2, CARD_H - 2, light)
    # A console screen with the initials in large letters.
    p.rect(5, 5, 60, 46, (10, 10, 30))
    p.frame(5, 5, 60, 46, dark)
    p.frame(4, 4, 62, 48, light)
    for k in range(6):   # a few fixed stars
        sx, sy = 8 + (index * 13 + k * 23) % 54, 8 + (index * 7 + k * 17) % 40
        p.set(sx, sy, (120, 120, 170))
    words = title.split()
    big = initials(words)
    scale = 4 if len(big) == 1 else 3
    tw = len(big) * 8 * scale
    ink = SCREEN_INK[index % len(SCREEN_INK)]
    x0 = 5 + (60 - tw) // 2 - scale // 2
    y0 = 5 + (46 - 8 * scale) // 2
    p.text(font, x0 + 1, y0 + 1, big, (0, 0, 0), scale)
    p.text(font, x0, y0, big, ink, scale)
    # The title, one word a line, with a shadow.
    ys = [64] if len(words) == 1 else [58, 69]
    for word, y in zip(words, ys):
        x = (CARD_W - 8 * len(word)) // 2
        p.text(font, x + 1, y + 1, word, dark)
        p.text(font, x, y, word, (255, 255, 255))
    label = "%dK" % (size // 1024)
    p.rect(3, 82, CARD_W - 6, 1, light)
    p.text(font, CARD_W - 4 - 8 * len(label), 84, label, light)
    p.text(font, 4, 84, "%02d" % index, light)
    return p


def make_thumbs(font, library):
    strip = Picture(11 * CARD_W, 5 * CARD_H, (24, 24, 32))
    for i, (name, size, title) in enumerate(library):
        strip.paste(make_card(font, i, title, size), (i % 11) * CARD_W, (i // 11) * CARD_H)
    return strip   # frame 54 stays a plain dark card


# ---------------------------------------------------------------- built-in images

# Screen codes of the console's glyph set (assets/charset/glyphs.txt).
def screen_code(ch):
    if ch == " ":
        return 0
    if "0" <= ch <= "9":
        return 16 + ord(ch) - ord("0")
    if "A" <= ch <= "Z":
        return 26 + ord(ch) - ord("A")
    return {".": 52, ",": 53, "+": 54, "$": 55}[ch]


LODI_R0, STRA_R0, BCTA_UN, NOP = 0x04, 0xCC, 0x1F, 0xC0


def make_rom(title, size):
    """A 2650 program that sets up the screen and writes the title, then idles.

    Rows are 16 lines high on a blue background; the title's words go on
    every other row from the middle, in yellow, and a green bar below.
    """
    code = bytearray()

    def store(value, address):
        code.extend([LODI_R0, value, STRA_R0, address >> 8, address & 0xFF])

    store(0x0E, 0x19F9)   # 16-line rows, colour bit set, background 6 (blue)
    store(0x00, 0x19F8)   # glyph set 0, 13 rows
    store(0xEE, 0x18FC)   # character band from line 17
    store(0x00, 0x18FD)   # no block graphics, pitch 0
    store(0x00, 0x18FE)   # no horizontal offset, sound off
    words = title.split()
    first = 5 - (len(words) - 1)
    for n, word in enumerate(words):
        row = first + 2 * n
        col = (16 - len(word)) // 2
        for k, ch in enumerate(word):
            c = screen_code(ch)
            if c:
                store(c, 0x1800 + 16 * row + col + k)
    bar_row = first + 2 * len(words) - 1
    for col in range(3, 13):
        store(0x44, 0x1800 + 16 * bar_row + col)   # glyph 4 (top bar) in green
    # Idle: NOP and a branch back to it (a branch to itself would be stepped past).
    loop = len(code)
    code.extend([NOP, BCTA_UN, loop >> 8, loop & 0xFF])
    assert len(code) <= size
    return bytes(code) + bytes(size - len(code))


# ---------------------------------------------------------------- main


def outputs():
    font = read_panel_font(os.path.join(HERE, "panel_font.txt"))
    library = read_library(os.path.join(HERE, "library.txt"))
    files = {"panelfont.bin": font,
             "buttons.png": make_buttons(font),
             "thumbs.png": make_thumbs(font, library)}
    for name, size, title in library:
        files["roms/%s.bin" % name] = make_rom(title, size)
    return files


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", default=DEFAULT_OUT)
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    bad = []
    for rel, content in outputs().items():
        path = os.path.join(args.out, rel)
        if args.check:
            try:
                with open(path, "rb") as f:
                    old = f.read()
            except OSError:
                bad.append(rel)
                continue
            if isinstance(content, Picture):
                try:
                    same = png_raw(old) == ((content.w, content.h), content.raw())
                except Exception:
                    same = False
            else:
                same = old == content
            if not same:
                bad.append(rel)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            data = png_bytes(content) if isinstance(content, Picture) else content
            with open(path, "wb") as f:
                f.write(data)
    if bad:
        print("out of date: " + ", ".join(bad), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

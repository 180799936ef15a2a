#!/usr/bin/env python3
"""Draws the pictures dravent carries inside itself, into assets/dravent/icons/:

  <command>.png   16 x 16 toolbar and menu pictures, one per command
  menu_check.png, menu_check_selected.png
                  16 x 16 check marks of menu items without a picture of
                  their own (plain and under the highlight), on the menus'
                  transparent colour 0xC0C0C0
  tab_<name>.png  19 x 19 pictures of the dialogs' tabs
  folder.png, folder_up.png, browse.png
                  16 x 16 pictures of the folder tree and the browse button
  wizard_source.png, wizard_clipboard.png
                  64 x 160 pictures at the left of the two wizards

Standard library only. Run it after changing this script; "--check" draws in
memory and compares with the committed files instead of writing.

    python3 make_icons.py [--out DIR] [--check]
"""

import argparse
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.normpath(os.path.join(HERE, "..", "dravent", "icons"))

# ---------------------------------------------------------------- colours

CLEAR = (0, 0, 0, 0)
BLACK = (0, 0, 0, 255)
OUTLINE = (64, 64, 72, 255)
GREY = (128, 128, 136, 255)
LIGHT = (200, 200, 206, 255)
WHITE = (255, 255, 255, 255)
PAPER = (250, 250, 244, 255)
BLUE = (40, 90, 190, 255)
SKY = (120, 170, 235, 255)
NAVY = (20, 40, 110, 255)
RED = (200, 40, 40, 255)
GREEN = (30, 150, 60, 255)
LIME = (120, 210, 90, 255)
YELLOW = (245, 205, 60, 255)
GOLD = (190, 140, 20, 255)
BROWN = (150, 95, 45, 255)
TAN = (215, 170, 110, 255)
ORANGE = (235, 130, 30, 255)
PURPLE = (130, 60, 170, 255)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[CLEAR] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        """Filled rectangle, corners inclusive."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def box(self, x0, y0, x1, y1, line, inside=None):
        if inside is not None:
            self.fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, inside)
        for x in range(x0, x1 + 1):
            self.set(x, y0, line)
            self.set(x, y1, line)
        for y in range(y0, y1 + 1):
            self.set(x0, y, line)
            self.set(x1, y, line)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def disc(self, cx, cy, r, c, ring=None):
        for y in range(self.h):
            for x in range(self.w):
                d = math.hypot(x - cx, y - cy)
                if d <= r + 0.3:
                    self.set(x, y, ring if ring and d > r - 0.9 else c)

    def ring(self, cx, cy, r, c):
        for y in range(self.h):
            for x in range(self.w):
                if abs(math.hypot(x - cx, y - cy) - r) < 0.55:
                    self.set(x, y, c)

    def bits(self, x0, y0, rows, c):
        """Pixel pattern: rows of '#' (set) and '.' (left alone)."""
        for dy, row in enumerate(rows):
            for dx, ch in enumerate(row):
                if ch == "#":
                    self.set(x0 + dx, y0 + dy, c)

    def png(self):
        raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in self.px)
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# ---------------------------------------------------------------- parts


def page(c, x0=3, y0=1, x1=12, y1=14, fold=True):
    c.box(x0, y0, x1, y1, OUTLINE, PAPER)
    if fold:
        for i in range(4):
            for j in range(4 - i):
                c.set(x1 - j, y0 + i, CLEAR)
        c.line(x1 - 3, y0, x1 - 3, y0 + 3, OUTLINE)
        c.line(x1 - 3, y0 + 3, x1, y0 + 3, OUTLINE)
        c.line(x1 - 3, y0, x1, y0 + 3, OUTLINE)


def text_lines(c, x0, x1, ys, col=GREY):
    for y in ys:
        c.line(x0, y, x1, y, col)


def cell_row(c, x0, y0, n, w, col, fill):
    """n cells of width w side by side, 5 pixels high."""
    for i in range(n):
        c.box(x0 + i * w, y0, x0 + i * w + w, y0 + 5, col, fill)


def arrow_down(c, x, y0, y1, col):
    c.line(x, y0, x, y1, col)
    c.line(x + 1, y0, x + 1, y1, col)
    for i in range(3):
        c.line(x - 2 + i, y1 - 2 + i, x + 3 - i, y1 - 2 + i, col)


def window(c, x0, y0, x1, y1):
    c.box(x0, y0, x1, y1, NAVY, WHITE)
    c.fill(x0 + 1, y0 + 1, x1 - 1, y0 + 2, BLUE)


def question(c, x, y, col):
    c.bits(x, y, [".###.", "#...#", "....#", "...#.", "..#..", "..#..", ".....", "..#.."], col)


# ---------------------------------------------------------------- pictures


def icon_new(c):
    page(c)
    c.bits(11, 9, ["..#..", "..#..", "#####", "..#..", "..#.."], GOLD)


def icon_open(c):
    c.box(1, 4, 11, 13, BROWN, YELLOW)
    c.fill(2, 3, 5, 3, BROWN)
    for i in range(6):
        c.line(3 + i, 13 - i + 1, 14 - i // 2, 13 - i + 1, GOLD)
    c.line(3, 8, 14, 8, BROWN)
    c.line(14, 8, 11, 13, BROWN)
    c.line(3, 8, 1, 13, BROWN)


def icon_save(c):
    c.box(1, 1, 14, 14, NAVY, BLUE)
    c.fill(4, 2, 11, 6, WHITE)
    c.fill(4, 9, 11, 13, LIGHT)
    c.fill(8, 10, 9, 12, NAVY)


def icon_cut(c):
    c.line(4, 1, 10, 9, OUTLINE)
    c.line(11, 1, 5, 9, OUTLINE)
    c.ring(4, 12, 2.5, RED)
    c.ring(11, 12, 2.5, RED)


def icon_copy(c):
    page(c, 1, 1, 9, 11, fold=False)
    text_lines(c, 3, 7, [4, 6, 8])
    page(c, 6, 5, 14, 15, fold=False)
    text_lines(c, 8, 12, [8, 10, 12])


def icon_paste(c):
    c.box(1, 2, 11, 14, BROWN, TAN)
    c.box(4, 1, 8, 3, OUTLINE, LIGHT)
    page(c, 6, 6, 14, 15, fold=False)
    text_lines(c, 8, 12, [9, 11, 13])


def icon_undo(c):
    for a in range(0, 181, 3):
        t = math.radians(a)
        x = 8 + 5 * math.cos(t)
        y = 8 - 5 * math.sin(t)
        c.set(round(x), round(y), BLUE)
        c.set(round(x), round(y) + 1, BLUE)
    c.fill(12, 8, 13, 14, BLUE)
    c.bits(0, 9, ["#######", ".#####.", "..###..", "...#..."], BLUE)


def icon_find(c):
    c.disc(6, 6, 4.5, SKY, ring=OUTLINE)
    c.set(5, 4, WHITE)
    c.set(4, 5, WHITE)
    for i in range(5):
        c.line(9 + i, 10 + i, 10 + i, 9 + i, BROWN)
        c.set(10 + i, 10 + i, BROWN)


def icon_print(c):
    c.box(4, 1, 11, 6, OUTLINE, WHITE)
    c.box(1, 6, 14, 12, OUTLINE, LIGHT)
    c.set(12, 8, LIME)
    c.box(4, 10, 11, 15, OUTLINE, WHITE)
    text_lines(c, 6, 9, [12, 13])


def icon_print_setup(c):
    icon_print(c)
    c.fill(10, 10, 15, 15, CLEAR)
    c.disc(12.5, 12.5, 2.8, GREY, ring=OUTLINE)
    c.set(12, 12, WHITE)
    c.set(13, 13, WHITE)


def icon_print_preview(c):
    page(c, 1, 1, 10, 14, fold=False)
    text_lines(c, 3, 8, [4, 6, 8])
    c.disc(10, 9, 3.5, SKY, ring=OUTLINE)
    c.line(12, 12, 15, 15, BROWN)
    c.line(13, 12, 15, 14, BROWN)


def icon_about(c):
    c.disc(7.5, 7.5, 6.8, BLUE, ring=NAVY)
    c.fill(7, 3, 8, 4, WHITE)
    c.fill(7, 6, 8, 12, WHITE)
    c.fill(6, 6, 6, 6, WHITE)
    c.fill(6, 12, 9, 12, WHITE)


def icon_whats_this(c):
    arrow = ["#.......", "##......", "#.#.....", "#..#....", "#...#...", "#....#..",
             "#.....#.", "#..####.", "#.#.....", "##......", "#......."]
    c.bits(0, 1, arrow, BLACK)
    c.bits(1, 3, ["#.....", "##....", "###...", "####...", "#####.", "#....."], WHITE)
    question(c, 9, 6, BLUE)
    question(c, 10, 6, BLUE)


def icon_help(c):
    c.box(2, 1, 13, 14, NAVY, BLUE)
    c.line(4, 1, 4, 14, NAVY)
    question(c, 7, 4, WHITE)
    question(c, 8, 4, WHITE)


def hex_columns(c, x0, x1):
    c.box(0, 1, 15, 14, OUTLINE, WHITE)
    for y in (4, 7, 10):
        for x in range(x0, x1, 3):
            c.fill(x, y, x + 1, y + 1, GREY)


def icon_ascii_pane(c):
    hex_columns(c, 2, 9)
    c.line(9, 2, 9, 13, OUTLINE)
    c.fill(10, 2, 14, 13, SKY)
    c.bits(10, 4, [".#.", "#.#", "###", "#.#"], NAVY)
    c.bits(13, 4, ["#", "#", "#", "#"], NAVY)
    c.bits(10, 9, ["##.", "#.#", "##.", "#.#", "##."], NAVY)


def units(c, count, col):
    """A row of 16 bytes grouped into units of count bytes."""
    c.box(0, 3, 15, 12, OUTLINE, WHITE)
    width = 14 // (8 // count) if count < 8 else 14
    x = 1
    for i in range(max(8 // count, 1)):
        c.fill(x, 5, x + width - 2, 10, col)
        x += width


def icon_byte(c):
    c.box(0, 3, 15, 12, OUTLINE, WHITE)
    for i in range(4):
        c.fill(1 + i * 4, 5, 3 + i * 4, 10, SKY)
    c.fill(1, 5, 3, 10, BLUE)


def icon_word(c):
    c.box(0, 3, 15, 12, OUTLINE, WHITE)
    c.fill(1, 5, 7, 10, BLUE)
    c.fill(9, 5, 14, 10, SKY)


def icon_double(c):
    c.box(0, 3, 15, 12, OUTLINE, WHITE)
    c.fill(1, 5, 14, 10, BLUE)
    c.line(4, 5, 4, 10, SKY)
    c.line(8, 5, 8, 10, SKY)
    c.line(11, 5, 11, 10, SKY)


def icon_long(c):
    c.box(0, 1, 15, 14, OUTLINE, WHITE)
    c.fill(1, 3, 14, 6, BLUE)
    c.fill(1, 9, 14, 12, BLUE)
    for x in (4, 8, 11):
        c.line(x, 3, x, 6, SKY)
        c.line(x, 9, x, 12, SKY)
    c.line(14, 6, 1, 9, NAVY)


def icon_ascii_view(c):
    page(c, 1, 1, 14, 14, fold=False)
    c.bits(3, 3, ["..#..", ".#.#.", "#...#", "#####", "#...#", "#...#"], NAVY)
    c.bits(9, 5, [".##.", "...#", ".###", "#..#", ".###"], NAVY)
    text_lines(c, 3, 12, [11, 12], GREY)


def icon_keep_cursor(c):
    c.box(1, 2, 14, 13, OUTLINE, WHITE)
    c.fill(2, 3, 13, 12, SKY)
    c.line(7, 4, 7, 11, BLACK)
    c.line(5, 4, 9, 4, BLACK)
    c.line(5, 11, 9, 11, BLACK)
    c.line(2, 7, 4, 7, RED)
    c.line(11, 7, 13, 7, RED)


def icon_bytes_per_row(c):
    for y in (2, 6, 10):
        for x in range(1, 15, 3):
            c.fill(x, y, x + 1, y + 1, GREY)
    c.line(1, 13, 14, 13, RED)
    c.bits(1, 12, [".#", "##", ".#"], RED)
    c.bits(13, 12, ["#.", "##", "#."], RED)


def icon_tip(c):
    c.disc(7.5, 6, 5, YELLOW, ring=GOLD)
    c.set(5, 4, WHITE)
    c.set(6, 3, WHITE)
    c.fill(5, 11, 10, 14, GREY)
    c.line(5, 12, 10, 12, OUTLINE)
    c.line(6, 15, 9, 15, OUTLINE)


def bookmark_ribbon(c, x0, col):
    c.fill(x0, 0, x0 + 4, 10, col)
    c.set(x0 + 2, 10, CLEAR)
    c.set(x0 + 1, 10, col)
    c.set(x0 + 2, 9, CLEAR)


def icon_bookmarks(c):
    c.box(1, 2, 13, 15, NAVY, SKY)
    c.line(3, 2, 3, 15, NAVY)
    c.fill(12, 3, 13, 14, WHITE)
    bookmark_ribbon(c, 7, RED)


def icon_add_bookmark(c):
    c.box(1, 2, 10, 15, NAVY, SKY)
    c.line(3, 2, 3, 15, NAVY)
    bookmark_ribbon(c, 5, RED)
    c.fill(12, 4, 12, 10, GREEN)
    c.fill(9, 7, 15, 7, GREEN)
    c.fill(11, 4, 13, 10, GREEN)
    c.fill(9, 6, 15, 8, GREEN)


def icon_properties(c):
    page(c, 2, 1, 13, 14, fold=False)
    for y in (4, 7, 10):
        c.fill(4, y, 6, y + 1, BLUE)
        c.line(8, y, 11, y, GREY)
        c.line(8, y + 1, 11, y + 1, GREY)


def icon_truncate(c):
    page(c, 2, 1, 13, 14, fold=False)
    text_lines(c, 4, 11, [3, 5, 7])
    for x in range(1, 15, 2):
        c.set(x, 9, RED)
        c.set(x + 1, 10, RED)
    c.fill(3, 11, 12, 13, CLEAR)
    c.line(2, 11, 2, 14, CLEAR)
    c.line(13, 11, 13, 14, CLEAR)
    c.line(2, 14, 13, 14, CLEAR)


def icon_insert_bytes(c):
    cell_row(c, 0, 10, 5, 3, OUTLINE, WHITE)
    c.fill(7, 11, 8, 14, LIME)
    arrow_down(c, 7, 0, 8, GREEN)


def icon_insert_file(c):
    page(c, 4, 4, 14, 15)
    text_lines(c, 6, 11, [9, 11, 13])
    arrow_down(c, 2, 0, 7, GREEN)


def icon_insert_symbol(c):
    c.box(0, 4, 15, 15, OUTLINE, WHITE)
    # a copyright-like sign: a ring with a small c
    c.ring(7.5, 10, 4.3, NAVY)
    c.bits(6, 8, [".##", "#..", "#..", ".##"], NAVY)
    arrow_down(c, 12, 0, 3, GREEN)


def icon_jump(c):
    text_lines(c, 6, 14, [2, 6, 10, 14], GREY)
    c.line(6, 10, 14, 10, RED)
    c.line(1, 2, 1, 10, GREEN)
    c.line(2, 2, 2, 10, GREEN)
    c.line(1, 10, 4, 10, GREEN)
    c.bits(3, 8, ["#..", "##.", "###", "##.", "#.."], GREEN)


def icon_clipboard_wizard(c):
    c.box(1, 2, 11, 15, BROWN, TAN)
    c.box(4, 1, 8, 3, OUTLINE, LIGHT)
    text_lines(c, 3, 9, [6, 8, 10, 12], BROWN)
    c.line(9, 14, 14, 9, NAVY)
    c.line(10, 14, 15, 9, NAVY)
    c.bits(11, 3, ["..#..", ".###.", "#####", ".###.", "..#.."], YELLOW)


def icon_options(c):
    for a in range(0, 360, 45):
        t = math.radians(a)
        x, y = 7.5 + 6 * math.cos(t), 7.5 + 6 * math.sin(t)
        c.fill(round(x) - 1, round(y) - 1, round(x), round(y), GREY)
    c.disc(7.5, 7.5, 5, GREY, ring=OUTLINE)
    c.disc(7.5, 7.5, 2, WHITE, ring=OUTLINE)


def icon_delete(c):
    for i in range(11):
        c.line(2 + i, 2 + i, 3 + i, 2 + i, RED)
        c.line(13 - i, 2 + i, 12 - i, 2 + i, RED)
    c.line(2, 3, 12, 13, RED)
    c.line(13, 3, 3, 13, RED)


def icon_new_window(c):
    window(c, 0, 0, 10, 9)
    window(c, 5, 6, 15, 15)
    c.bits(8, 10, [".#.", "###", ".#."], GREEN)


def icon_cascade(c):
    window(c, 0, 0, 9, 7)
    window(c, 3, 4, 12, 11)
    window(c, 6, 8, 15, 15)


def icon_tile_horizontal(c):
    window(c, 0, 0, 15, 7)
    window(c, 0, 8, 15, 15)


def icon_tile_vertical(c):
    window(c, 0, 0, 7, 15)
    window(c, 8, 0, 15, 15)


def folder(c, up=False):
    c.box(1, 4, 14, 13, BROWN, YELLOW)
    c.fill(2, 3, 6, 3, BROWN)
    c.line(2, 6, 13, 6, GOLD)
    if up:
        c.bits(5, 7, ["..#..", ".###.", "#####", "..#..", "..#.."], GREEN)


def icon_folder(c):
    folder(c)


def icon_folder_up(c):
    folder(c, up=True)


def icon_browse(c):
    folder(c)
    c.fill(4, 9, 5, 10, NAVY)
    c.fill(7, 9, 8, 10, NAVY)
    c.fill(10, 9, 11, 10, NAVY)


# The menus' transparent colour: pixels of it are not drawn.
MENU_CLEAR = (192, 192, 192, 255)


def menu_check(c, box, inside, mark):
    c.fill(0, 0, 15, 15, MENU_CLEAR)
    c.box(2, 2, 13, 13, box, inside)
    for i in range(3):
        c.line(4, 6 + i, 6, 8 + i, mark)
        c.line(6, 8 + i, 11, 3 + i, mark)


def icon_menu_check(c):
    menu_check(c, OUTLINE, WHITE, BLACK)


def icon_menu_check_selected(c):
    menu_check(c, NAVY, BLUE, WHITE)


ICONS = {
    "new": icon_new, "open": icon_open, "save": icon_save, "cut": icon_cut,
    "copy": icon_copy, "paste": icon_paste, "undo": icon_undo, "find": icon_find,
    "print": icon_print, "print_setup": icon_print_setup, "print_preview": icon_print_preview,
    "about": icon_about, "whats_this": icon_whats_this, "help": icon_help,
    "ascii_pane": icon_ascii_pane, "byte": icon_byte, "word": icon_word,
    "double": icon_double, "long": icon_long, "ascii_view": icon_ascii_view,
    "keep_cursor": icon_keep_cursor, "bytes_per_row": icon_bytes_per_row, "tip": icon_tip,
    "bookmarks": icon_bookmarks, "add_bookmark": icon_add_bookmark,
    "properties": icon_properties, "truncate": icon_truncate,
    "insert_bytes": icon_insert_bytes, "insert_file": icon_insert_file,
    "insert_symbol": icon_insert_symbol, "jump": icon_jump,
    "clipboard_wizard": icon_clipboard_wizard, "options": icon_options,
    "delete": icon_delete, "new_window": icon_new_window, "cascade": icon_cascade,
    "tile_horizontal": icon_tile_horizontal, "tile_vertical": icon_tile_vertical,
    "folder": icon_folder, "folder_up": icon_folder_up, "browse": icon_browse,
    "menu_check": icon_menu_check, "menu_check_selected": icon_menu_check_selected,
}

# Tab pictures, 19 x 19: a 16 x 16 picture centred on a soft square.


def tab(draw, back):
    def make(c):
        c.box(0, 0, 18, 18, LIGHT, back)
        inner = Canvas(16, 16)
        draw(inner)
        for y in range(16):
            for x in range(16):
                if inner.px[y][x][3]:
                    c.set(x + 2, y + 2, inner.px[y][x])
    return make


def selection_picture(c):
    hex_columns(c, 2, 14)
    c.fill(4, 6, 11, 8, BLUE)


def location_picture(c):
    cell_row(c, 0, 10, 5, 3, OUTLINE, WHITE)
    c.fill(6, 11, 8, 14, SKY)
    c.bits(5, 1, ["#####", "#####", ".###.", "..#.."], RED)
    c.line(7, 5, 7, 9, RED)


def content_picture(c):
    icon_paste(c)


def datatip_picture(c):
    c.box(0, 2, 15, 11, OUTLINE, (255, 255, 225, 255))
    text_lines(c, 2, 12, [5, 8], GREY)
    c.bits(3, 11, ["#...", "##..", "###.", "####"], OUTLINE)


def undo_picture(c):
    icon_undo(c)


def symbol_picture(c):
    """The character grid: cells of glyphs, one chosen."""
    c.box(0, 1, 15, 14, OUTLINE, WHITE)
    for x in (5, 10):
        c.line(x, 2, x, 13, LIGHT)
    for y in (5, 10):
        c.line(1, y, 14, y, LIGHT)
    for cx in (1, 6, 11):
        for cy in (1, 6, 11):
            c.bits(cx + 1, cy + 1, [".#.", "#.#", "###"], GREY)
    c.fill(6, 6, 9, 9, NAVY)
    c.bits(7, 7, ["##", "##"], WHITE)


def named_codes_picture(c):
    """The list of named control codes, the first one chosen."""
    c.box(0, 1, 15, 14, OUTLINE, WHITE)
    c.fill(1, 2, 14, 5, BLUE)
    for y, col in ((3, WHITE), (7, GREY), (10, GREY), (13, GREY)):
        c.line(2, y, 3, y, col)
        c.line(6, y, 12 - (y % 3), y, col)


TABS = {
    "tab_document": tab(lambda c: page(c), (236, 240, 250, 255)),
    "tab_selection": tab(selection_picture, (236, 240, 250, 255)),
    "tab_location": tab(location_picture, (240, 250, 236, 255)),
    "tab_content": tab(content_picture, (240, 250, 236, 255)),
    "tab_general": tab(icon_options, (250, 244, 230, 255)),
    "tab_undo": tab(undo_picture, (250, 244, 230, 255)),
    "tab_bookmarks": tab(icon_bookmarks, (250, 244, 230, 255)),
    "tab_datatip": tab(datatip_picture, (250, 244, 230, 255)),
    "tab_symbol": tab(symbol_picture, (244, 240, 250, 255)),
    "tab_named_codes": tab(named_codes_picture, (244, 240, 250, 255)),
}

# Wizard pictures, 64 x 160: a gradient strip with a large emblem.


def gradient(c, top, bottom):
    for y in range(c.h):
        t = y / (c.h - 1)
        col = tuple(round(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,)
        c.fill(0, y, c.w - 1, y, col)


def scaled(c, draw, x0, y0, k):
    inner = Canvas(16, 16)
    draw(inner)
    for y in range(16):
        for x in range(16):
            p = inner.px[y][x]
            if p[3]:
                c.fill(x0 + x * k, y0 + y * k, x0 + x * k + k - 1, y0 + y * k + k - 1, p)


def wizard_source(c):
    gradient(c, (30, 60, 140), (120, 170, 235))
    scaled(c, icon_copy, 8, 16, 3)
    for i, y in enumerate(range(78, 150, 10)):
        c.fill(8, y, 8 + 10 + (i * 13) % 38, y + 3, (220, 230, 255, 255))


def wizard_clipboard(c):
    gradient(c, (40, 110, 60), (150, 215, 140))
    scaled(c, icon_clipboard_wizard, 8, 16, 3)
    for i, y in enumerate(range(78, 150, 10)):
        c.fill(8, y, 8 + 12 + (i * 17) % 36, y + 3, (230, 250, 225, 255))


WIZARDS = {"wizard_source": wizard_source, "wizard_clipboard": wizard_clipboard}


def pictures():
    out = {}
    for name, draw in ICONS.items():
        c = Canvas(16, 16)
        draw(c)
        out[name + ".png"] = c.png()
    for name, draw in TABS.items():
        c = Canvas(19, 19)
        draw(c)
        out[name + ".png"] = c.png()
    for name, draw in WIZARDS.items():
        c = Canvas(64, 160)
        draw(c)
        out[name + ".png"] = c.png()
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=DEFAULT_OUT)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    made = pictures()
    if args.check:
        stale = []
        for name, data in sorted(made.items()):
            path = os.path.join(args.out, name)
            if not os.path.exists(path) or open(path, "rb").read() != data:
                stale.append(name)
        extra = sorted(set(os.listdir(args.out)) - set(made)) if os.path.isdir(args.out) else []
        if stale or extra:
            print("out of date: " + " ".join(stale + extra))
            return 1
        print("%d pictures up to date" % len(made))
        return 0
    os.makedirs(args.out, exist_ok=True)
    for name, data in made.items():
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)
    print("wrote %d pictures to %s" % (len(made), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())

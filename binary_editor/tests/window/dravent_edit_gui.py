#!/usr/bin/env python3
"""dravent's paste, right click, Insert Symbol and folder dialog tried as a
user would, under Xvfb with openbox (the sessions and the runner of
dravent_gui.py):

    python3 dravent_edit_gui.py PATH/TO/dravent [test ...]

The clipboard is filled by xclip, as STRING or as UTF8_STRING only; every
test checks the document's bytes in the saved file. Exit 77 (skip) without
Xvfb, xdotool, ImageMagick, openbox or xclip.
"""

import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import dravent_gui as gui  # noqa: E402
import screen  # noqa: E402
from dravent_gui import check, click_picture, gone, open_folder_dialog, raised  # noqa: E402
from screen import keys, window, geometry, wait_for, xdo  # noqa: E402

# Bytes no text conversion keeps: a NUL, Latin-1 letters, 0xFF, a CR LF.
LATIN = b"He\x00llo \xe9\xff\r\n"
UTF8 = "H\u00e9\u20ac \u00ff\u4e2d".encode("utf-8") + b"\x00\x01"
BASE = bytes([0xAA]) * 16


class Clipboard:
    """xclip serving bytes as one target, in the foreground so that it can be ended."""

    def __init__(self):
        self.proc = None

    def put(self, data, target):
        self.stop()
        self.proc = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-t", target, "-i"],
                                     stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        self.proc.stdin.write(data)
        self.proc.stdin.close()
        offered = lambda: target in subprocess.run(
            ["xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"],
            capture_output=True, text=True, timeout=5).stdout.split()
        check(wait_for(offered, 10), "xclip does not offer %s" % target)

    def stop(self):
        if self.proc:
            self.proc.kill()
            self.proc.wait()
            self.proc = None


def saved(s, path):
    """Saves with Ctrl+S and gives the file's bytes once the title says it is saved."""
    s.focus()
    keys("ctrl+s")
    name = os.path.basename(path).replace(".", r"\.")
    check(wait_for(lambda: window(r"^Dravent - %s$" % name, 0.1), 10), "the save did not end")
    with open(path, "rb") as f:
        return f.read()


def view_point(s, dx, dy):
    x, y, w, h = s.rect()
    return x + dx, y + dy


def click(point, button=1):
    xdo("mousemove", *point)
    time.sleep(0.2)
    xdo("click", button)
    time.sleep(0.4)


# ---------------------------------------------------------------- tests


def paste_session(s, settings, wizard):
    """Pastes LATIN offered as STRING, then UTF8 offered as UTF8_STRING, at
    the start of the document; the file then holds exactly those bytes."""
    with open(s.settings_path, "a") as f:
        f.write("[Settings]\n" + settings)
    path = s.file("doc.bin", BASE)
    clip = Clipboard()
    try:
        s.start("doc.bin")
        click(view_point(s, 120, 150))
        keys("ctrl+Home")
        expected = BASE
        for data, target in ((LATIN, "STRING"), (UTF8, "UTF8_STRING")):
            clip.put(data, target)
            s.focus()
            keys("ctrl+v")
            if wizard:
                raised(r"^Clipboard Content Wizard$", "Paste opened no wizard for %s" % target)
                keys("Return")
                check(gone(r"^Clipboard Content Wizard$"), "the wizard stayed open for %s" % target)
            expected = expected[:len(expected) - len(BASE)] + data + BASE
            got = saved(s, path)
            check(got == expected, "after pasting %s: %s, expected %s" % (target, got.hex(" "), expected.hex(" ")))
        return path, expected
    finally:
        clip.stop()


def test_paste_text(s):
    """With EnablePasteText, Paste writes the clipboard text's bytes as offered."""
    paste_session(s, "EnablePasteText=1\nShowClipboardWizard=1\n", wizard=False)


def test_paste_through_wizard(s):
    """Without it, Paste opens the Clipboard Content Wizard, which lists the
    text (STRING and UTF8_STRING alike); OK writes its bytes."""
    paste_session(s, "EnablePasteText=0\nShowClipboardWizard=1\n", wizard=True)


def test_paste_first_format_and_own_buffer(s):
    """With neither, Paste writes the clipboard's first format whole; once the
    program's own buffer holds bytes, Paste writes those, whatever the
    clipboard holds."""
    path, expected = paste_session(s, "EnablePasteText=0\nShowClipboardWizard=0\n", wizard=False)
    # Copy the first four bytes, paste them at the end.
    clip = Clipboard()
    try:
        clip.put(b"not this", "UTF8_STRING")
        s.focus()
        keys("ctrl+Home", *(["shift+Right"] * 8), "ctrl+c", "Right", "ctrl+End", "ctrl+v")
        got = saved(s, path)
        check(got == expected + expected[:4], "own buffer pasted as %s" % got.hex(" "))
    finally:
        clip.stop()


def test_wizard_lists_text_forms(s):
    """The wizard lists text offered as UTF8_STRING (not "empty") and pastes
    it over the whole document when asked."""
    path = s.file("doc.bin", BASE)
    clip = Clipboard()
    try:
        s.start("doc.bin")
        clip.put(UTF8, "UTF8_STRING")
        s.menu("t", "c")
        dialog = raised(r"^Clipboard Content Wizard$", "no wizard from the Tools menu")
        # The Location tab: paste over the entire document, then Yes to the warning.
        click_picture("tab_location", geometry(dialog))
        keys("alt+e", "Return")
        raised(r"^Warning$", "no warning before pasting over the document", settle=0)
        keys("alt+y")
        check(gone(r"^Clipboard Content Wizard$"), "the wizard stayed open")
        got = saved(s, path)
        check(got == UTF8, "the document holds %s" % got.hex(" "))
    finally:
        clip.stop()


def test_right_click_places_caret(s):
    """A right click moves the caret to the clicked byte before its menu opens
    (the selection stays); typing and the menu's Insert Bytes act there."""
    path = s.file("doc.bin", bytes(4096))
    s.start("doc.bin")
    keys("Insert")  # overwrite
    first, second = view_point(s, 150, 190), view_point(s, 330, 250)
    click(first)
    keys("1", "1")
    click(second)
    keys("2", "2")
    marked = saved(s, path)
    ones = [i for i, b in enumerate(marked) if b & 0x0F == 1 or b >> 4 == 1]
    twos = [i for i, b in enumerate(marked) if b & 0x0F == 2 or b >> 4 == 2]
    check(ones and twos and not set(ones) & set(twos), "the two clicks did not mark apart: %s %s" % (ones, twos))
    # Caret at the first place; right click on the second, Escape, type.
    click(first)
    click(second, button=3)
    keys("Escape")
    s.focus()
    keys("3", "3")
    got = saved(s, path)
    want = bytearray(marked)
    for i in twos:
        want[i] = int(bytes([want[i]]).hex().replace("2", "3"), 16)
    check(got == bytes(want), "typing after a right click changed %s, not %s" %
          ([i for i in range(len(got)) if got[i] != marked[i]], twos))
    # A selection of two bytes at the first place outlives a right click:
    # Delete removes it.
    click(first)
    keys(*(["shift+Right"] * 4))
    click(second, button=3)
    keys("Escape")
    s.focus()
    keys("Delete")
    check(len(saved(s, path)) == len(got) - 2, "the right click ended the selection")
    # Insert > Bytes from the menu of a right click writes at the clicked byte.
    click(first)
    click(second, button=3)
    time.sleep(0.5)
    keys("i", "b")
    raised(r"^Insert Bytes$", "the menu's Insert > Bytes opened no dialog")
    keys("ctrl+a")  # the Value field has the focus
    xdo("type", "0x5A")
    keys("Return")
    check(gone(r"^Insert Bytes$"), "Insert Bytes stayed open")
    before = saved(s, path)  # overwrite mode: one byte became 5A
    changed = [i for i in range(len(before)) if before[i] == 0x5A]
    check(changed == [twos[0]], "Insert Bytes wrote at %s, the right click was on %d" % (changed, twos[0]))


def grid_origin(image, region):
    """Top-left of the Insert Symbol grid: the chosen cell (code 0) is the
    first black block of at least 12 x 16 pixels in the region."""
    rx, ry, rw, rh = region
    for y in range(ry, ry + rh - 16):
        row = image.row(y, rx, rx + rw)
        x = 0
        while x < rw - 12:
            if all(row[(x + i) * 3:(x + i) * 3 + 3] == b"\x00\x00\x00" for i in range(12)):
                if all(image.pixel(rx + x + 2, y + j) == (0, 0, 0) for j in range(16)):
                    return rx + x - 1, y - 1
                x += 12
            x += 1
    return None


def test_insert_symbol_keeps_code(s):
    """The last cell (0xFF), a visit to the Special tab with nothing chosen
    in its list, back: Insert writes FF."""
    path = s.file("doc.bin", bytes(8))
    s.start("doc.bin")
    click(view_point(s, 120, 150))
    keys("ctrl+Home", "Insert")  # overwrite the first byte
    s.menu("i", "s")
    dialog = raised(r"^Insert Symbol$", "no Insert Symbol dialog", settle=0.8)
    place = geometry(dialog)
    origin = grid_origin(screen.screenshot(), place)
    check(origin, "no grid with its chosen cell found")
    # Cells of 18 x 22 pixels: the middle of the last one.
    click((origin[0] + 31 * 18 + 9, origin[1] + 7 * 22 + 11))
    keys("ctrl+Page_Down", delay=0.7)  # the Special tab: nothing chosen in its list
    keys("alt+i")
    time.sleep(0.5)
    click_picture("tab_symbol", geometry(dialog))  # and once more from the Symbol tab
    keys("alt+i")
    time.sleep(0.5)
    keys("Escape")
    check(gone(r"^Insert Symbol$"), "Insert Symbol stayed open")
    got = saved(s, path)
    check(got[:2] == b"\xff\xff", "Insert Symbol wrote %s" % got[:2].hex(" "))


def path_row(image, dialog):
    """Dark pixels of the path display's line (just above the buttons),
    as (x, y)."""
    x, y, w, h = dialog
    points = []
    for j in range(y + h - 90, y + h - 40):
        row = image.row(j, x, x + w)
        for i in range(w):
            if sum(row[i * 3:i * 3 + 3]) < 200:
                points.append((x + i, j))
    return points


def test_folder_dialog_shows_name(s):
    """In a long path the chosen folder's name shows, at the dialog's size
    and narrower: choosing another folder of the same length changes the
    end of the display."""
    deep = os.path.join(s.dir, "d_long_folder_name_number_one")
    for name in ("sub_folder_second_level_a", "sub_folder_second_level_b"):
        os.makedirs(os.path.join(deep, name))
    with open(s.settings_path, "a") as f:
        f.write("[Settings]\nBookmarkFile=1\n")  # Use Bookmark Files: browsing enabled
    s.start(s.file("doc.bin", bytes(8)), cwd=deep)
    _, dialog = open_folder_dialog(s)

    def ends(width):
        if width:
            x, y, w, h = geometry(dialog)
            xdo("windowsize", dialog, width, h)
            time.sleep(0.8)
        place = geometry(dialog)
        x, y, w, h = place
        seen = []
        for n in (1, 2):  # ".." first, then the two folders
            click((x + 60, y + 45 + 0))  # the tree's first line
            keys(*(["Down"] * n), delay=0.3)
            time.sleep(0.5)
            seen.append(screen.screenshot())
        points = screen.differences(seen[0], seen[1], (x, y + h - 90, w, 50))
        dark = path_row(seen[1], place)
        check(points, "at width %d choosing the other folder changes nothing in the path" % w)
        check(dark and max(p[0] for p in dark) < x + w - 8,
              "at width %d the path runs to the dialog's edge" % w)
        return w

    ends(None)
    check(ends(330) < 360, "the dialog does not get narrower")
    keys("Escape")
    options = window(r"^Options$", 5)
    if options:
        gui.activate(options, settle=0)
        keys("Escape")


def test_menus_show_pictures(s):
    """Menu commands show their toolbar pictures, in the menu bar's menus and
    in the view's own menu."""
    s.file("doc.bin", bytes(256))
    s.start("doc.bin")
    shown = lambda name: screen.Picture(os.path.join(gui.ICONS, name + ".png")).find(
        screen.screenshot(), (0, 0, 1 << 16, 1 << 16))
    check(not shown("properties") and not shown("jump"), "pictures of closed menus show")
    keys("alt+f")
    check(wait_for(lambda: shown("properties"), 5), "the File menu shows no Properties picture")
    keys("Escape")
    click(view_point(s, 330, 250), button=3)
    check(wait_for(lambda: shown("jump"), 5), "the view's menu shows no Jump to picture")
    keys("Escape")


TESTS = [test_paste_text, test_paste_through_wizard, test_paste_first_format_and_own_buffer,
         test_wizard_lists_text_forms, test_right_click_places_caret, test_insert_symbol_keeps_code,
         test_folder_dialog_shows_name, test_menus_show_pictures]


def main():
    if not shutil.which("xclip"):
        print("skipped: xclip missing")
        return 77
    return gui.run([("1280x1024", TESTS)])


if __name__ == "__main__":
    sys.exit(main())

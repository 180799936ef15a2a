#!/usr/bin/env python3
"""dravent's boxes and clipboard as a user meets them, on the helpers of
dravent_gui.py: a question answers its default button to Return, the
clipboard's older and empty text forms, and the window's own buttons.
    python3 dravent_boxes_gui.py PATH/TO/dravent [test ...]
Every wait here is for a condition: a window, a title, a file's bytes.
"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import dravent_gui as gui  # noqa: E402
import screen  # noqa: E402
from dravent_frame_gui import text_lines  # noqa: E402
from dravent_gui import gauge_and_text, status_strip  # noqa: E402
from dravent_gui import BARS, MAIN, check, geometry  # noqa: E402
from screen import window, windows, wait_for, xdo  # noqa: E402


def start(s, *args):
    s.start(*args, place=False)
    xdo("key", "shift")  # the splash goes on the first key


def focus(pattern=MAIN):
    wid = window(pattern, 10)
    check(wid, "no window %s" % pattern)
    xdo("windowactivate", "--sync", wid)
    return wid


def press(*keys):
    xdo("key", "--delay", "80", *keys)


def title_is(pattern, failure, timeout=10):
    check(wait_for(lambda: windows(pattern), timeout), failure)


def file_becomes(path, data, failure, timeout=15):
    def read():
        with open(path, "rb") as f:
            return f.read()
    check(wait_for(lambda: read() == data, timeout), "%s: the file holds %r" % (failure, read()[:16]))


def clipboard(target, data):
    """Another program offers data on the clipboard under one target only."""
    subprocess.run(["xclip", "-i", "-selection", "clipboard", "-t", target], input=data, timeout=10,
                   check=True)


def save_and_expect(s, path, data, failure):
    focus()
    press("ctrl+s")
    file_becomes(path, data, failure)


def test_changed_file_question_defaults_to_cancel(s):
    """The question before a save over a file that another program changed
    answers Cancel to Return and to Escape: the other program's bytes stay,
    the document keeps its changes, no Save As follows."""
    path = s.file("data.bin", bytes(64))
    start(s, "data.bin")
    focus()
    press("Insert", "4", "1")  # overwrite mode: one byte changed
    title_is(r"^Dravent - data\.bin \*$", "the edit did not mark the document")
    theirs = b"\x07" * 80
    with open(path + ".new", "wb") as f:
        f.write(theirs)
    os.rename(path + ".new", path)
    for key in ("Return", "Escape"):
        focus()
        press("ctrl+s")
        box = window(r"^Caution$", 10)
        check(box, "the save over a changed file asked nothing")
        xdo("windowactivate", "--sync", box)
        press(key)
        check(wait_for(lambda: not windows(r"^Caution$"), 10), "%s left the question open" % key)
        check(not windows(r"^Save As$"), "%s answered No: Save As shows" % key)
        with open(path, "rb") as f:
            check(f.read() == theirs, "%s overwrote the changed file" % key)
        title_is(r"^Dravent - data\.bin \*$", "the document lost its changes")


# (target, bytes offered, what Paste puts at the start of the file)
PASTES = [
    ("text/plain", b"AB", b"AB"),
    ("TEXT", b"CD", b"CD"),
    ("COMPOUND_TEXT", b"EF", b"EF"),
    ("UTF8_STRING", b"", b""),    # offered with no bytes: a beep, nothing pasted
    ("text/plain", b"", b""),
]


def test_paste_of_older_and_empty_text_forms(s):
    """Text offered only as text/plain, TEXT or COMPOUND_TEXT pastes; a text
    form offered with no bytes pastes nothing and raises no toolkit box. A
    byte typed after each paste marks where the caret stood."""
    with open(s.settings_path, "a") as f:
        f.write("[Settings]\nEnablePasteText=1\n")
    original = bytes(range(16))
    for target, offered, pasted in PASTES:
        path = s.file("paste.bin", original)
        start(s, "paste.bin")
        clipboard(target, offered)
        focus()
        press("ctrl+v", "Insert", "4", "1")
        title_is(r"^Dravent - paste\.bin \*$", "%s: the typed byte did not mark the document" % target)
        expected = pasted + b"\x41" + original[1:]  # inserted, then the next byte overwritten
        save_and_expect(s, path, expected, "%s %r" % (target, offered))
        check(not s.faults(), "%s: the program reported %s" % (target, s.faults()[:3]))
        s.stop()


def test_wizard_lists_an_empty_format(s):
    """The Clipboard Content Wizard lists a format offered with no bytes (OK
    is enabled, so Return closes it), and pasting it changes nothing."""
    with open(s.settings_path, "a") as f:
        f.write("[Settings]\nShowClipboardWizard=1\nEnablePasteText=0\n")
    original = bytes(range(16))
    path = s.file("wizard.bin", original)
    start(s, "wizard.bin")
    clipboard("UTF8_STRING", b"")
    focus()
    press("ctrl+v")
    wizard = window(r"^Clipboard Content Wizard$", 10)
    check(wizard, "Paste opened no wizard")
    xdo("windowactivate", "--sync", wizard)
    press("Return")
    check(wait_for(lambda: not windows(r"^Clipboard Content Wizard$"), 10),
          "Return left the wizard open: it lists no format")
    focus()
    press("Insert", "4", "1")
    title_is(r"^Dravent - wizard\.bin \*$", "the typed byte did not mark the document")
    save_and_expect(s, path, b"\x41" + original[1:], "the empty format")


def settled(region):
    """A screenshot of the region once two in a row agree."""
    last = [None]

    def same():
        shot = screen.screenshot()
        now = shot.row(region[1], 0, 0), [shot.row(y, region[0], region[0] + region[2])
                                           for y in range(region[1], region[1] + region[3])]
        agreed = now == last[0]
        last[0] = now
        return shot if agreed else None
    shot = wait_for(same, 10, step=0.3)
    check(shot, "the window does not settle")
    return shot


def frame_width(wid, width):
    """Asks for a width and waits until the frame has taken it, or has
    stopped at its smallest when that is more; gives the width it has."""
    xdo("windowsize", wid, width, 480)
    xdo("windowmove", wid, 0, 0)
    last = [None]

    def taken():
        place = geometry(wid)
        now = place[2] if place else None
        done = now == width or (now is not None and now == last[0] and now > width)
        last[0] = now
        return now if done else None
    got = wait_for(taken, 10, step=0.3)
    check(got, "the frame did not take %d pixels: %s" % (width, geometry(wid)))
    return got


def test_every_hidden_button_in_reach(s):
    """At 800, 420 and 344 pixels and at the frame's smallest width, every
    button of the three bars shows or is offered by the overflow button
    that ends its row, whole; About taken from that menu works."""
    s.file("data.bin", bytes(256))
    with open(s.settings_path, "a") as f:
        f.write("[Settings]\nToolbars=15\n")
    start(s, "data.bin")
    wid = focus()
    press("1", "ctrl+a")  # an edit to undo and a selection to cut: every button enabled, drawn as it is
    title_is(r"^Dravent - data\.bin \*$", "the edit did not mark the document")
    pictures = {p.name: p for p in gui.pictures(sum(BARS.values(), []))}
    bar_of = {n: bar for bar, names in BARS.items() for n in names}
    for asked in (800, 420, 344, 100):
        width = frame_width(wid, asked)
        x, y, w, h = geometry(wid)
        xdo("mousemove", x + w // 2, y + h - 40)  # no tool tip over the bars
        band = (x, y, w, 140)
        image = settled(band)
        shown = {}
        for name, picture in pictures.items():
            places = picture.find(image, band)
            if places:
                shown[name] = places[0]
        hidden = [n for n in pictures if n not in shown]
        for bar in BARS:
            rows = {by for n, (bx, by) in shown.items() if bar_of[n] == bar}
            check(len(rows) == 1, "%d px: the %s bar lies on %d rows" % (width, bar, len(rows)))
        for row in sorted({by for bx, by in shown.values()}):
            on_row = [n for n, (bx, by) in shown.items() if by == row]
            bars = {bar_of[n] for n in on_row}
            cut = [n for n in hidden if bar_of[n] in bars]
            last = max(shown[n][0] for n in on_row) + 16
            if not cut:
                continue
            # The overflow button: whole between the last button and the edge.
            check(x + w - last >= 16, "%d px: no room for a whole overflow button after %s (%d px)"
                  % (width, on_row, x + w - last))
            before = screen.screenshot()
            xdo("mousemove", x + w - 7, row + 8)
            xdo("click", 1)
            # The menu opens at the pointer, over the desktop right of the window
            # (no blinking caret there).
            region = (x + w + 2, row, before.w - x - w - 2, before.h - row)
            opened = wait_for(lambda: screen.differences(before, screen.screenshot(), region), 5)
            check(opened, "%d px: the overflow button of the row with %s opened nothing" % (width, on_row))
            after = settled(region)
            menu = max(screen.clusters(screen.differences(before, after, region), gap=30),
                       key=lambda b: (b[2] - b[0]) * (b[3] - b[1]))
            lines = text_lines(after, (menu[0] + 2, menu[1] + 2, menu[2] - menu[0] - 4, menu[3] - menu[1] - 4))
            if "about" in cut and width == 344:
                # About, from the menu: its entry in the bar's order among those offered.
                xdo("key", *(["Down"] * (cut.index("about") + 1)), "Return")
                about = window(r"^About Dravent$", 10)
                check(about, "About from the overflow menu showed nothing")
                xdo("windowactivate", "--sync", about)
                xdo("key", "Return")
                check(wait_for(lambda: not windows(r"^About Dravent$"), 10), "About stays open")
            else:
                xdo("key", "Escape")
                check(wait_for(lambda: not screen.differences(before, screen.screenshot(), region), 5),
                      "%d px: the overflow menu stays open" % width)
            check(len(lines) == len(cut), "%d px: %d buttons cut from the row (%s), %d offered"
                  % (width, len(cut), cut, len(lines)))
            focus()


def test_close_during_a_long_open_stops_it(s):
    """Alt+F4 while a 1 GiB file is being opened stops the open and closes
    the program at once: it ends well, the file is not among the recent
    ones, and no working file stays behind."""
    with open(os.path.join(s.dir, "big.bin"), "wb") as f:
        f.truncate(1 << 30)  # holes: quick to make, read as zeros
    before = set(os.listdir(s.dir))
    s.launch("big.bin")

    def gauge():
        for wid in xdo("search", "--onlyvisible", "--pid", s.proc.pid).split():
            rect = geometry(wid) if xdo("getwindowname", wid) == "Dravent" else None
            if rect and gauge_and_text(screen.screenshot(), status_strip(rect)):
                return wid
        return None
    frame = wait_for(gauge, 60, step=0.05)
    check(frame, "no gauge while the file was opened")
    xdo("windowactivate", frame)
    xdo("keydown", "alt")
    xdo("key", "F4")
    xdo("keyup", "alt")
    check(wait_for(lambda: s.proc.poll() is not None, 20), "the program goes on after Alt+F4")
    check(s.proc.returncode == 0, "the program ended with status %s" % s.proc.returncode)
    s.proc = None
    check(not windows(r"^Dravent - big\.bin$"), "the file opened")
    check("big.bin" not in s.settings(), "the stopped open went among the recent files")
    left = set(os.listdir(s.dir)) - before - {"log.txt"}
    check(not left, "left behind: %s" % sorted(left))


def test_paste_on_a_full_disk_tells_once(s):
    """With the working folder full, pasting 4 MiB copied from the document
    shows one Critical Error box, and the document stays as it was. Skipped
    where no tmpfs can be mounted (not root)."""
    folder = os.path.join(s.dir, "tmp")
    os.mkdir(folder)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=12m", "tmpfs", folder],
                      capture_output=True).returncode != 0:
        print("     cannot mount a tmpfs: skipped")
        return
    try:
        original = os.urandom(4 << 20)
        path = s.file("doc.bin", original)
        s.env = lambda base=s.env: dict(base(), TEMP=folder)
        start(s, "doc.bin")
        focus()
        # The whole document on the editor's clipboard, the caret at 0.
        press("ctrl+a", "ctrl+c", "Left", "ctrl+Home")
        stat = os.statvfs(folder)
        subprocess.run(["fallocate", "-l", str(stat.f_bavail * stat.f_frsize), os.path.join(folder, "filler")],
                       check=True)
        press("ctrl+v")
        box = window(r"^Critical Error$", 20)
        check(box, "the paste on a full disk told nothing")
        xdo("windowactivate", "--sync", box)
        press("Return")
        check(wait_for(lambda: box not in windows(r"^Critical Error$"), 10), "the box stays")
        # A byte typed after it: a second box would come before the byte lands.
        focus()
        press("Insert", "a")
        marked = wait_for(lambda: windows(r"^Critical Error$") or windows(r"^Dravent - doc\.bin \*$"), 10)
        check(marked, "the typed byte did not land")
        check(not windows(r"^Critical Error$"), "a second box for the same full disk")
        os.remove(os.path.join(folder, "filler"))
        save_and_expect(s, path, bytes([0xA0 | original[0] & 0x0F]) + original[1:], "the failed paste")
        s.stop()
    finally:
        s.stop()
        subprocess.run(["umount", "-l", folder], capture_output=True)


TESTS = [test_changed_file_question_defaults_to_cancel, test_paste_of_older_and_empty_text_forms,
         test_wizard_lists_an_empty_format, test_every_hidden_button_in_reach,
         test_close_during_a_long_open_stops_it, test_paste_on_a_full_disk_tells_once]


def main():
    if not gui.shutil.which("xclip"):
        print("skipped: xclip missing")
        return 77
    return gui.run([("1280x1024", TESTS)])


if __name__ == "__main__":
    sys.exit(main())

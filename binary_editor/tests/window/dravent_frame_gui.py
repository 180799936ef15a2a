#!/usr/bin/env python3
"""dravent's frame on a 1400 x 1000 and an 800 x 600 screen under openbox:
it stays alive with no document, shows a big file's progress at once, keeps
every toolbar button and status pane within reach in a narrow window, opens
every dialog without a toolkit warning or assertion, and places itself, its
splash and its message boxes on the screen.

    python3 dravent_frame_gui.py PATH/TO/dravent [test ...]

Runs with dravent_gui.py's sessions and runner: every test fails on a toolkit
warning or assertion in the program's output from start to exit.
"""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import dravent_gui as gui  # noqa: E402
import screen  # noqa: E402
from dravent_gui import (BARS, ICONS, check, activate, boxes_of, gauge_and_text, gone,  # noqa: E402
                         open_folder_dialog, raised, status_strip)
from screen import keys, window, windows, geometry, wait_for, xdo  # noqa: E402


def screen_size():
    out = screen.run("xdpyinfo")
    for line in out.splitlines():
        if "dimensions:" in line:
            w, h = line.split()[1].split("x")
            return int(w), int(h)
    raise gui.Failure("no screen size")


def on_screen(rect, width, height, title=20):
    """A window's inside and its title bar lie wholly on the screen."""
    x, y, w, h = rect
    return x >= 0 and y - title >= 0 and x + w <= width and y + h <= height


def resize(s, width, height):
    """The main window at the top left at this size, taken afresh until it holds."""
    for _ in range(10):
        xdo("windowsize", s.main, width, height)
        xdo("windowmove", s.main, 0, 0)
        time.sleep(0.8)
        place = s.rect()
        if abs(place[2] - width) < 4:
            return place
    raise gui.Failure("the window does not take %d pixels" % width)


def find_buttons(image, region):
    """Toolbar buttons shown in a region: {name: (x, y)}."""
    found = {}
    for names in BARS.values():
        for picture in gui.pictures(names):
            places = picture.find(image, region)
            if places:
                found[picture.name] = places[0]
    return found


def text_lines(image, region, dark=100):
    """Lines of dark text in a region, as (top, bottom) pairs."""
    rx, ry, rw, rh = region
    rows = [any(sum(image.pixel(x, y)) < dark * 3 for x in range(rx, rx + rw)) for y in range(ry, ry + rh)]
    return [(ry + a, ry + b) for a, b in screen.intervals(rows, 3)]


def enable_every_button(s):
    """An edit to undo and a selection to cut: every button enabled, so its
    picture shows as drawn."""
    x, y, w, h = s.rect()
    xdo("mousemove", x + w // 3, y + h // 2)
    xdo("click", 1)
    time.sleep(0.3)
    keys("1", "ctrl+a")


def buttons_within_reach(s):
    """Every button of the three bars shows, or is offered by the overflow
    menu at the right end of its row. Returns the names of the offered ones
    in the bars' order; the menus are closed again."""
    x, y, w, h = s.rect()
    xdo("mousemove", x + w // 2, y + h - 60)
    time.sleep(0.5)
    band = (x, y, w, 140)
    image = screen.screenshot()
    shown = find_buttons(image, band)
    check(all(bx + 16 <= x + w for bx, by in shown.values()), "a button lies past the window's edge")
    hidden = [n for names in BARS.values() for n in names if n not in shown]
    if not hidden:
        return {}
    # Rows of buttons, from their places; each cut row ends in an overflow button.
    rows = sorted({by for bx, by in shown.values()})
    offered = 0
    for row in rows:
        before = screen.screenshot()
        xdo("mousemove", x + w - 7, row + 8)
        xdo("click", 1)
        time.sleep(1.0)
        after = screen.screenshot()
        # The menu opens at the pointer, right of the pressed overflow button.
        left = x + w + 4
        changed = [p for p in screen.differences(before, after, (left, row, after.w - left, after.h - row))]
        keys("Escape", delay=0.6)
        if not changed:
            continue  # nothing cut in this row: no overflow button
        menu = max(screen.clusters(changed, gap=30), key=lambda b: (b[2] - b[0]) * (b[3] - b[1]))
        lines = text_lines(after, (menu[0] + 2, menu[1] + 2, menu[2] - menu[0] - 4, menu[3] - menu[1] - 4))
        offered += len(lines)
    check(offered == len(hidden), "%d buttons hidden (%s), %d offered by the overflow menus"
          % (len(hidden), hidden, offered))
    return hidden


# ---------------------------------------------------------------- tests


def test_frame_lives_without_documents(s):
    """With the last document closed, the toolbar's Open, Ctrl+O and Ctrl+N
    still work, a file opens from the Open dialog, and Alt+F4 ends the
    program with status 0."""
    path = s.file("data.bin", bytes(range(64)))
    s.start("data.bin")
    s.menu("f", "c")
    frame = raised(r"^Dravent$", "File > Close left no empty frame")
    x, y, w, h = geometry(frame)
    xdo("mousemove", x + w // 2, y + h // 2)
    time.sleep(0.5)
    button = screen.Picture(os.path.join(ICONS, "open.png")).find(screen.screenshot(), (x, y, w, 140))
    check(button, "no Open button on the toolbar")
    xdo("mousemove", button[0][0] + 8, button[0][1] + 8)
    xdo("click", 1)
    raised(r"^Open$", "the toolbar's Open does nothing with no document")
    keys("Escape")
    check(gone(r"^Open$"), "the Open dialog stays")
    activate(frame)
    keys("ctrl+n")
    check(window(r"^Dravent - Hex1$", 10), "Ctrl+N made no document")
    keys("ctrl+w")
    check(window(r"^Dravent$", 10), "Ctrl+W did not close the new document")
    # Typed at once, Close finds the menu bar that New brought with it.
    activate(frame)
    xdo("key", "ctrl+n", "ctrl+w", "ctrl+o")
    raised(r"^Open$", "Ctrl+O typed after Ctrl+N and Ctrl+W does nothing")
    keys("Escape")
    check(gone(r"^Open$"), "the Open dialog stays")
    check(window(r"^Dravent$", 10), "Ctrl+W typed right after Ctrl+N was lost")
    activate(frame)
    keys("ctrl+o")
    raised(r"^Open$", "Ctrl+O does nothing with no document")
    xdo("type", "--delay", "20", path)
    time.sleep(0.5)
    keys("Return")
    check(window(r"^Dravent - data\.bin$", 15), "the file did not open")
    check(gone(r"^Open$"), "the Open dialog stays")
    activate(frame)
    keys("ctrl+w")
    check(window(r"^Dravent$", 10), "the document did not close again")
    activate(frame)
    keys("alt+F4")
    check(wait_for(lambda: s.proc.poll() is not None, 15), "Alt+F4 does not end the program")
    check(s.proc.returncode == 0, "ended with status %d" % s.proc.returncode)


def test_big_file_shows_frame_then_progress(s):
    """A 1 GiB file named on the command line: the frame shows first, then the
    gauge with its text while the file is copied; the document opens after."""
    with open(os.path.join(s.dir, "big.bin"), "wb") as f:
        f.truncate(1 << 30)  # holes: quick to make, read as zeros
    started = time.time()
    s.launch("big.bin")
    frame_at = gauge_at = None
    texts = []
    named = None
    while time.time() - started < 120:
        found = [w for w in xdo("search", "--onlyvisible", "--pid", s.proc.pid).split()
                 if xdo("getwindowname", w).startswith("Dravent")]
        if not found:
            time.sleep(0.05)
            continue
        if frame_at is None:
            frame_at = time.time() - started
        if windows(r"^Dravent - big\.bin$"):
            named = time.time() - started
            break
        rect = geometry(found[0])
        if rect:
            seen = gauge_and_text(screen.screenshot(), status_strip(rect))
            if seen:
                gauge_at = gauge_at or time.time() - started
                texts.append(seen[1])
    check(frame_at is not None, "no window")
    check(named, "the file did not open")
    check(gauge_at is not None, "no gauge while the file was copied")
    # "Opening the file /.../big.bin" has far more shapes than "Ready" (5).
    check(min(texts) > 20, "the gauge without its text (shapes beside it: %s)" % texts)
    print("     frame after %.2f s, gauge after %.2f s, opened after %.1f s"
          % (frame_at, gauge_at, named))
    s.main = window(gui.MAIN, 5)


# The View bar after the Tools bar in their row: in a narrow window the View
# bar is the one cut, with its marked buttons (Byte, Word ...) among the hidden.
TOOLS_BEFORE_VIEW = (
    "layout2|name=General;caption=General;state=2106096;dir=1;layer=10;row=0;pos=0;prop=100000;"
    "bestw=497;besth=38;minw=-1;minh=-1;maxw=-1;maxh=-1;floatx=-1;floaty=-1;floatw=-1;floath=-1|"
    "name=View;caption=View;state=2106108;dir=1;layer=10;row=1;pos=290;prop=100000;bestw=258;"
    "besth=26;minw=-1;minh=-1;maxw=-1;maxh=-1;floatx=-1;floaty=-1;floatw=-1;floath=-1|"
    "name=Tools;caption=Tools;state=2106108;dir=1;layer=10;row=1;pos=0;prop=100000;bestw=282;"
    "besth=26;minw=-1;minh=-1;maxw=-1;maxh=-1;floatx=-1;floaty=-1;floatw=-1;floath=-1|"
    "name=Documents;caption=;state=256;dir=5;layer=0;row=0;pos=0;prop=100000;bestw=20;besth=20;"
    "minw=-1;minh=-1;maxw=-1;maxh=-1;floatx=-1;floaty=-1;floatw=-1;floath=-1|"
    "dock_size(1,10,0)=40|dock_size(1,10,1)=28|dock_size(5,0,0)=20|")


def test_toolbar_buttons_within_reach_at_420(s):
    """At 900 pixels every button shows and no bar has an overflow menu
    without entries; in a 420-pixel window every button of the three bars
    shows or is offered by its row's overflow menu, the marked ones too, and
    a button taken from that menu works."""
    s.file("data.bin", bytes(256))
    with open(s.settings_path, "a") as f:
        f.write("[Settings]\nToolbars=15\n[Bars]\nLayout=%s\n" % TOOLS_BEFORE_VIEW)
    s.start("data.bin")
    enable_every_button(s)
    check(not buttons_within_reach(s), "buttons hidden at 900 pixels")
    # Just right of each bar's last button: an overflow button, if any, offers something.
    x, y, w, h = s.rect()
    shown = find_buttons(screen.screenshot(), (x, y, w, 140))
    for bar, names in BARS.items():
        bx, by = shown[names[-1]]
        before = screen.screenshot()
        xdo("mousemove", bx + 26, by + 8)
        xdo("click", 1)
        time.sleep(1.0)
        after = screen.screenshot()
        keys("Escape", delay=0.6)
        changed = screen.differences(before, after, (x, by + 24, w, y + h - by - 24))
        if changed:
            menu = max(screen.clusters(changed, gap=30), key=lambda b: (b[2] - b[0]) * (b[3] - b[1]))
            check(text_lines(after, (menu[0] + 2, menu[1] + 2, menu[2] - menu[0] - 4, menu[3] - menu[1] - 4)),
                  "an empty menu beside the %s bar" % bar)
    resize(s, 420, 500)
    hidden = buttons_within_reach(s)
    check("about" in hidden and "ascii_view" in hidden,
          "About and ASCII View are not cut at 420 pixels: %s" % hidden)
    # About from the General bar's overflow menu.
    x, y, w, h = s.rect()
    general = [n for n in BARS["General"] if n in hidden]
    row = min(by for bx, by in find_buttons(screen.screenshot(), (x, y, w, 140)).values())
    xdo("mousemove", x + w - 7, row + 8)
    xdo("click", 1)
    time.sleep(1.0)
    keys(*(["Down"] * (general.index("about") + 1)), "Return", delay=0.3)
    raised(r"^About Dravent$", "About from the overflow menu showed nothing")
    keys("Return")


def test_status_panes_give_way_at_420(s):
    """In a 420-pixel window the status panes lie side by side, each text
    whole: "Ready", the address and "OVR"."""
    with open(s.settings_path, "a") as f:
        f.write("[Settings]\nCursorPosIndicator=1\n")
    s.file("data.bin", bytes(64))
    s.start("data.bin")
    keys("Insert")
    rect = resize(s, 420, 500)
    xdo("mousemove", rect[0] + 200, rect[1] + 5)
    time.sleep(0.8)
    counts = [g[2] for g in screen.glyph_groups(screen.screenshot(), status_strip(rect))]
    check(counts == [5, 16, 3], "status pane shapes %s, not [5, 16, 3]" % counts)


def test_every_dialog_opens(s):
    """Each dialog opens wholly on the screen and closes again; the program
    writes no toolkit warning and raises no assertion on the way."""
    width, height = screen_size()
    s.file("data.bin", bytes(range(256)))
    with open(s.settings_path, "a") as f:
        f.write("[Settings]\nBookmarkFile=1\n")  # the Options' Browse button enabled
    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=b"Hello", timeout=10)
    s.start("data.bin")
    keys("ctrl+a")
    # (how it opens, its title, how it closes)
    dialogs = [
        (("menu", "h", "a"), r"^About Dravent$", "Return"),
        (("menu", "h", "t"), r"^Tip of the Day$", "Escape"),
        (("keys", "F1"), r"^Dravent Help", "alt+F4"),
        (("menu", "t", "o"), r"^Options$", "Escape"),
        (("menu", "v", "r"), r"^Bytes per Row$", "Escape"),
        (("keys", "ctrl+f"), r"^Find/Replace$", "Escape"),
        (("keys", "ctrl+j"), r"^Jump to Address$", "Escape"),
        (("menu", "i", "b"), r"^Insert Bytes$", "Escape"),
        (("menu", "i", "s"), r"^Insert Symbol$", "Escape"),
        (("menu", "i", "f"), r"^Insert File$", "Escape"),
        (("menu", "t", "b"), r"^Bookmarks$", "Escape"),
        (("keys", "ctrl+b"), r"^Bookmark Current Address$", "Escape"),
        (("menu", "f", "i"), r"^Document Properties$", "Escape"),
        (("menu", "t", "c"), r"^Clipboard Content Wizard$", "Escape"),
        (("keys", "ctrl+a", "ctrl+y"), r"^Source Text Wizard$", "Escape"),
        (("keys", "ctrl+o"), r"^Open$", "Escape"),
        (("menu", "f", "a"), r"^Save As$", "Escape"),
        (("keys", "ctrl+p"), r"^Print$", "Escape"),
        (("menu", "f", "r"), r"^Page Setup$", "Escape"),
        (("menu", "f", "v"), r"^Print Preview", "alt+F4"),
    ]
    for how, title, close in dialogs:
        s.focus()
        if how[0] == "menu":
            s.menu(how[1], how[2])
        else:
            keys(*how[1:])
        dialog = window(title, 15)
        check(dialog, "%s did not open" % title)
        time.sleep(0.5)
        check(on_screen(geometry(dialog), width, height), "%s %s lies off the %dx%d screen"
              % (title, geometry(dialog), width, height))
        check(not s.faults(), "opening %s: %s" % (title, s.faults()[:3]))
        # The toolkit's assertion box bears the program's name (its tool tips do too).
        check(not [b for b in boxes_of(s.proc.pid) if xdo("getwindowname", b) == "dravent"],
              "an assertion box stands over %s" % title)
        activate(dialog)
        keys(close, delay=0.5)
        check(gone(title), "%s stays open" % title)
    # The folder dialog, from the Browse button on the Options' Bookmarks page.
    options, folder = open_folder_dialog(s)
    check(not s.faults(), "opening the folder dialog: %s" % s.faults()[:3])
    for dialog, title in ((folder, r"^Select folder$"), (options, r"^Options$")):
        activate(dialog)
        keys("Escape", delay=0.5)
        check(gone(title), "%s stays open" % title)


def test_frame_and_splash_on_the_screen(s):
    """Started without a place of its own, the frame lies wholly on the
    screen, title bar included, and the splash stands centred on it."""
    width, height = screen_size()
    s.launch()

    def find_splash():
        for w in xdo("search", "--onlyvisible", "--pid", s.proc.pid).split():
            rect = geometry(w)
            if rect and rect[2:] == (520, 317):
                return rect
        return None

    # The splash stays 2.5 s from when it shows, however slow the start.
    splash = wait_for(find_splash, 30, step=0.05)
    check(splash, "no splash")
    s.main = window(gui.MAIN, 30)
    check(s.main, "no main window")
    frame = geometry(s.main)
    x, y, w, h = frame
    title = 30
    check(on_screen(frame, width, height, title),
          "the frame %s does not lie on the %dx%d screen" % (frame, width, height))
    # Centred on the frame with its title bar, give or take the bar's height.
    fx, fy = x + w / 2, y - title / 2 + h / 2
    sx, sy = splash[0] + 260, splash[1] + 317 / 2
    check(abs(sx - fx) <= 4 and abs(sy - fy) <= title,
          "the splash centre %s is not the frame's %s" % ((sx, sy), (fx, fy)))


def test_message_boxes_show_their_icons(s):
    """A box of each kind shows its icon: the stop sign (red) when a folder
    cannot be opened, the exclamation (yellow) when more bytes are selected
    than source text takes, the question (blue) when a changed document
    closes."""

    def icon_colours(box):
        rect = geometry(box)
        image = screen.screenshot()
        bx, by, bw, bh = rect
        colours = set()
        for yy in range(by, by + min(bh, 90)):
            for xx in range(bx, bx + min(bw, 90)):
                r, g, b = image.pixel(xx, yy)
                if r > 150 and g < 80 and b < 80:
                    colours.add("red")
                elif r > 180 and g > 130 and b < 80:
                    colours.add("yellow")
                elif b > 150 and r < 100:
                    colours.add("blue")
        return colours

    os.makedirs(os.path.join(s.dir, "folder"))
    s.file("data.bin", bytes(5000))
    s.launch("folder")
    shown = wait_for(lambda: boxes_of(s.proc.pid), 20)
    check(shown, "no message for a folder")
    check(icon_colours(shown[0]) == {"red"}, "the stop box shows %s" % icon_colours(shown[0]))
    activate(shown[0])
    keys("Return")
    check(wait_for(lambda: s.proc.poll() is not None, 10), "the program went on")

    s.start("data.bin")
    keys("ctrl+a", "ctrl+y")
    box = wait_for(lambda: boxes_of(s.proc.pid), 10)
    check(box, "no message when too much is selected for source text")
    check(icon_colours(box[0]) == {"yellow"}, "the exclamation box shows %s" % icon_colours(box[0]))
    activate(box[0])
    keys("Return")
    check(wait_for(lambda: not boxes_of(s.proc.pid), 10), "the box stays")

    s.focus()
    keys("ctrl+Home", "Insert", "4", "1", "ctrl+w")
    box = wait_for(lambda: boxes_of(s.proc.pid), 10)
    check(box, "no question when a changed document closes")
    check(icon_colours(box[0]) == {"blue"}, "the question box shows %s" % icon_colours(box[0]))
    activate(box[0])
    keys("alt+n")
    check(window(r"^Dravent$", 10), "the document did not close")


def test_small_screen_every_control_within_reach(s):
    """On an 800 x 600 screen the frame lies wholly on it, every toolbar
    button is within reach and the status bar shows."""
    width, height = screen_size()
    s.file("data.bin", bytes(256))
    with open(s.settings_path, "a") as f:
        f.write("[Settings]\nToolbars=15\n")
    s.start("data.bin", place=False)
    s.wait_splash_gone()
    x, y, w, h = s.rect()
    check(on_screen((x, y, w, h), width, height),
          "the frame %s does not lie on the %dx%d screen" % ((x, y, w, h), width, height))
    enable_every_button(s)
    buttons_within_reach(s)
    words = screen.glyph_groups(screen.screenshot(), status_strip((x, y, w, h)))
    check(words and words[0][2] == 5, "no Ready in the status bar: %s" % words)


def main():
    return gui.run([
        ("1400x1000", [test_frame_lives_without_documents, test_big_file_shows_frame_then_progress,
                       test_toolbar_buttons_within_reach_at_420, test_status_panes_give_way_at_420,
                       test_every_dialog_opens, test_frame_and_splash_on_the_screen,
                       test_message_boxes_show_their_icons]),
        ("800x600", [test_frame_and_splash_on_the_screen, test_small_screen_every_control_within_reach,
                     test_every_dialog_opens]),
    ])


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""dravent tried as a user would: under its own Xvfb with the openbox window
manager, driven by xdotool, checked on screenshots and files.

    python3 dravent_gui.py PATH/TO/dravent [test ...]

Each test starts the program afresh in a folder of its own (its own HOME,
settings and working files). Ends with "N passed, N failed"; exit 77 (skip)
without Xvfb, xdotool, ImageMagick or openbox.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import screen  # noqa: E402
import xserver  # noqa: E402  (scripts/testlib, put on the path by screen)
from screen import keys, window, windows, geometry, wait_for, xdo  # noqa: E402

ICONS = os.path.normpath(os.path.join(HERE, "..", "..", "..", "assets", "dravent", "icons"))
BARS = {
    "General": ["new", "open", "save", "cut", "copy", "paste", "undo", "find", "print", "about",
                "whats_this"],
    "View": ["ascii_pane", "byte", "word", "double", "long", "ascii_view", "keep_cursor",
             "bytes_per_row", "tip"],
    "Tools": ["bookmarks", "add_bookmark", "properties", "truncate", "insert_bytes",
              "insert_file", "insert_symbol", "jump", "clipboard_wizard", "options"],
}
MAIN = r"^Dravent - "
PROGRAM = None


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Session:
    """One run of the program in its own folder."""

    def __init__(self, name, settings=None):
        self.dir = tempfile.mkdtemp(prefix="dravent_%s_" % name)
        self.home = os.path.join(self.dir, "home")
        os.makedirs(os.path.join(self.home, ".config", "dravent"))
        self.settings_path = os.path.join(self.home, ".config", "dravent", "settings")
        # No tip at start-up unless a test wants it; the settings it gives on top.
        text = "[Tip]\nStartUp=1\n"
        if settings:
            text += settings
        with open(self.settings_path, "w") as f:
            f.write(text)
        self.proc = None
        self.main = None

    def file(self, name, data):
        path = os.path.join(self.dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def env(self):
        # GTK's settings in memory: without a session bus the file dialogs
        # would warn about every setting they keep.
        return dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                    XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                    TEMP=self.dir, GSETTINGS_BACKEND="memory")

    def launch(self, *args, cwd=None):
        """Starts the program, its output going to the log; waits for nothing."""
        self.log = open(os.path.join(self.dir, "log.txt"), "a")
        self.proc = subprocess.Popen([PROGRAM] + list(args), cwd=cwd or self.dir, env=self.env(),
                                     stdout=self.log, stderr=subprocess.STDOUT)

    def faults(self):
        """Lines of the log that no run may show (see FAULTS)."""
        path = os.path.join(self.dir, "log.txt")
        text = open(path, errors="replace").read() if os.path.exists(path) else ""
        return [l for l in text.splitlines() if FAULTS.search(l)]

    def start(self, *args, cwd=None, title=MAIN, place=True):
        """Starts the program and waits for its main window; with place, puts
        it at the top left at 900 x 640 and waits out the splash."""
        self.launch(*args, cwd=cwd)
        self.main = window(title, 30)
        check(self.main, "no main window")
        splash = Splash(self.proc.pid)
        if not place:
            return
        # A fixed place and size: the default 900 x 640 at the top left. The
        # window is taken afresh each time: a slow start may still change it.
        for _ in range(10):
            splash.look()
            self.main = window(title, 10) or self.main
            xdo("windowsize", self.main, 900, 640)
            xdo("windowmove", self.main, 0, 0)
            time.sleep(0.5)
            place = geometry(self.main)
            if place and place[0] < 20 and place[1] < 40 and abs(place[2] - 900) < 4:
                break
        splash.wait_gone()
        self.focus()

    def wait_splash_gone(self):
        """Waits until the splash (2.5 s from when it shows) has gone."""
        Splash(self.proc.pid).wait_gone()

    def focus(self):
        self.main = window(MAIN, 10) or self.main
        xdo("windowactivate", "--sync", self.main)
        time.sleep(0.3)

    def rect(self):
        for _ in range(10):
            self.main = window(MAIN, 10) or self.main
            place = geometry(self.main)
            if place:
                return place
            time.sleep(0.5)
        raise Failure("the main window is gone")

    def menu(self, menu_key, item_key):
        """A menu command by its keys."""
        self.focus()
        keys("alt+" + menu_key, delay=0.7)
        keys(item_key, delay=0.7)

    def stop(self):
        if self.proc is None:
            return
        for _ in range(5):
            if self.proc.poll() is not None:
                break
            try:
                self.focus()
                keys("alt+f", delay=0.8)
                keys("x", delay=0.8)
                # "Save changes to ...?": no.
                for box in windows(r"^Dravent$"):
                    xdo("windowactivate", "--sync", box)
                    keys("alt+n", delay=0.5)
            except Exception:
                pass
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                keys("Escape")
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.proc = None

    def settings(self):
        with open(self.settings_path) as f:
            return f.read()

    def close(self):
        self.stop()
        shutil.rmtree(self.dir, ignore_errors=True)


SPLASH_SIZE = (520, 317)


class Splash:
    """The splash window of a running dravent (pid), found by its size. The
    program shows it with its main window, for 2.5 s or until a key or a
    mouse button is pressed."""

    def __init__(self, pid):
        self.pid = pid
        self.seen = False
        self.look()

    def shown(self):
        for w in screen.windows_of(self.pid):
            rect = geometry(w)
            if rect and rect[2:] == SPLASH_SIZE:
                return rect
        return None

    def look(self):
        self.seen = self.seen or bool(self.shown())
        return self.seen

    def wait_gone(self, timeout=30):
        """Waits until the splash has shown and gone. Once the main window is
        up the splash shows at once; one not seen within 3 s went before it
        was looked for."""
        if not self.seen:
            wait_for(self.look, 3, step=0.05)
        check(wait_for(lambda: not self.shown(), timeout, step=0.1), "the splash stays")


def run_text(*args):
    return subprocess.run(args, capture_output=True, text=True).stdout


def pictures(names):
    return [screen.Picture(os.path.join(ICONS, n + ".png")) for n in names]


def missing_pictures(image, region, names):
    return [p.name for p in pictures(names) if len(p.find(image, region)) != 1]


def band(rect, top=130, bottom=40):
    x, y, w, h = rect
    return (x + 2, y + top, w - 4, h - top - bottom)


def activate(wid, settle=0.3):
    """Raises a window and gives it the keyboard."""
    xdo("windowactivate", "--sync", wid)
    time.sleep(settle)


def raised(pattern, failure, timeout=10, settle=0.3):
    """The window whose name matches the pattern, once it shows, raised and
    given the keyboard; fails with failure when none shows."""
    wid = window(pattern, timeout)
    check(wid, failure)
    activate(wid, settle)
    return wid


def gone(pattern, timeout=10):
    """True once no visible window's name matches the pattern."""
    return wait_for(lambda: not windows(pattern), timeout)


def click_picture(name, region):
    """Clicks the middle of a picture of assets/dravent/icons (a tab's, a
    button's) shown in a region (x, y, w, h)."""
    picture = screen.Picture(os.path.join(ICONS, name + ".png"))
    found = wait_for(lambda: picture.find(screen.screenshot(), region), 10, step=0.5)
    check(found, "no %s picture shown" % name)
    xdo("mousemove", found[0][0] + picture.w // 2, found[0][1] + picture.h // 2)
    time.sleep(0.2)
    xdo("click", 1)
    time.sleep(0.5)


def open_folder_dialog(s):
    """Tools > Options, its Bookmarks tab, Browse (enabled by BookmarkFile=1
    in the settings): the Select folder dialog, raised. Returns the ids of
    the Options and the folder dialog."""
    s.menu("t", "o")
    options = raised(r"^Options$", "no Options dialog", 15, settle=0.8)
    click_picture("tab_bookmarks", geometry(options))
    click_picture("browse", geometry(options))
    return options, raised(r"^Select folder$", "Browse opened no Select folder dialog", 15, settle=0.5)


def boxes_of(pid):
    """The visible dialog windows (message boxes among them) of a process."""
    return [w for w in xdo("search", "--onlyvisible", "--pid", pid).split()
            if "_NET_WM_WINDOW_TYPE_DIALOG" in run_text("xprop", "-id", w, "_NET_WM_WINDOW_TYPE")]


def status_strip(rect):
    """The status bar: the window's last line, without the size grip."""
    x, y, w, h = rect
    return (x + 2, y + h - 26, w - 24, 24)


def gauge_and_text(image, strip):
    """The progress gauge in the status strip: its left edge and the number
    of text shapes left of it; None when no gauge shows."""
    # The gauge: a run of the bar's blue; the text: the shapes left of it.
    sx, sy, sw, sh = strip
    for j in range(sy, sy + sh):
        row = image.row(j, sx, sx + sw)
        run = 0
        for i in range(sw):
            r, b = row[i * 3], row[i * 3 + 2]
            run = run + 1 if b > 150 and b - r > 60 else 0
            if run >= 4:
                bar = sx + i - run + 1
                return bar, sum(g[2] for g in screen.glyph_groups(image, (sx, sy, bar - sx - 6, sh)))
    return None


# ---------------------------------------------------------------- tests


def test_wheel_scrolls_rows(s):
    """One notch moves the view three rows over the view and over its scroll
    bar alike (not a share of the file), and the way back restores it."""
    s.file("big.bin", bytes((i * 7 + i // 256) & 0xFF for i in range(1 << 20)))
    s.start("big.bin")
    x, y, w, h = s.rect()
    area = band((x, y, w, h))
    xdo("mousemove", x + 300, y + 350)
    xdo("click", 4)  # a notch up at the top moves nothing and keeps the DataTip away
    time.sleep(0.6)
    before = screen.screenshot()
    xdo("click", 5)
    time.sleep(0.6)
    after = screen.screenshot()
    # The shift that best maps the old picture onto the new one.
    rows = range(area[1], area[1] + area[3] - 150)
    def matches(dy):
        return sum(after.row(r, area[0], area[0] + 400) == before.row(r + dy, area[0], area[0] + 400)
                   for r in rows)
    shift = max(range(0, 120), key=matches)
    check(matches(shift) > 0.9 * len(rows), "no clean shift after one notch")
    check(30 <= shift <= 80, "one notch moved %d pixels, not three rows" % shift)
    xdo("click", 4)
    time.sleep(0.6)
    back = screen.screenshot()
    left = (area[0], area[1], 400, area[3])
    caret_free = [p for p in screen.clusters(screen.differences(before, back, left)) if p[2] - p[0] > 3]
    check(not caret_free, "a notch back does not restore the view: %s" % caret_free)
    # The same notch over the scroll bar at the right edge.
    xdo("mousemove", x + w - 10, y + 350)
    time.sleep(0.3)
    xdo("click", 5)
    time.sleep(0.6)
    bar = screen.screenshot()
    caret_free = [p for p in screen.clusters(screen.differences(after, bar, left)) if p[2] - p[0] > 3]
    check(not caret_free, "a notch over the scroll bar differs from one over the view: %s" % caret_free)


def test_toolbars_float_dock_and_fit(s):
    """At 900 pixels every button of the three bars shows; the Tools bar floats
    in a window of its own, docks back, and floats again after a restart."""
    s.file("data.bin", bytes(range(256)) * 16)
    with open(s.settings_path, "a") as f:
        f.write("[Settings]\nToolbars=15\n")
    s.start("data.bin")
    x, y, w, h = s.rect()
    xdo("mousemove", x + 300, y + 400)
    xdo("click", 1)
    time.sleep(0.3)
    keys("1", "ctrl+a")  # an edit to undo and a selection to cut: every button enabled
    xdo("mousemove", x + 450, y + 5)
    time.sleep(1.0)
    top = (x, y, w, 170)
    image = screen.screenshot()
    names = sum(BARS.values(), [])
    missing = missing_pictures(image, top, names)
    check(not missing, "buttons not shown at 900 pixels: %s" % missing)
    found = screen.Picture(os.path.join(ICONS, "bookmarks.png")).find(image, top)[0]
    grip = (found[0] - 10, found[1] + 8)  # the dotted handle left of the first button
    screen.drag([grip, (grip[0] + 20, grip[1] + 30), (400, 350), (500, 450), (520, 480)])
    floating = window(r"^Tools$", 10)
    check(floating, "the Tools bar did not float")
    fx, fy, fw, fh = wait_for(lambda: geometry(window(r"^Tools$", 2) or floating), 10) or (0, 0, 0, 0)
    image = screen.screenshot()
    missing = missing_pictures(image, (fx, fy, fw, fh), BARS["Tools"])
    check(not missing, "floating Tools bar lacks %s" % missing)
    # Back by its caption onto the row of bars it came from, in a few long
    # moves: the floating window follows each one before the next.
    screen.drag([(fx + 30, fy + 6), (fx + 20, fy - 30), (300, 300), (200, 150),
                 (x + 150, found[1] + 9), (x + 120, found[1] + 4), (x + 118, found[1] + 3)],
                settle=0.3, step=10000)
    check(wait_for(lambda: not windows(r"^Tools$"), 10), "the Tools bar did not dock again")
    # Docked once the frame has laid out its bars again.
    wait_for(lambda: not missing_pictures(screen.screenshot(), top, BARS["Tools"]), 10, step=0.3)
    missing = missing_pictures(screen.screenshot(), top, BARS["Tools"])
    check(not missing, "docked Tools bar lacks %s" % missing)
    # Floating again, it stays so over a restart.
    screen.drag([grip, (grip[0] + 20, grip[1] + 30), (400, 350), (500, 450), (520, 480)])
    check(window(r"^Tools$", 10), "the Tools bar did not float the second time")
    s.stop()
    check("Layout=" in s.settings(), "no bar layout in the settings")
    s.start("data.bin")
    check(window(r"^Tools$", 10), "the Tools bar is not floating after a restart")


def test_print_to_file(s):
    """Ctrl+P opens the print dialog; printing to a file writes the pages."""
    s.file("data.bin", bytes(range(256)) * 16)
    s.start("data.bin")
    keys("ctrl+p")
    dialog = window(r"^Print$", 15)
    check(dialog, "no print dialog")
    time.sleep(1.0)
    dx, dy, dw, dh = wait_for(lambda: geometry(window(r"^Print$", 2) or dialog), 10) or (0, 0, 0, 0)
    xdo("mousemove", dx + 60, dy + 100)  # the first printer: "Print to File"
    xdo("click", 1)
    time.sleep(0.8)
    keys("alt+p")
    outputs = [os.path.join(s.dir, "output.pdf"), os.path.join(s.home, "output.pdf"),
               os.path.join(s.home, "Documents", "output.pdf")]
    def written():
        for path in outputs:
            if os.path.exists(path) and b"%%EOF" in open(path, "rb").read():
                return path
        return None
    path = wait_for(written, 20)
    check(path, "no output.pdf written")
    pages = len(re.findall(rb"/Type\s*/Page\b(?!s)", open(path, "rb").read()))
    check(pages >= 2, "%d pages printed for 256 rows" % pages)


def test_help_book(s):
    """F1 opens the help book."""
    s.start()
    keys("F1")
    check(window(r"^Dravent Help", 15), "F1 opened no help window")


def test_new_window_tile_cascade(s):
    """New Window: an edit in one view shows in the other at once. Tile
    Vertically puts the views side by side, Tile Horizontally one above the
    other, Cascade back into one stack (the shared selection marks each view)."""
    s.file("data.bin", bytes(512))
    s.start("data.bin")
    x, y, w, h = s.rect()
    xdo("mousemove", x + 450, y + 5)
    s.menu("w", "n")
    check(window(r"^Dravent - data\.bin:2", 10), "New Window made no second view")
    s.menu("w", "v")
    time.sleep(1.0)
    before = screen.screenshot()
    keys(*(["Down"] * 10), "Insert", "4", "1")
    time.sleep(0.8)
    after = screen.screenshot()
    area = band((x, y, w, h), top=200, bottom=60)
    changed = [c for c in screen.clusters(screen.differences(before, after, area))
               if c[2] - c[0] > 3]
    left = [c for c in changed if c[2] < x + w // 2]
    right = [c for c in changed if c[0] > x + w // 2]
    check(left and right, "the edit shows in %d left and %d right places" % (len(left), len(right)))
    check(any(abs(a[1] - b[1]) <= 3 for a in left for b in right),
          "the edit is not on the same row of both views: %s %s" % (left, right))

    keys("ctrl+a", "ctrl+Home")  # all selected, the view back at the top
    def marked(image):
        # Columns and rows holding the selection colour (a saturated blue).
        x0, y0, ww, hh = band((x, y, w, h), top=140, bottom=40)
        blue = [[0] * ww for _ in range(hh)]
        for j in range(hh):
            row = image.row(y0 + j, x0, x0 + ww)
            for i in range(ww):
                r, g, b = row[i * 3], row[i * 3 + 1], row[i * 3 + 2]
                blue[j][i] = b > 150 and b - r > 60
        columns = [sum(blue[j][i] for j in range(hh)) > hh // 5 for i in range(ww)]
        rows = [sum(blue[j]) > ww // 5 for j in range(hh)]
        return screen.intervals(columns, 40), screen.intervals(rows, 10)
    time.sleep(0.8)
    columns, rows = marked(screen.screenshot())
    check(len(columns) == 2 and len(rows) == 1, "tiled vertically: %s %s" % (columns, rows))
    s.menu("w", "h")
    time.sleep(1.0)
    columns, rows = marked(screen.screenshot())
    check(len(columns) == 1 and len(rows) == 2, "tiled horizontally: %s %s" % (columns, rows))
    s.menu("w", "c")
    time.sleep(1.0)
    columns, rows = marked(screen.screenshot())
    check(len(columns) == 1 and len(rows) == 1, "cascaded: %s %s" % (columns, rows))


def test_recent_file_from_another_folder(s):
    """A file opened by a relative path is listed by its full path and opens
    from the recent-file list in another folder."""
    s.file("a/data/t.bin", b"\x01\x02\x03")
    os.makedirs(os.path.join(s.dir, "b"))
    s.start("data/t.bin", cwd=os.path.join(s.dir, "a"))
    s.stop()
    full = os.path.join(s.dir, "a", "data", "t.bin")
    check(full in s.settings(), "the recent-file list lacks the full path")
    s.start(cwd=os.path.join(s.dir, "b"))
    s.menu("f", "1")
    check(window(r"^Dravent - t\.bin", 10), "the recent file did not open from another folder")


def test_status_panes_whole(s):
    """The status panes show their whole text: the address pane and "OVR"."""
    with open(s.settings_path, "a") as f:
        f.write("[Settings]\nCursorPosIndicator=1\n")
    s.file("data.bin", bytes(64))
    s.start("data.bin")
    keys("Insert")
    x, y, w, h = s.rect()
    xdo("mousemove", x + 450, y + 5)
    time.sleep(0.8)
    image = screen.screenshot()
    # The status bar is the window's last line; its shapes grouped by words:
    # "Ready", "Addr: 0x00000000" (16 shapes), "OVR" (3 shapes).
    strip = status_strip((x, y, w, h))
    counts = [g[2] for g in screen.glyph_groups(image, strip)]
    check(counts[-2:] == [16, 3], "status pane shapes %s, not [..., 16, 3]" % counts)


def test_progress_during_long_save(s):
    """While a big file is saved, up to its last sync, the status bar shows
    the gauge with the "Writing to file" text in pane 0 (never the gauge
    beside a stale "Ready"); afterwards pane 0 reads "Ready" again."""
    path = os.path.join(s.dir, "big.bin")
    with open(path, "wb") as f:
        f.truncate(768 << 20)  # holes: quick to make, read as zeros
    s.start("big.bin")
    x, y, w, h = s.rect()
    strip = status_strip((x, y, w, h))
    keys("Insert", "4", "1")  # overwrite mode: one byte changed, nothing moved
    xdo("mousemove", x + 450, y + 5)
    check(wait_for(lambda: window(r"^Dravent - big\.bin \*$", 0.1), 5), "the edit did not mark the document")

    # Keys pressed while the save runs wait for it; the display goes on.
    keys("ctrl+s", "Down", "Down", delay=0)
    seen = []
    end = time.time() + 60
    while time.time() < end and windows(r"^Dravent - big\.bin \*$"):
        found = gauge_and_text(screen.screenshot(), strip)
        if found:
            seen.append(found[1])
    check(wait_for(lambda: window(r"^Dravent - big\.bin$", 0.1), 60), "the save did not end")
    check(seen, "no progress gauge seen while saving")
    # "Writing to file /.../big.bin" has far more shapes than "Ready" (5).
    check(min(seen) > 20, "the gauge without its text (shapes beside it: %s)" % seen)
    with open(path, "rb") as f:
        check(f.read(1) == b"\x41", "the file was not saved")
    image = screen.screenshot()
    check(gauge_and_text(image, strip) is None, "the gauge stayed after the save")
    words = screen.glyph_groups(image, (strip[0], strip[1], 120, strip[3]))
    check(words and words[0][2] == 5, "pane 0 does not read Ready again: %s" % words)


def test_missing_file_or_folder_ends(s):
    """A missing file or a folder on the command line: the message, then the
    program ends (no empty document)."""
    env = dict(os.environ, HOME=s.home, XDG_CONFIG_HOME=os.path.join(s.home, ".config"), TEMP=s.dir)
    os.makedirs(os.path.join(s.dir, "folder"))
    for name in ("nothing-here.bin", "folder"):
        proc = subprocess.Popen([PROGRAM, name], cwd=s.dir, env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            shown = wait_for(lambda: boxes_of(proc.pid), 20)
            check(shown, "no message for %s" % name)
            box = shown[-1]
            check(not windows(MAIN), "a document window opened for %s" % name)
            xdo("windowactivate", "--sync", box)
            keys("Return")
            check(wait_for(lambda: proc.poll() is not None, 10), "the program went on after %s" % name)
            check(proc.returncode != 0, "ended with status 0 after %s" % name)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()


def test_title_and_tip_at_start(s):
    """The title names the document as soon as the window shows; started
    without a file, the Tip of the Day shows above the main window."""
    s.file("data.bin", bytes(16))
    env = dict(os.environ, HOME=s.home, XDG_CONFIG_HOME=os.path.join(s.home, ".config"), TEMP=s.dir)
    proc = subprocess.Popen([PROGRAM, "data.bin"], cwd=s.dir, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        shown = wait_for(lambda: [w for w in xdo("search", "--onlyvisible", "--pid", proc.pid).split()
                                  if xdo("getwindowname", w).startswith("Dravent")], 30)
        check(shown, "no window")
        check(wait_for(lambda: window(r"^Dravent - data\.bin$", 0.1), 3),
              "the title does not name the document")
    finally:
        proc.kill()
        proc.wait()
    with open(s.settings_path, "w") as f:
        f.write("[Tip]\nStartUp=0\n")
    proc = subprocess.Popen([PROGRAM], cwd=s.dir, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        tip = window(r"^Tip of the Day$", 20)
        check(tip, "no Tip of the Day")
        main = window(r"^Dravent - ", 5)
        check(main, "no main window")
        Splash(proc.pid).wait_gone()
        stacking = run_text("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
        order = [int(v, 16) for v in re.findall(r"0x[0-9a-f]+", stacking)]
        check(int(tip) in order and int(main) in order and order.index(int(tip)) > order.index(int(main)),
              "the tip is not above the main window")
    finally:
        proc.kill()
        proc.wait()


TESTS = [test_wheel_scrolls_rows, test_toolbars_float_dock_and_fit, test_print_to_file,
         test_help_book, test_new_window_tile_cascade, test_recent_file_from_another_folder,
         test_status_panes_whole, test_progress_during_long_save, test_missing_file_or_folder_ends,
         test_title_and_tip_at_start]


# What the program must never write: sanitizer reports, toolkit warnings and
# assertions (a wx assertion also shows a box that waits for an answer).
FAULTS = re.compile(r"runtime error:|AddressSanitizer|Gtk-CRITICAL|Gtk-WARNING|Gdk-CRITICAL|"
                    r"GLib-CRITICAL|GLib-GObject-CRITICAL|GLib-GObject-WARNING|\*\*\* BUG \*\*\*|"
                    r"pixman|\): assert ")


def listing(groups):
    """The tests of the groups, one "SIZE NAME" line each (--list)."""
    for size, tests in groups:
        for t in tests:
            print(size, t.__name__)
    return 0


def run(groups):
    """Runs the tests named on the command line (every test when none is named):
    each group under its own Xvfb with a screen of its size, "WxH", and the
    openbox window manager. groups: [(screen size, [test functions])].

        SCRIPT --list                      the tests, "SIZE NAME" a line
        SCRIPT PROGRAM [--screen=WxH] [test ...]

    --screen keeps to the group of that size. Returns the exit status."""
    global PROGRAM
    if sys.argv[1:2] == ["--list"]:
        return listing(groups)
    PROGRAM = os.path.abspath(sys.argv[1])
    wanted = [a for a in sys.argv[2:] if not a.startswith("--screen=")]
    screens = [a.split("=", 1)[1] for a in sys.argv[2:] if a.startswith("--screen=")]
    for tool in ("Xvfb", "xprop", "xdotool", "xwininfo", "import", "openbox"):
        if not shutil.which(tool):
            print("skipped: %s missing" % tool)
            return 77
    inner = os.environ.get("DRAVENT_GUI_INNER")
    if inner is None:
        status = 0
        for size, tests in groups:
            if screens and size not in screens:
                continue
            if wanted and not any(t.__name__ in wanted for t in tests):
                continue
            # A server of the group's own: groups and scripts run side by side.
            with xserver.Xvfb(size) as display:
                env = dict(os.environ, DRAVENT_GUI_INNER=size, DISPLAY=display)
                env.pop("XAUTHORITY", None)
                code = subprocess.call([sys.executable, os.path.abspath(sys.argv[0])] + sys.argv[1:],
                                       env=env)
            status = status or code
        return status
    tests = [t for size, group in groups if size == inner for t in group]
    wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    passed = failed = 0
    try:
        check(xserver.wait_wm(), "openbox did not start")
        for test in tests:
            if wanted and test.__name__ not in wanted:
                continue
            s = Session(test.__name__)
            started = time.time()
            try:
                test(s)
                s.stop()
                faults = s.faults()
                check(not faults, "the program reported: %s" % faults[:3])
                passed += 1
                print("ok   %s (%.1f s)" % (test.__name__, time.time() - started), flush=True)
            except Exception as e:
                failed += 1
                shot = os.path.join(tempfile.gettempdir(), "%s-%s.ppm" % (test.__name__, inner))
                try:
                    screen.save(screen.screenshot(), shot)
                except Exception:
                    shot = "none"
                detail = str(e) if isinstance(e, Failure) else traceback.format_exc()
                print("FAIL %s: %s (screenshot %s)" % (test.__name__, detail, shot), flush=True)
                log = os.path.join(s.dir, "log.txt")
                if os.path.exists(log):
                    print(open(log, errors="replace").read()[-2000:])
            finally:
                s.close()
    finally:
        wm.terminate()
        wm.wait()
    print("%s: %d passed, %d failed" % (inner, passed, failed))
    return 1 if failed else 0


def main():
    return run([("1280x1024", TESTS)])


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""dravent's menus as a user meets them, under openbox on a 1280 x 1024 and an
800 x 600 screen, read from screenshots: the pictures beside the commands,
the checked unit command framed, the check-mark pictures, disabled commands
without colour, the key column, the context menu, the short menu bar with no
document, a dark theme; and the document type registered once at start.

    python3 dravent_menu_gui.py PATH/TO/dravent [test ...]

Runs with dravent_gui.py's sessions and runner; every test fails on a toolkit
warning in the program's output. No toolbar is shown (Toolbars=8), so every
picture found on the screen is a menu's.
"""

import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import dravent_gui as gui  # noqa: E402
import screen  # noqa: E402
from dravent_gui import ICONS, boxes_of, check  # noqa: E402
from screen import keys, window, wait_for, xdo  # noqa: E402

UNITS = ["byte", "word", "double", "long", "ascii_view", "ascii_pane", "keep_cursor"]
MENU_CLEAR = (192, 192, 192)  # the menus' transparent colour


class MenuPicture(screen.Picture):
    """A picture as a menu paints it: its pixels of the transparent colour
    are left out as well."""

    def __init__(self, path):
        super().__init__(path)
        w, h, px = screen.read_png(path)
        drawn = [[p[3] == 255 and p[:3] != MENU_CLEAR for p in row] for row in px]
        self.opaque = [(x, y, px[y][x][:3]) for y in range(h) for x in range(w) if drawn[y][x]]
        best = (0, 0, 0)
        for y in range(h):
            x = 0
            while x < w:
                start = x
                while x < w and drawn[y][x]:
                    x += 1
                if x - start > best[2]:
                    best = (start, y, x - start)
                x = max(x, start + 1)
        self.key_x, self.key_y, length = best
        self.key = bytes(v for p in px[self.key_y][self.key_x:self.key_x + length] for v in p[:3])


def picture(name):
    return MenuPicture(os.path.join(ICONS, name + ".png"))


def everywhere(image):
    return (0, 0, image.w, image.h)


def find(names, timeout=10):
    """Waits until each picture shows once on the screen; returns the screenshot
    and {name: (x, y)}; fails naming those that do not show."""
    wanted = [picture(n) for n in names]
    state = {}

    def shown():
        image = screen.screenshot()
        places = {p.name: p.find(image, everywhere(image)) for p in wanted}
        state["image"], state["places"] = image, places
        return all(len(v) == 1 for v in places.values())

    wait_for(shown, timeout, step=0.3)
    missing = [n for n, v in state["places"].items() if len(v) != 1]
    check(not missing, "pictures not shown once: %s" % missing)
    return state["image"], {n: v[0] for n, v in state["places"].items()}


def start(s, *args, settings=""):
    with open(s.settings_path, "a") as f:
        f.write("[Settings]\nToolbars=8\n" + settings)
    s.start(*args)


def closed_menus(levels=1, timeout=5):
    """Escape once for each open menu, then waits until no menu's picture shows
    (none is on the screen otherwise)."""
    keys(*["Escape"] * levels)
    names = [picture(n) for n in ("new", "open", "paste", "byte", "jump", "menu_check", "menu_check_selected")]
    check(wait_for(lambda: not any(p.find(screen.screenshot(), (0, 0, 4000, 4000)) for p in names), timeout),
          "a menu stays open")


def bg_beside(image, place):
    """The item's own colour, between its picture and its text."""
    return image.pixel(place[0] + 19, place[1] + 8)


def framed(image, place):
    """The picture at place stands in a frame one pixel round it whose top row
    is one colour other than the item's."""
    x, y = place
    top = [image.pixel(x - 1 + i, y - 1) for i in range(17)]
    return len(set(top)) == 1 and top[0] != bg_beside(image, place)


def grey(p, spread=8):
    return max(p) - min(p) <= spread


def frame_rect():
    """The main window's inside, with or without a document."""
    frame = window(r"^Dravent( - |$)", 10)
    check(frame, "no main window")
    return screen.geometry(frame)


def menubar_titles():
    """The titles on the menu bar as (x0, x1, shapes)."""
    x, y, w, h = frame_rect()
    return screen.glyph_groups(screen.screenshot(), (x + 2, y + 2, min(w - 4, 700), 20))


def menu_windows(pid):
    """The open menus of a process, as (x, y, w, h) of their windows."""
    rects = []
    for wid in xdo("search", "--onlyvisible", "--pid", pid).split():
        kind = gui.run_text("xprop", "-id", wid, "_NET_WM_WINDOW_TYPE")
        if "MENU" in kind:
            rect = screen.geometry(wid)
            if rect:
                rects.append(rect)
    return rects


def key_column(s, image, places, names):
    """For the items of those pictures: where each key text ends on the right
    and how far that is from the right edge of their menu."""
    px, py = places[names[0]]
    menus = [r for r in menu_windows(s.proc.pid) if r[0] <= px < r[0] + r[2] and r[1] <= py < r[1] + r[3]]
    check(menus, "no menu window holds the pictures")
    edge = menus[0][0] + menus[0][2]
    ends = []
    for name in names:
        x, y = places[name]
        right = screen.glyph_groups(image, (x + 20, y, edge - x - 20, 16))[-1][1]
        ends.append((right, edge - right - 1))
    return ends


# ---------------------------------------------------------------- tests


def test_view_units_show_pictures_and_the_checked_one_framed(s):
    """Alt+V: every unit command with its picture; Byte and ASCII Pane (the
    default view) framed on a light ground, the others not; the key column
    right-aligned 16 pixels from the menu's edge. Alt+V W (the mnemonic)
    switches to Word, and the View menu opened with the mouse frames Word."""
    s.file("data.bin", bytes(range(256)) * 4)
    start(s, "data.bin")
    keys("alt+v")
    image, places = find(UNITS)
    on = {n for n in UNITS if framed(image, places[n])}
    check(on == {"byte", "ascii_pane"}, "framed: %s" % sorted(on))
    # Keys F8 ... F12: their right ends in one column, 16 pixels in.
    ends = key_column(s, image, places, ["byte", "word", "double", "long", "ascii_view"])
    check(max(e[0] for e in ends) - min(e[0] for e in ends) <= 1, "keys not in one column: %s" % ends)
    check(all(13 <= e[1] <= 18 for e in ends), "keys not 16 pixels from the edge: %s" % ends)
    keys("w")
    closed_menus()
    # The View title on the bar, by the mouse.
    view = menubar_titles()[2]
    xdo("mousemove", (view[0] + view[1]) // 2, frame_rect()[1] + 12)
    xdo("click", 1)
    image, places = find(UNITS)
    on = {n for n in UNITS if framed(image, places[n])}
    check(on == {"word", "ascii_pane"}, "after Alt+V W framed: %s" % sorted(on))
    closed_menus()


def test_checked_commands_without_picture_show_check_marks(s):
    """The bar toggles carry no picture: checked, they show the check-mark
    picture, its selected form while the keyboard is on it."""
    s.file("data.bin", bytes(64))
    start(s, "data.bin")
    keys("alt+v")  # General Toolbar (hidden) is selected; Status Bar (shown) is checked
    image, places = find(["menu_check", "byte"])
    check(not picture("menu_check_selected").find(image, everywhere(image)),
          "a selected check mark on an item that is not checked")
    keys("Down", "Down", "Down")  # onto Status Bar
    image, places = find(["menu_check_selected"])
    check(not picture("menu_check").find(image, everywhere(image)), "the selected Status Bar keeps its plain mark")
    closed_menus()


def test_disabled_pictures_have_no_colour(s):
    """With nothing selected, Edit shows Cut and Copy without colour (their
    pictures embossed grey, their text grey); selected bytes bring them back."""
    s.file("data.bin", bytes(range(64)))
    start(s, "data.bin")
    keys("alt+e")
    image, places = find(["paste", "find", "jump"])
    check(not picture("cut").find(image, everywhere(image)), "Cut's picture in colour with nothing selected")
    check(not picture("copy").find(image, everywhere(image)), "Copy's picture in colour with nothing selected")
    row = places["jump"][1] - places["find"][1]
    px, py = places["paste"]
    ground = bg_beside(image, places["paste"])
    for name, top in (("cut", py - 2 * row), ("copy", py - row)):
        shape = [image.pixel(px + i, top + j) for i in range(18) for j in range(17)]
        drawn = [p for p in shape if p != ground]
        check(len(drawn) > 20, "no embossed %s picture" % name)
        check(all(grey(p) for p in drawn), "%s's picture has colour: %s" % (name, [p for p in drawn if not grey(p)][:3]))
        text = [image.pixel(px + 24 + i, top + j) for i in range(40) for j in range(16)]
        inked = [p for p in text if p != ground]
        check(inked and min(sum(p) for p in inked) > 3 * 90, "%s's text is not grey" % name)
    closed_menus()
    keys("ctrl+a")
    keys("alt+e")
    find(["cut", "copy", "paste"])
    closed_menus()


def test_context_menu_shows_pictures(s):
    """The right button over the hexadecimal pane: Paste, Jump to and Add
    Bookmark with their pictures; its View sub-menu (V) with the unit pictures
    and Byte framed."""
    s.file("data.bin", bytes(range(256)))
    start(s, "data.bin")
    x, y, w, h = s.rect()
    xdo("mousemove", x + 200, y + 160)
    xdo("click", 3)
    find(["paste", "jump", "add_bookmark"])
    keys("v")
    image, places = find(["paste", "jump", "byte", "word", "double", "long", "ascii_view", "ascii_pane"])
    check(framed(image, places["byte"]) and not framed(image, places["word"]), "Byte is not the framed one")
    closed_menus(levels=2)


def test_short_menu_bar_without_document(s):
    """File > Close of the last document leaves the short bar (File, View,
    Tools, Help) whose File menu offers New and Open but no Save; Ctrl+N brings
    the full bar back."""
    s.file("data.bin", bytes(64))
    start(s, "data.bin")
    check(wait_for(lambda: len(menubar_titles()) == 7, 10), "a document open, but %s" % menubar_titles())
    keys("alt+f")
    find(["save"])
    keys("c")
    check(window(r"^Dravent$", 10), "File > Close did not close the document")
    check(wait_for(lambda: len(menubar_titles()) == 4, 10), "no document, but %s" % menubar_titles())
    xdo("windowactivate", "--sync", window(r"^Dravent$", 5))
    keys("alt+f")
    image, _ = find(["new", "open"])
    check(not picture("save").find(image, everywhere(image)), "Save offered with no document")
    closed_menus()
    keys("alt+t")
    find(["options"])
    keys("o")
    check(window(r"^Options$", 10), "Tools > Options does not work with no document")
    keys("Escape")
    check(gui.gone(r"^Options$"), "the Options dialog stays")
    xdo("windowactivate", "--sync", window(r"^Dravent$", 5))
    keys("ctrl+n")
    check(window(r"^Dravent - Hex", 10), "Ctrl+N made no document")
    check(wait_for(lambda: len(menubar_titles()) == 7, 10), "a new document, but %s" % menubar_titles())


def test_dark_theme_reads(s):
    """Under a dark theme the menu's ground is dark, its text light, the
    checked unit framed, and a disabled command's text embossed."""
    s.file("data.bin", bytes(64))
    own = s.env
    s.env = lambda: dict(own(), GTK_THEME="Adwaita:dark")
    start(s, "data.bin")
    keys("alt+v")
    image, places = find(UNITS)
    ground = bg_beside(image, places["word"])
    check(sum(ground) < 3 * 90, "the menu is not dark: %s" % (ground,))
    x, y = places["word"]
    text = [image.pixel(x + 24 + i, y + j) for i in range(40) for j in range(16)]
    check(max(sum(p) for p in text) > 3 * 180, "no light text on the dark menu")
    check(framed(image, places["byte"]) and not framed(image, places["word"]), "Byte is not the framed one")
    x, y = places["byte"]
    check(sum(image.pixel(x, y)) > sum(ground) + 3 * 40, "the checked picture's ground is not lighter")
    closed_menus()
    keys("alt+e")
    image, places = find(["paste", "find", "jump"])
    row = places["jump"][1] - places["find"][1]
    px, py = places["paste"]
    cut = [image.pixel(px + 24 + i, py - 2 * row + j) for i in range(40) for j in range(16)]
    inks = {p for p in cut if p != bg_beside(image, places["paste"])}
    check(any(sum(p) < sum(ground) for p in inks) and any(sum(p) > 3 * 100 for p in inks),
          "Cut's text is not embossed (grey over a darker offset)")
    closed_menus()


# ---------------------------------------------------------------- the document type


SYSTEM_DATA = os.environ.get("XDG_DATA_DIRS") or "/usr/local/share:/usr/share"


def data_places(s, shared_globs=None):
    """The session's own data folder, and a shared one before the system's
    (the toolkit needs those); shared_globs goes into its globs2. Returns the
    desktop entry's and the type's paths."""
    home = os.path.join(s.dir, "data")
    shared = os.path.join(s.dir, "shared")
    os.makedirs(os.path.join(shared, "mime"), exist_ok=True)
    if shared_globs:
        with open(os.path.join(shared, "mime", "globs2"), "w") as f:
            f.write(shared_globs)
    own = s.env
    s.env = lambda: dict(own(), XDG_DATA_HOME=home, XDG_DATA_DIRS=shared + ":" + SYSTEM_DATA)
    return (os.path.join(home, "applications", "dravent.desktop"),
            os.path.join(home, "mime", "packages", "dravent-document.xml"))


def bin_held_by_system():
    """Whether a type of the system's database holds *.bin already."""
    for folder in SYSTEM_DATA.split(":"):
        path = os.path.join(folder, "mime", "globs2")
        if os.path.exists(path):
            for line in open(path, errors="replace"):
                fields = line.strip().split(":")
                if len(fields) >= 3 and fields[2].lower() == "*.bin" and fields[1] != "application/x-dravent-document":
                    return True
    return False


def test_document_type_registered_once(s):
    """The first start writes the desktop entry and the type with *.bin; the
    second start leaves both (and the desktop's type cache) as they were."""
    s.file("data.bin", bytes(16))
    entry, package = data_places(s)
    start(s, "data.bin")
    check(wait_for(lambda: os.path.exists(entry) and os.path.exists(package), 10), "nothing registered")
    check(gui.PROGRAM in open(entry).read(), "the desktop entry does not start this program")
    check(('pattern="*.bin"' in open(package).read()) != bin_held_by_system(),
          "the type takes *.bin only where no type of the system holds it")
    watched = [entry, package]
    cache = os.path.join(os.path.dirname(os.path.dirname(package)), "globs2")
    if shutil.which("update-mime-database"):
        check(wait_for(lambda: os.path.exists(cache), 10), "the desktop's type cache is not refreshed")
        watched.append(cache)
    before = {p: (os.stat(p).st_ino, os.stat(p).st_mtime_ns) for p in watched}
    s.stop()
    s.start("data.bin")
    after = {p: (os.stat(p).st_ino, os.stat(p).st_mtime_ns) for p in watched}
    check(before == after, "the second start touched %s" % [p for p in watched if before[p] != after[p]])


def test_bin_left_to_the_type_that_holds_it(s):
    """Where another type holds *.bin, dravent registers its own type without
    the glob, and the Options button says who holds it."""
    s.file("data.bin", bytes(16))
    entry, package = data_places(s, "50:application/x-rom-image:*.bin\n")
    start(s, "data.bin")
    check(wait_for(lambda: os.path.exists(package), 10), "no type registered")
    check("*.bin" not in open(package).read(), "*.bin taken from application/x-rom-image")
    keys("alt+t")
    find(["options"])
    keys("o")
    dialog = window(r"^Options$", 10)
    check(dialog, "no Options dialog")
    xdo("windowactivate", "--sync", dialog)
    keys("alt+b")
    box = window(r"^Information$", 15)
    check(box, "the Options button reports nothing")
    xdo("windowactivate", "--sync", box)
    keys("Return")
    check(gui.gone(r"^Information$"), "the report stays")
    xdo("windowactivate", "--sync", dialog)
    keys("Escape")
    check(gui.gone(r"^Options$"), "the Options dialog stays")


def test_failed_registration_does_not_stop_the_start(s):
    """Files standing where the registration's folders would go: the program
    starts as always, shows no box, and tells on standard error what failed."""
    s.file("data.bin", bytes(16))
    home = os.path.join(s.dir, "data")
    for name in ("applications", "mime"):
        s.file(os.path.join("data", name), b"a file where a folder would go")
    own = s.env
    s.env = lambda: dict(own(), XDG_DATA_HOME=home)
    start(s, "data.bin")
    check(not boxes_of(s.proc.pid), "a box at start")
    log = open(os.path.join(s.dir, "log.txt"), errors="replace").read()
    check("document type is not registered" in log, "the failure is told nowhere")


def main():
    registration = [test_document_type_registered_once, test_bin_left_to_the_type_that_holds_it,
                    test_failed_registration_does_not_stop_the_start]
    return gui.run([
        ("1280x1024", [test_view_units_show_pictures_and_the_checked_one_framed,
                       test_checked_commands_without_picture_show_check_marks,
                       test_disabled_pictures_have_no_colour, test_context_menu_shows_pictures,
                       test_short_menu_bar_without_document, test_dark_theme_reads] + registration),
        ("800x600", [test_view_units_show_pictures_and_the_checked_one_framed,
                     test_context_menu_shows_pictures, test_short_menu_bar_without_document]),
    ])


if __name__ == "__main__":
    sys.exit(main())

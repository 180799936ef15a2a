#!/usr/bin/env python3
"""Every mnemonic of every dravent dialog reaches the control its label
names, with no toolkit warning on the way; no dialog asks for minimise or
maximise buttons.

    MNEMONIC_WALKER=PATH/TO/libmnemonic_walker.so python3 dravent_mnemonics_gui.py PATH/TO/dravent

The walker (scripts/testlib/mnemonic_walker.c) is loaded into dravent as a
GTK module: in each dialog it presses Alt and the underlined letter of every
label that stands alone and reports where the focus went. This script opens
each dialog and each of its pages, waits until the walker has tried the
labels listed here, and closes it. Runs under its own Xvfb with openbox, at
1280 x 1024 and at 800 x 600, with dravent_gui.py's sessions.
"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import dravent_gui as gui  # noqa: E402
from dravent_gui import MAIN, check  # noqa: E402
from screen import window, windows, wait_for, xdo  # noqa: E402

NEXT = ["ctrl+Page_Down"]  # the next tab

# (keys that open it, its title, its states: keys that bring each state and the
# labels it shows as GTK writes them; keys that close it)
DIALOGS = [
    (["alt+i", "b"], r"^Insert Bytes$",
     [([], ["Addr_ess", "_Value", "Number of _Bytes"]),
      (["alt+m"], ["_Insert", "Overwrite _with..."]),
      (["alt+w"], ["_COPY", "_AND", "_OR", "_XOR", "_NOT", "NAN_D"])]),
    (["ctrl+f"], r"^Find/Replace$",
     [([], ["Values to Fi_nd", "Replace _With", "_Up", "_Down", "_Start from top", "_Optimize"])]),
    # A bookmark, for the Jump dialog's list.
    (["ctrl+b"], r"^Bookmark Current Address$", [([], ["_Bookmark Name", "_Fixed"])],
     ["alt+b", "m", "Return"]),
    (["ctrl+j"], r"^Jump to Address$", [([], ["_Address", "_Bookmarks"])]),
    (["alt+t", "b"], r"^Bookmarks$",
     [([], ["Available _Bookmarks", "_Name", "A_ddress", "_Fixed", "_Use Bookmark Files"])]),
    (["ctrl+a", "ctrl+y"], r"^Source Text Wizard$",
     [([], ["_Decimal format", "_Hexadecimal format", "Data _separator", "_Number of bytes in each row",
            "_Align Data"]),
      (["alt+h"], ["Hexadecimal _prefix", "Hexadecimal p_ostfix"])]),
    (["alt+t", "c"], r"^Clipboard Content Wizard$",
     [([], ["_Available data types"]), (NEXT, ["_Do not display this Wizard again"])]),
    (["alt+t", "o"], r"^Options$",
     [([], ["Enable paste _text", "_Show Clipboard Wizard", "_Recent File List"]),
      (NEXT, ["_Notify when the history has cleared", "Undo _Buffer Size"]),
      (NEXT, ["_Use Bookmark Files"]),
      (NEXT, ["_Cursor Position Indicator"])]),
    (["alt+i", "s"], r"^Insert Symbol$", [([], []), (NEXT, [])]),
    (["alt+f", "i"], r"^Document Properties$", [([], []), (NEXT, [])]),
    (["alt+v", "r"], r"^Bytes per Row$", [([], ["_Fixed Bytes per Row", "_Dynamic Number of Bytes "])]),
    (["alt+h", "t"], r"^Tip of the Day$", [([], ["_Show Tips on StartUp"])]),
    (["alt+h", "a"], r"^About Dravent$", [([], [])]),
    (["alt+i", "f"], r"^Insert File$", [([], [])]),
    (["ctrl+o"], r"^Open$", [([], ["_Read only"])]),
    (["alt+f", "a"], r"^Save As$", [([], ["_Name:"])]),
    (["alt+f", "r"], r"^Page Setup$", [([], ["_Format for:", "_Paper size:", "_Orientation:"])]),
    (["ctrl+p"], r"^Print$", [([], ["_All Pages", "Pag_es:", "Copie_s:", "_Reverse"])]),
    ("folder", r"^Select folder$", [([], ["_Folders:", "_Drives:"])]),
]

REPORT = None


def report_lines():
    if not os.path.exists(REPORT):
        return []
    with open(REPORT, errors="replace") as f:
        return f.read().splitlines()


def walker_idle():
    """Asks the walker, and waits until it answers that it has nothing left
    to walk."""
    with open(REPORT + ".ask", "w"):
        pass
    check(wait_for(lambda: not os.path.exists(REPORT + ".ask"), 120), "the walker does not answer")


def walked(title, since):
    """The mnemonic texts of the dialog that the walker tried after line
    `since`, and its failures."""
    texts, failures = set(), []
    for line in report_lines()[since:]:
        kind, _, rest = line.partition(" ")
        parts = rest.split("|")
        if kind in ("OK", "FAIL") and len(parts) >= 3 and parts[0] == title:
            texts.add(parts[1])
            if kind == "FAIL":
                failures.append(line)
    return texts, failures


def asks_for_window_buttons(wid):
    """What the window asks its window manager for beyond Close: "minimise"
    or "maximise" when its Motif hints allow them (GTK's own dialogs set no
    hints: none)."""
    out = subprocess.run(["xprop", "-id", wid, "_MOTIF_WM_HINTS"], capture_output=True, text=True).stdout
    if "=" not in out:
        return []
    flags, functions, decorations = [int(v, 16) for v in out.split("=")[1].split(",")[:3]]
    asked = []
    if (flags & 1 and functions & 0x9) or (flags & 2 and decorations & 0x21):
        asked.append("minimise")
    if (flags & 1 and functions & 0x11) or (flags & 2 and decorations & 0x41):
        asked.append("maximise")
    return asked


def open_dialog(s, how, title):
    """Presses the keys in the main window until the dialog shows."""
    if how == "folder":
        return gui.open_folder_dialog(s)[1]
    for _ in range(3):
        main = window(MAIN, 10)
        check(main, "the main window is gone")
        xdo("windowactivate", "--sync", main)
        for key in how:
            xdo("key", "--delay", "120", key)
        dialog = window(title, 8)
        if dialog:
            return dialog
        xdo("key", "Escape")
    check(False, "%s did not open" % title)


def walk_every_dialog(s):
    s.file("data.bin", bytes(range(256)))
    with open(s.settings_path, "a") as f:
        f.write("[Settings]\nBookmarkFile=1\n")
    s.start("data.bin", place=False)
    xdo("key", "shift")  # the splash goes on the first key
    # Text on the clipboard: the Clipboard Content Wizard lists its formats.
    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=b"Hello", timeout=10)
    failures = []
    for how, pattern, pages, *closing in DIALOGS:
        since = len(report_lines())
        dialog = open_dialog(s, how, pattern)
        title = xdo("getwindowname", dialog)
        buttons = asks_for_window_buttons(dialog)
        check(not buttons, "%s asks for %s buttons" % (title, " and ".join(buttons)))
        for number, (steps, labels) in enumerate(pages):
            if steps:
                xdo("windowactivate", "--sync", dialog)
                xdo("key", "--delay", "120", *steps)
            walker_idle()
            texts = walked(title, since)[0]
            check(set(labels) <= texts, "%s state %d: the mnemonics %s were not all tried: %s"
                  % (title, number + 1, labels, sorted(texts)))
        failures += walked(title, since)[1]
        for _ in range(3):
            if not windows(pattern):
                break
            xdo("windowactivate", "--sync", dialog)
            xdo("key", "--delay", "120", *(closing[0] if closing else ["Escape"]))
            wait_for(lambda: not windows(pattern), 5)
        check(not windows(pattern), "%s stays open" % title)
        if how == "folder":  # the Options under it
            options = window(r"^Options$", 5)
            xdo("windowactivate", "--sync", options)
            xdo("key", "Escape")
            check(wait_for(lambda: not windows(r"^Options$"), 10), "the Options stay open")
    check(not failures, "mnemonics that miss their control:\n  " + "\n  ".join(failures))


def test_every_mnemonic_reaches_its_control(s):
    """Each dialog of dravent, each of its pages: every label's mnemonic
    moves the focus to the control the label names."""
    walk_every_dialog(s)


def main():
    global REPORT
    walker = os.environ.get("MNEMONIC_WALKER", "")
    if not os.path.exists(walker) and sys.argv[1:2] != ["--list"]:
        print("skipped: no mnemonic walker (MNEMONIC_WALKER)")
        return 77
    if os.environ.get("DRAVENT_GUI_INNER"):
        REPORT = os.path.join(os.environ.get("TMPDIR", "/tmp"), "dravent_mnemonics_%d.txt" % os.getpid())
        os.environ["GTK_MODULES"] = os.path.abspath(walker)
        os.environ["MNEMONIC_REPORT"] = REPORT
    try:
        return gui.run([("1280x1024", [test_every_mnemonic_reaches_its_control]),
                        ("800x600", [test_every_mnemonic_reaches_its_control])])
    finally:
        if REPORT and os.path.exists(REPORT):
            os.remove(REPORT)


if __name__ == "__main__":
    sys.exit(main())

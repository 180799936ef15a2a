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
from dravent_gui import MAIN, check  # noqa: E402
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


TESTS = [test_changed_file_question_defaults_to_cancel, test_paste_of_older_and_empty_text_forms,
         test_wizard_lists_an_empty_format]


def main():
    if not gui.shutil.which("xclip"):
        print("skipped: xclip missing")
        return 77
    return gui.run([("1280x1024", TESTS)])


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""dravent's saving as a user meets it, on the helpers of dravent_gui.py: one
document for a file named twice (and two for two files that only look alike),
a save over a file that another program changed, which asks first and offers
Save As, and Save As onto a file that another window has open, which asks and
closes that window.

    python3 dravent_save_gui.py PATH/TO/dravent [test ...]
"""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import dravent_gui as gui  # noqa: E402
from dravent_gui import activate, check, gone, raised  # noqa: E402
from screen import keys, window, windows, wait_for, xdo  # noqa: E402


def close_main_window(s):
    """Closes the main window as the window manager does (Alt+F4), dropping
    unsaved changes; the program ends."""
    box = window(r"^Dravent", 5)
    activate(box, settle=0)
    xdo("keydown", "alt")
    xdo("key", "F4")
    xdo("keyup", "alt")
    # Each changed document asks whether to save it; the program ends after the last.
    def question():
        return s.proc.poll() is not None or [w for w in windows(r"^Dravent$") if w != box]
    while True:
        shown = wait_for(question, 10)
        check(shown, "closing the main window did not end the program")
        if shown is True:
            break
        activate(shown[0], settle=0)
        keys("alt+n")
        check(wait_for(lambda: shown[0] not in windows(r"^Dravent$"), 5), "No did not close the question")
    s.proc = None


def test_file_named_twice_is_one_document(s):
    """dravent twice.bin twice.bin shows one document: closing its page
    (changes dropped) leaves no document behind."""
    s.file("twice.bin", bytes(64))
    s.start("twice.bin", "twice.bin")
    keys("Insert", "4", "1")  # overwrite mode: one byte changed
    check(wait_for(lambda: window(r"^Dravent - twice\.bin \*$", 0.1), 5), "the edit did not mark the document")
    s.menu("f", "c")
    raised(r"^Dravent$", "closing the changed document asked nothing", settle=0)
    keys("alt+n", delay=0.8)
    check(wait_for(lambda: window(r"^Dravent$", 0.1) and not windows(r"^Dravent - "), 5),
          "another document on the same file is still open")
    with open(os.path.join(s.dir, "twice.bin"), "rb") as f:
        check(f.read() == bytes(64), "the file changed")
    # (With no document left the window takes no more input here; it is ended.)
    s.proc.kill()
    s.proc.wait()
    s.proc = None


def test_save_over_a_changed_file_asks_first(s):
    """Another program rewrites the file: Save asks; No offers Save As, whose
    cancel leaves the file as the other program wrote it; Yes saves over it."""
    path = s.file("data.bin", bytes(64))
    s.start("data.bin")
    keys("Insert", "4", "1")
    check(wait_for(lambda: window(r"^Dravent - data\.bin \*$", 0.1), 5), "the edit did not mark the document")
    theirs = b"\x07" * 80
    with open(path + ".new", "wb") as f:
        f.write(theirs)
    os.rename(path + ".new", path)

    s.focus()
    keys("ctrl+s")
    raised(r"^Caution$", "the save over a changed file asked nothing", settle=0)
    keys("alt+n", delay=0.8)
    raised(r"^Save As$", "No did not offer Save As", settle=0)
    keys("Escape", delay=0.8)
    check(gone(r"^Save As$", 5), "Save As stayed open")
    with open(path, "rb") as f:
        check(f.read() == theirs, "the changed file was overwritten without a yes")
    check(window(r"^Dravent - data\.bin \*$", 2), "the document lost its changes")

    s.focus()
    keys("ctrl+s")
    raised(r"^Caution$", "the second save asked nothing", settle=0)
    keys("alt+y", delay=0.8)
    check(wait_for(lambda: window(r"^Dravent - data\.bin$", 0.1), 10), "Yes did not save")
    with open(path, "rb") as f:
        check(f.read() == b"\x41" + bytes(63), "the document was not saved over the file")
    # Saved by this document, the file is no longer a stranger: no question.
    keys("4", "2")
    check(wait_for(lambda: window(r"^Dravent - data\.bin \*$", 0.1), 5), "the second edit did not mark the document")
    keys("ctrl+s")
    # A question would come before the file is replaced, so before the title
    # shows the document saved.
    check(wait_for(lambda: window(r"^Dravent - data\.bin$", 0.1) or windows(r"^Caution$"), 10),
          "the next save did not end")
    check(not windows(r"^Caution$"), "the next save asked again")
    with open(path, "rb") as f:
        check(f.read(2) == b"\x41\x42", "the next save did not write")
    close_main_window(s)


def test_dot_dot_after_a_link_is_another_file(s):
    """dravent x/f.bin x/lnk/../f.bin, lnk leading to another folder: the two
    names are two files, and both open; the second is the active one."""
    x = s.file("x/f.bin", b"\x11" * 16)
    y = s.file("y/f.bin", b"\x22" * 16)
    os.makedirs(os.path.join(s.dir, "y", "deep"))
    os.symlink(os.path.join(s.dir, "y", "deep"), os.path.join(s.dir, "x", "lnk"))
    s.start("x/f.bin", "x/lnk/../f.bin")
    keys("Insert", "4", "1")
    check(wait_for(lambda: window(r"^Dravent - f\.bin \*$", 0.1), 5), "the edit did not mark the document")
    keys("ctrl+s")
    check(wait_for(lambda: window(r"^Dravent - f\.bin$", 0.1), 10), "the save did not end")
    with open(y, "rb") as f:
        check(f.read() == b"\x41" + b"\x22" * 15, "the second name did not open its own file")
    with open(x, "rb") as f:
        check(f.read() == b"\x11" * 16, "the first file changed")
    keys("ctrl+w")
    check(wait_for(lambda: window(r"^Dravent - f\.bin$", 0.1), 5), "the first file has no document of its own")


def save_as_over(path):
    """Types the name of a file that exists into the Save As dialog that
    shows, and answers Replace to the toolkit's own question (a box without
    a title)."""
    raised(r"^Save As$", "Save As did not open", settle=0.5)
    keys("ctrl+a")
    xdo("type", "--delay", "20", path)
    keys("Return")
    check(wait_for(lambda: xdo("getactivewindow", "getwindowname") == "", 10),
          "the toolkit did not ask about replacing the file")
    keys("alt+r")


def test_save_as_onto_a_file_open_in_another_window(s):
    """Save As of one document onto the file of another: dravent asks; No
    offers Save As again and keeps both; Yes saves and closes the other
    window, whose file now holds this document."""
    first = s.file("first.bin", b"\x01" * 32)
    s.file("second.bin", b"\x02" * 32)
    s.start("first.bin", "second.bin")
    check(window(r"^Dravent - second\.bin$", 10), "the second document is not the active one")
    keys("Insert", "4", "1")
    check(wait_for(lambda: window(r"^Dravent - second\.bin \*$", 0.1), 5), "the edit did not mark the document")
    for answer in ("alt+n", "alt+y"):
        s.menu("f", "a")
        save_as_over(first)
        caution = window(r"^Caution$", 10)
        check(caution, "Save As onto an open file asked nothing")
        activate(caution)
        keys(answer, delay=0.5)
        if answer == "alt+n":
            raised(r"^Save As$", "No did not offer Save As again", settle=0.3)
            keys("Escape")
            check(gone(r"^Save As$", 5), "Save As stayed open")
            with open(first, "rb") as f:
                check(f.read() == b"\x01" * 32, "No wrote the file")
            continue
        check(wait_for(lambda: window(r"^Dravent - first\.bin$", 0.1), 10), "Yes did not save under the new name")
    with open(first, "rb") as f:
        check(f.read() == b"\x41" + b"\x02" * 31, "the file does not hold the saved document")
    # One window is left, on first.bin: Ctrl+W leaves none.
    s.focus()
    keys("ctrl+w")
    check(wait_for(lambda: window(r"^Dravent$", 0.1), 5), "the other window on first.bin is still open")


TESTS = [test_file_named_twice_is_one_document, test_save_over_a_changed_file_asks_first,
         test_dot_dot_after_a_link_is_another_file, test_save_as_onto_a_file_open_in_another_window]


def main():
    return gui.run([("1280x1024", TESTS)])


if __name__ == "__main__":
    sys.exit(main())

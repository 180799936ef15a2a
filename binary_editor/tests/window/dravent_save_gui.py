#!/usr/bin/env python3
"""dravent's saving as a user meets it, on the helpers of dravent_gui.py: one
document for a file named twice, and a save over a file that another program
changed, which asks first and offers Save As.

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
    time.sleep(0.8)
    for question in windows(r"^Dravent$"):
        if question != box:
            activate(question, settle=0)
            keys("alt+n", delay=0.5)
    check(wait_for(lambda: s.proc.poll() is not None, 10), "closing the main window did not end the program")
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
    check(wait_for(lambda: window(r"^Dravent - data\.bin$", 0.1), 10), "the next save did not end")
    time.sleep(0.5)
    check(not windows(r"^Caution$"), "the next save asked again")
    with open(path, "rb") as f:
        check(f.read(2) == b"\x41\x42", "the next save did not write")
    close_main_window(s)


TESTS = [test_file_named_twice_is_one_document, test_save_over_a_changed_file_asks_first]


def main():
    return gui.run([("1280x1024", TESTS)])


if __name__ == "__main__":
    sys.exit(main())

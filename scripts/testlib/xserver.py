"""X servers for the Python window tests: an Xvfb of the test's own, on a
display number the server picks itself (so tests started side by side never
race for one), and a wait for a window manager to take the screen.

    with xserver.Xvfb("800x600") as display:
        subprocess.call(..., env=dict(os.environ, DISPLAY=display))
"""

import os
import select
import shutil
import subprocess
import time


class Xvfb:
    """An Xvfb with one screen of the given size ("WIDTHxHEIGHT"); entering
    starts it and gives its DISPLAY once it takes clients, leaving ends it."""

    def __init__(self, size="1280x1024", depth=24):
        self.size, self.depth = size, depth
        self.proc = None
        self.display = None

    def start(self, timeout=60):
        read, write = os.pipe()
        try:
            self.proc = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write), "-screen", "0", "%sx%d" % (self.size, self.depth),
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)
            os.close(write)
            write = -1
            number, end = b"", time.time() + timeout
            # The server writes its display number once it takes clients.
            while not number.endswith(b"\n"):
                left = end - time.time()
                if left <= 0 or not select.select([read], [], [], left)[0]:
                    break
                chunk = os.read(read, 16)
                if not chunk:
                    break
                number += chunk
        finally:
            os.close(read)
            if write >= 0:
                os.close(write)
        if not number.strip().isdigit():
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.strip().decode()
        return self.display

    def stop(self):
        if self.proc is not None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
            self.proc = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


def available():
    return shutil.which("Xvfb") is not None


def wait_wm(timeout=30.0, env=None):
    """True once a window manager has taken the screen of $DISPLAY (it sets
    _NET_SUPPORTING_WM_CHECK on the root window)."""
    end = time.time() + timeout
    while time.time() < end:
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
                             text=True, env=env).stdout
        if "window id" in out:
            return True
        time.sleep(0.05)
    return False

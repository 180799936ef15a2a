"""Screen helpers for dravent's window tests: screenshots as plain pixel
arrays, xdotool with retries, and the picture searches the tests use.
Standard library only; needs xdotool and ImageMagick's import."""

import os
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts", "testlib"))
import ppm  # noqa: E402
import xshot  # noqa: E402


def run(*args, check=False, timeout=20):
    r = subprocess.run(args, capture_output=True, text=True, timeout=timeout)
    if check and r.returncode != 0:
        raise RuntimeError("%s failed: %s" % (" ".join(args), r.stderr.strip()))
    return r.stdout.strip()


def xdo(*args):
    return run("xdotool", *[str(a) for a in args])


def wait_for(what, timeout=20.0, step=0.2):
    """Calls what() until it gives something true; returns it (None on time-out)."""
    end = time.time() + timeout
    while True:
        value = what()
        if value:
            return value
        if time.time() > end:
            return None
        time.sleep(step)


def windows(pattern):
    """Visible windows whose name matches the pattern (case sensitive), taken afresh."""
    import re
    ids = xshot.visible_windows()
    if ids is not None:
        # Read through Xlib: the windows xdotool finds (its regular
        # expressions ignore case), in its order.
        return [str(wid) for wid in ids
                if any(re.search(pattern, n, re.IGNORECASE) for n in xshot.window_wm_names(wid))
                and re.search(pattern, xshot.window_name(wid) or "")]
    found = []
    for wid in xdo("search", "--onlyvisible", "--name", pattern).split():
        name = xdo("getwindowname", wid)
        import re
        if re.search(pattern, name):
            found.append(wid)
    return found


def window(pattern, timeout=20.0):
    ids = wait_for(lambda: windows(pattern), timeout)
    return ids[0] if ids else None


def windows_of(pid):
    """Visible windows of a process (as `xdotool search --onlyvisible --pid`)."""
    ids = xshot.visible_windows()
    if ids is None:
        return xdo("search", "--onlyvisible", "--pid", pid).split()
    return [str(wid) for wid in ids if xshot.window_pid(wid) == int(pid)]


def geometry(wid):
    """Position on the screen and size of a window's inside; None when the
    window is gone."""
    if xshot.connected():
        return xshot.geometry(wid)
    out = run("xwininfo", "-id", str(wid))
    values = {}
    for line in out.splitlines():
        if ":" in line:
            key, value = line.split(":", 1)
            values[key.strip()] = value.strip()
    try:
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))
    except (KeyError, ValueError):
        return None


def keys(*names, delay=0.15):
    for name in names:
        xdo("key", name)
        time.sleep(delay)


def drag(points, settle=0.25, step=8):
    """Presses the left button at the first point, moves through the rest
    in small steps as a hand does, releases at the last."""
    x, y = points[0]
    xdo("mousemove", x, y)
    time.sleep(settle)
    xdo("mousedown", 1)
    for nx, ny in points[1:]:
        count = max(abs(nx - x), abs(ny - y)) // step + 1
        for i in range(1, count + 1):
            xdo("mousemove", x + (nx - x) * i // count, y + (ny - y) * i // count)
            time.sleep(0.01)
        x, y = nx, ny
        time.sleep(settle)
    xdo("mouseup", 1)


class Image:
    def __init__(self, width, height, data):
        self.w, self.h, self.data = width, height, data

    def pixel(self, x, y):
        i = (y * self.w + x) * 3
        return self.data[i], self.data[i + 1], self.data[i + 2]

    def row(self, y, x0=0, x1=None):
        x1 = self.w if x1 is None else x1
        return self.data[(y * self.w + x0) * 3:(y * self.w + x1) * 3]


def screenshot():
    # Through Xlib when the screen allows (a tenth of the time), else import.
    grabbed = xshot.grab()
    if grabbed:
        return Image(*grabbed)
    raw = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], capture_output=True,
                         timeout=30).stdout
    return Image(*ppm.parse(raw))


def save(image, path):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (image.w, image.h) + image.data)


def read_png(path):
    """RGBA pixels of a PNG as make_icons.py writes it (8-bit RGBA, no filters)."""
    data = open(path, "rb").read()
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4 + 1
    return width, height, [[tuple(raw[y * stride + 1 + x * 4:y * stride + 5 + x * 4])
                            for x in range(width)] for y in range(height)]


class Picture:
    """A toolbar picture: its opaque pixels, searched for exactly on screen."""

    def __init__(self, path):
        self.name = os.path.splitext(os.path.basename(path))[0]
        self.w, self.h, px = read_png(path)
        self.opaque = [(x, y, p[:3]) for y, row in enumerate(px) for x, p in enumerate(row)
                       if p[3] == 255]
        # The longest run of opaque pixels on one row is the search key.
        best = (0, 0, 0)
        for y, row in enumerate(px):
            x = 0
            while x < self.w:
                if row[x][3] == 255:
                    start = x
                    while x < self.w and row[x][3] == 255:
                        x += 1
                    if x - start > best[2]:
                        best = (start, y, x - start)
                else:
                    x += 1
        self.key_x, self.key_y, length = best
        self.key = bytes(v for p in px[self.key_y][self.key_x:self.key_x + length] for v in p[:3])

    def find(self, image, region):
        """Top-left corners in the region (x, y, w, h) where the picture shows."""
        rx, ry, rw, rh = region
        found = []
        for y in range(max(ry, 0), min(ry + rh, image.h)):
            row = image.row(y, max(rx, 0), min(rx + rw, image.w))
            start = 0
            while True:
                i = row.find(self.key, start)
                if i < 0:
                    break
                start = i + 1
                if i % 3:
                    continue
                x0 = max(rx, 0) + i // 3 - self.key_x
                y0 = y - self.key_y
                if x0 < 0 or y0 < 0 or x0 + self.w > image.w or y0 + self.h > image.h:
                    continue
                if all(image.pixel(x0 + x, y0 + y) == p for x, y, p in self.opaque):
                    found.append((x0, y0))
        return found


def differences(a, b, region):
    """Pixels that differ between two screenshots in a region, as (x, y)."""
    rx, ry, rw, rh = region
    out = []
    for y in range(ry, ry + rh):
        ra, rb = a.row(y, rx, rx + rw), b.row(y, rx, rx + rw)
        if ra == rb:
            continue
        for x in range(rw):
            if ra[x * 3:x * 3 + 3] != rb[x * 3:x * 3 + 3]:
                out.append((rx + x, y))
    return out


def clusters(points, gap=12):
    """Groups of points closer than gap (bounding boxes x0, y0, x1, y1)."""
    boxes = []
    for x, y in sorted(points):
        for b in boxes:
            if b[0] - gap <= x <= b[2] + gap and b[1] - gap <= y <= b[3] + gap:
                b[0], b[1], b[2], b[3] = min(b[0], x), min(b[1], y), max(b[2], x), max(b[3], y)
                break
        else:
            boxes.append([x, y, x, y])
    # Boxes that grew into each other become one.
    merged = True
    while merged:
        merged = False
        for i in range(len(boxes)):
            for j in range(i + 1, len(boxes)):
                a, b = boxes[i], boxes[j]
                if a[0] - gap <= b[2] and b[0] - gap <= a[2] and a[1] - gap <= b[3] and b[1] - gap <= a[3]:
                    boxes[i] = [min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3])]
                    del boxes[j]
                    merged = True
                    break
            if merged:
                break
    return [tuple(b) for b in boxes]


def intervals(flags, gap):
    """Runs of true values in a list, runs closer than gap joined: [(start, end)]."""
    runs = []
    for i, flag in enumerate(flags):
        if not flag:
            continue
        if runs and i - runs[-1][1] <= gap:
            runs[-1][1] = i
        else:
            runs.append([i, i])
    return [tuple(r) for r in runs]


def glyph_groups(image, region, dark=150, gap=14):
    """Dark connected shapes (8-connected) of a text strip, grouped into words
    of shapes closer than gap pixels: [(x0, x1, number of shapes)]."""
    rx, ry, rw, rh = region
    is_dark = [[sum(image.pixel(x, y)) < dark * 3 for x in range(rx, rx + rw)]
               for y in range(ry, ry + rh)]
    seen = [[False] * rw for _ in range(rh)]
    shapes = []
    for y in range(rh):
        for x in range(rw):
            if not is_dark[y][x] or seen[y][x]:
                continue
            stack, x0, x1 = [(x, y)], x, x
            seen[y][x] = True
            while stack:
                cx, cy = stack.pop()
                x0, x1 = min(x0, cx), max(x1, cx)
                for dy in (-1, 0, 1):
                    for dx in (-1, 0, 1):
                        nx, ny = cx + dx, cy + dy
                        if 0 <= nx < rw and 0 <= ny < rh and is_dark[ny][nx] and not seen[ny][nx]:
                            seen[ny][nx] = True
                            stack.append((nx, ny))
            shapes.append((x0 + rx, x1 + rx))
    shapes.sort()
    groups = []
    for x0, x1 in shapes:
        if groups and x0 - groups[-1][1] <= gap:
            groups[-1][1] = max(groups[-1][1], x1)
            groups[-1][2] += 1
        else:
            groups.append([x0, x1, 1])
    return [tuple(g) for g in groups]

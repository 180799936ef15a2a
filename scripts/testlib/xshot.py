"""Screenshots of the root window of $DISPLAY taken through Xlib (ctypes),
as (width, height, RGB bytes) like ppm.parse gives for ImageMagick's
`import -window root -depth 8 ppm:-`, without starting a program for each.
Serves 24- and 32-bit TrueColor screens (Xvfb's); grab() gives None where
it cannot, and the caller falls back to import."""

import ctypes
import ctypes.util
import os


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                ("blue_mask", ctypes.c_ulong)]


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("class", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


_ZPIXMAP = 2
_ALL_PLANES = ctypes.c_ulong(-1).value
_x = None
_display = None
_display_name = None


def _lib():
    global _x
    if _x is None:
        name = ctypes.util.find_library("X11")
        if not name:
            return None
        x = ctypes.CDLL(name)
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                           ctypes.POINTER(_XWindowAttributes)]
        x.XGetImage.restype = ctypes.POINTER(_XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        _x = x
    return _x


def _connection():
    """The connection to $DISPLAY, opened once per display name."""
    global _display, _display_name
    name = os.environ.get("DISPLAY")
    if _display is None or name != _display_name:
        x = _lib()
        if x is None or not name:
            return None, None
        _display = x.XOpenDisplay(name.encode())
        _display_name = name
    return _lib(), _display


def grab():
    """(width, height, RGB bytes) of the whole screen, or None."""
    x, display = _connection()
    if not display:
        return None
    root = x.XDefaultRootWindow(display)
    attributes = _XWindowAttributes()
    if not x.XGetWindowAttributes(display, root, ctypes.byref(attributes)):
        return None
    w, h = attributes.width, attributes.height
    pointer = x.XGetImage(display, root, 0, 0, w, h, _ALL_PLANES, _ZPIXMAP)
    if not pointer:
        return None
    image = pointer.contents
    try:
        if (image.bits_per_pixel != 32 or image.byte_order != 0 or image.red_mask != 0xFF0000 or
                image.green_mask != 0xFF00 or image.blue_mask != 0xFF):
            return None
        stride = image.bytes_per_line
        raw = ctypes.string_at(image.data, stride * h)
        if stride != w * 4:
            raw = b"".join(raw[y * stride:y * stride + w * 4] for y in range(h))
        rgb = bytearray(w * h * 3)
        rgb[0::3] = raw[2::4]
        rgb[1::3] = raw[1::4]
        rgb[2::3] = raw[0::4]
        return w, h, bytes(rgb)
    finally:
        # XDestroyImage is a macro for the image's destroy function: free
        # the pixels, then the structure.
        x.XFree(ctypes.c_void_p(image.data))
        x.XFree(ctypes.cast(pointer, ctypes.c_void_p))


def _pixels():
    grabbed = grab()
    if grabbed:
        return grabbed[2]
    import subprocess
    return subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], capture_output=True,
                          timeout=30).stdout


def screen_hash():
    import hashlib
    return hashlib.md5(_pixels()).hexdigest()


def settle(before=None, timeout=10.0, still=0.3, step=0.1):
    """Waits until the screen differs from the hash `before` (when given) and
    then holds still for `still` seconds; False on time-out."""
    import hashlib
    import time
    end = time.time() + timeout
    last, since = None, None
    while time.time() < end:
        now = hashlib.md5(_pixels()).hexdigest()
        if before is not None and now == before:
            time.sleep(step)
            continue
        before = None
        if now != last:
            last, since = now, time.time()
        elif time.time() - since >= still:
            return True
        time.sleep(step)
    return False


if __name__ == "__main__":
    # xshot.py hash: the screen's hash. xshot.py settle [BEFORE]: waits as
    # settle() does; exit status 1 on time-out.
    import sys
    if sys.argv[1:2] == ["hash"]:
        print(screen_hash())
    elif sys.argv[1:2] == ["settle"]:
        sys.exit(0 if settle(sys.argv[2] if len(sys.argv) > 2 else None) else 1)
    else:
        sys.exit("usage: xshot.py hash | settle [BEFORE]")

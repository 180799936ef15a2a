"""The X display of $DISPLAY read through Xlib (ctypes), without starting a
program for each look:
- grab(): a screenshot of the root window as (width, height, RGB bytes), as
  ppm.parse gives for ImageMagick's `import -window root -depth 8 ppm:-`
  (24- and 32-bit TrueColor screens, Xvfb's);
- visible_windows(), window_name(), window_pid(), geometry(): what
  `xdotool search --onlyvisible`, `xdotool getwindowname` and `xwininfo`
  tell, in xdotool's order.
Each gives None where it cannot (no Xlib, another kind of screen), and the
caller falls back to the program."""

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


class _XTextProperty(ctypes.Structure):
    _fields_ = [("value", ctypes.c_void_p), ("encoding", ctypes.c_ulong), ("format", ctypes.c_int),
                ("nitems", ctypes.c_ulong)]


_ZPIXMAP = 2
_IS_VIEWABLE = 2
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_errors = _ERROR_HANDLER(lambda display, event: 0)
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
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
            ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        x.XTranslateCoordinates.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
            ctypes.POINTER(ctypes.c_ulong)]
        x.XGetWMName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_XTextProperty)]
        x.Xutf8TextPropertyToTextList.argtypes = [
            ctypes.c_void_p, ctypes.POINTER(_XTextProperty),
            ctypes.POINTER(ctypes.POINTER(ctypes.c_char_p)), ctypes.POINTER(ctypes.c_int)]
        x.XFreeStringList.argtypes = [ctypes.POINTER(ctypes.c_char_p)]
        # A window that goes while it is looked at is an error to ignore,
        # not the end of the process (Xlib's own handler exits).
        x.XSetErrorHandler.restype = ctypes.c_void_p
        x.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
        x.XSetErrorHandler(_ignore_errors)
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


def connected():
    """True when Xlib reaches $DISPLAY (the functions here can serve)."""
    return _connection()[1] is not None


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


def _attributes(x, display, wid):
    attributes = _XWindowAttributes()
    if not x.XGetWindowAttributes(display, wid, ctypes.byref(attributes)):
        return None
    return attributes


def _property(x, display, wid, name):
    """The bytes and type of a window's property, None when it has none."""
    atom = x.XInternAtom(display, name, 0)
    kind, form, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
    data = ctypes.c_void_p()
    if x.XGetWindowProperty(display, wid, atom, 0, 1 << 16, 0, 0, ctypes.byref(kind),
                            ctypes.byref(form), ctypes.byref(count), ctypes.byref(after),
                            ctypes.byref(data)) != 0:
        return None
    try:
        if not data.value or not kind.value:
            return None
        size = {8: 1, 16: ctypes.sizeof(ctypes.c_short), 32: ctypes.sizeof(ctypes.c_long)}[form.value]
        return ctypes.string_at(data.value, count.value * size), form.value
    finally:
        if data.value:
            x.XFree(data)


def visible_windows():
    """Ids of the viewable windows, in the order `xdotool search` gives them:
    the root, then each window's children before their own children."""
    x, display = _connection()
    if not display:
        return None
    found = []

    def viewable(wid):
        attributes = _attributes(x, display, wid)
        return attributes is not None and attributes.map_state == _IS_VIEWABLE

    def walk(wid):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not x.XQueryTree(display, wid, ctypes.byref(root), ctypes.byref(parent),
                            ctypes.byref(children), ctypes.byref(count)):
            return
        ids = [children[i] for i in range(count.value)]
        if children:
            x.XFree(children)
        found.extend(i for i in ids if viewable(i))
        for i in ids:
            walk(i)

    root = x.XDefaultRootWindow(display)
    if viewable(root):
        found.append(root)
    walk(root)
    return found


def window_name(wid):
    """The window's title as `xdotool getwindowname` prints it (_NET_WM_NAME,
    else WM_NAME), "" when it has none, None without Xlib."""
    x, display = _connection()
    if not display:
        return None
    for name in (b"_NET_WM_NAME", b"WM_NAME"):
        value = _property(x, display, int(wid), name)
        if value and value[0]:
            return value[0].decode("utf-8", "replace")
    return ""


def window_wm_names(wid):
    """The texts of the window's WM_NAME, as `xdotool search --name` matches
    them ([""] when it has none), None without Xlib."""
    x, display = _connection()
    if not display:
        return None
    text = _XTextProperty()
    if not x.XGetWMName(display, int(wid), ctypes.byref(text)) or not text.nitems:
        if text.value:
            x.XFree(ctypes.c_void_p(text.value))
        return [""]
    names = []
    strings, count = ctypes.POINTER(ctypes.c_char_p)(), ctypes.c_int()
    if x.Xutf8TextPropertyToTextList(display, ctypes.byref(text), ctypes.byref(strings),
                                     ctypes.byref(count)) >= 0 and strings:
        names = [strings[i].decode("utf-8", "replace") for i in range(count.value)]
        x.XFreeStringList(strings)
    x.XFree(ctypes.c_void_p(text.value))
    return names


def window_pid(wid):
    """The process id the window names (_NET_WM_PID), or None."""
    x, display = _connection()
    if not display:
        return None
    value = _property(x, display, int(wid), b"_NET_WM_PID")
    if not value or value[1] != 32 or len(value[0]) < ctypes.sizeof(ctypes.c_long):
        return None
    return ctypes.c_long.from_buffer_copy(value[0][:ctypes.sizeof(ctypes.c_long)]).value


def geometry(wid):
    """(x, y, width, height) as xwininfo gives them: the outer top left
    corner on the screen and the inside's size; None when the window is
    gone or there is no Xlib."""
    x, display = _connection()
    if not display:
        return None
    attributes = _attributes(x, display, int(wid))
    if attributes is None:
        return None
    ax, ay, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
    border = attributes.border_width
    if not x.XTranslateCoordinates(display, int(wid), attributes.root, -border, -border,
                                   ctypes.byref(ax), ctypes.byref(ay), ctypes.byref(child)):
        return None
    return ax.value, ay.value, attributes.width, attributes.height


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

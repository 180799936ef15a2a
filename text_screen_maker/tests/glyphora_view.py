"""What glyphora's window shows, read from a screenshot of its client area
(`import -window`), for the window tests on small screens:

  glyphora_view.py focus SHOT
      The cell with the focus (GTK's blue focus ring) is wholly in view below
      the menu bar; prints its centre "x y".
  glyphora_view.py cell SHOT GLYPHS CELLS
      The cell with the focus (GTK's blue focus ring) is wholly in view below
      the menu bar, and its row shows GLYPHS characters in the 15 cells to
      its left, the last of them CELLS cells before it; GLYPHS "here" asks
      instead for a character in the focused cell itself.
  glyphora_view.py help SHOT
      The help text box lies wholly in the window, with a button (Close)
      below it, wholly in view too, and the window has no scroll bars;
      prints the button's centre "x y".

Exits 0 when the window shows that, 1 (saying what it saw) when not."""
import sys

from ppm import read

ENTRY_EDGE = (205, 199, 194)  # a text box's border
BUTTON_EDGE = (191, 184, 177)  # a button's lower edge
SLIDER = (126, 129, 130)      # a scroll bar's slider
PLAIN = {(241, 240, 238), (160, 160, 160), (255, 255, 255)}  # form, frame lines
MENU_BAR = 20
CELL_STEP = 25


def load(path):
    w, h, data = read(path)
    return w, h, lambda x, y: tuple(data[(y * w + x) * 3:(y * w + x) * 3 + 3])


def dark(c):
    return max(c) < 100


def focus_ring(path):
    """(x0, y0, x1, y1) of the one cell-sized focus ring, or None. The ring's
    rounded corners blend its blue into what lies round it, so bluish pixels
    count too."""
    w, h, data = read(path)
    reds, blues = data[0::3], data[2::3]
    blue = {(i % w, i // w) for i, (r, b) in enumerate(zip(reds, blues))
            if i >= MENU_BAR * w and b >= 150 and b - r >= 40}
    rings = []
    while blue:
        stack = [blue.pop()]
        box = [stack[0][0], stack[0][1], stack[0][0], stack[0][1]]
        while stack:
            a, b = stack.pop()
            box = [min(box[0], a), min(box[1], b), max(box[2], a), max(box[3], b)]
            for n in ((a + 1, b), (a - 1, b), (a, b + 1), (a, b - 1)):
                if n in blue:
                    blue.remove(n)
                    stack.append(n)
        if 20 <= box[2] - box[0] + 1 <= 30 and 20 <= box[3] - box[1] + 1 <= 32:
            rings.append(tuple(box))
    return rings[0] if len(rings) == 1 else None


def whole_ring(path):
    """The focus ring, or a text saying why there is none wholly in view."""
    ring = focus_ring(path)
    if ring is None:
        return "no focused cell wholly in view"
    # A ring cut by the window's edge or a scroll bar would be smaller.
    if ring[2] - ring[0] + 1 < 22 or ring[3] - ring[1] + 1 < 24:
        return "the focused cell is cut: %s" % (ring,)
    return ring


def focus(path):
    ring = whole_ring(path)
    if isinstance(ring, str):
        return ring, None
    return None, "%d %d" % ((ring[0] + ring[2]) // 2, (ring[1] + ring[3]) // 2)


def cell(path, glyphs, cells):
    w, h, px = load(path)
    ring = whole_ring(path)
    if isinstance(ring, str):
        return ring
    x0, y0, x1, y1 = ring
    band = range(y0 + 4, y1 - 3)
    if glyphs == "here":
        inside = any(dark(px(x, y)) for x in range(x0 + 3, x1 - 2) for y in band)
        return None if inside else "the focused cell at %s is empty" % (ring,)
    columns = [x for x in range(max(0, x0 - 15 * CELL_STEP + 3), x0) if any(dark(px(x, y)) for y in band)]
    runs = []
    for x in columns:
        if runs and x - runs[-1][1] <= 2:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    found = len(runs)
    last = round(((x0 + x1) / 2 - (runs[-1][0] + runs[-1][1]) / 2) / CELL_STEP) if runs else 0
    if found != int(glyphs) or (runs and last != int(cells)):
        return "the focused cell at %s has %d characters to its left, the last %d cells before it" % (
            ring, found, last)
    return None


def help_box(path):
    w, h, px = load(path)
    # Its left edge, on a row that runs between two lines of text.
    left = None
    for y in range((MENU_BAR + h) // 2, h - 1, 3):
        left = next((x for x in range(w - 1) if px(x, y) == ENTRY_EDGE and px(x + 1, y) == (255, 255, 255)), None)
        if left is not None:
            break
    if left is None:
        return "no help text box", None
    top = bottom = y
    while top > MENU_BAR and px(left, top - 1) == ENTRY_EDGE:
        top -= 1
    while bottom < h - 1 and px(left, bottom + 1) == ENTRY_EDGE:
        bottom += 1
    right = left
    while right < w - 1 and px(right + 1, top) == ENTRY_EDGE:
        right += 1
    if right - left < 300 or bottom - top < 200:
        return "no help text box", None
    if bottom >= h - 1 or right >= w - 1 or px(right, y) != ENTRY_EDGE:
        return "the help text box runs out of the window (%d, %d)-(%d, %d)" % (left, top, right, bottom), None
    strips = [(x, y) for x in range(w) for y in range(h - 10, h)] + \
             [(x, y) for x in range(w - 10, w) for y in range(MENU_BAR, h)]
    if any(px(x, y) == SLIDER for x, y in strips):
        return "the window has a scroll bar", None
    button = [(x, y) for y in range(bottom + 1, h) for x in range(left, w) if px(x, y) not in PLAIN]
    if not button:
        return "no button below the help text box", None
    bx0, by0 = min(x for x, _ in button), min(y for _, y in button)
    bx1, by1 = max(x for x, _ in button), max(y for _, y in button)
    if not (50 <= bx1 - bx0 + 1 <= 130 and 20 <= by1 - by0 + 1 <= 40) or \
            bx1 >= w - 1 or by1 >= h - 1 or BUTTON_EDGE not in {px(x, by1) for x in range(bx0, bx1 + 1)}:
        return "no whole button below the help text box: (%d, %d)-(%d, %d)" % (bx0, by0, bx1, by1), None
    return None, "%d %d" % ((bx0 + bx1) // 2, (by0 + by1) // 2)


def main():
    what, shot = sys.argv[1], sys.argv[2]
    if what == "cell":
        problem = cell(shot, sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else "0")
    else:
        problem, centre = focus(shot) if what == "focus" else help_box(shot)
        if centre:
            print(centre)
    if problem:
        print(problem, file=sys.stderr)
        sys.exit(1)


main()

"""Binary PPM (P6) pictures as ImageMagick's import writes them: width,
height and the RGB bytes, three to a pixel, row after row."""


def parse(raw):
    """(width, height, pixels) of a P6 picture held in bytes."""
    # Header: magic, width, height, maximum, each followed by white space.
    fields, pos = [], 0
    while len(fields) < 4:
        while raw[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not raw[pos:pos + 1].isspace():
            pos += 1
        fields.append(raw[start:pos])
    return int(fields[1]), int(fields[2]), raw[pos + 1:]


def read(path):
    with open(path, "rb") as f:
        return parse(f.read())

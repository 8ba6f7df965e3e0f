#!/usr/bin/env python3
"""Writes the toolkit tests' bitmaps and cursor into tests/ui/data/.

Every bitmap has a pixel pattern that the tests recompute (tests/ui/patterns.h
holds the same formulas). Most are 24-bit; the palette pair is 8-bit, once plain
and once run-length encoded by the art script's own encoder. Run it again after
changing a pattern or that encoder and commit the output."""
import importlib.util
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "data")
WHITE = (255, 255, 255)


def art_script():
    path = os.path.join(HERE, "..", "..", "scripts", "make-art.py")
    art_loader = importlib.util.spec_from_file_location("make_art", path)
    module = importlib.util.module_from_spec(art_loader)
    art_loader.loader.exec_module(module)
    return module


def pattern(x, y):
    return (2 * x + 1, 2 * y + 1, 60)


def trans(x, y):
    return WHITE if (x + y) % 3 == 0 else (10 + 20 * x, 10 + 20 * y, 200)


def opaque(x, y):
    return (5 + 40 * x, 5 + 50 * y, 100)


def strip(x, y):
    k, u = divmod(x, 13)
    if u == 0 or y == 0 or u == 12 or y == 12:
        return WHITE
    return (30 + 50 * k, 20 + 10 * u, 20 + 10 * y)


def grid(x, y):
    column, u = divmod(x, 26)
    row, v = divmod(y, 26)
    return (10 + 20 * (column + 4 * row), 5 + 9 * u, 5 + 9 * v)


def background(x, y):
    return (40 + 4 * x, 30 + 5 * y, 150)


def corner_white(width, height, rgb):
    def pixel(x, y):
        if x in (0, width - 1) and y in (0, height - 1):
            return WHITE
        return rgb(x, y)
    return pixel


face = corner_white(60, 19, lambda x, y: (250, 4 * x, 12 * y))
pressed = corner_white(60, 19, lambda x, y: (4 * x, 250, 12 * y))


def badge(x, y):
    return (5, 5 + 10 * x, 240 - 10 * y)


# The palette pair: 301 x 8 (odd width, rows longer than one run or absolute block), each row a
# different case for the run-length encoder.
PALETTE_W, PALETTE_H = 301, 8


def palette_color(i):
    """Entry 0 is white, 1 near-white; the rest are never white."""
    if i < 2:
        return (255 - i,) * 3
    return (i, 255 - i, i * 37 % 251)


def palette_index(x, y):
    if y == 0:
        return 7                                # one colour: runs of 255 and 46
    if y == 1:
        return 2 + 7 * x % 190                  # no two neighbours alike: absolute blocks of 254 and 47
    if y == 2:
        k = 0                                   # runs of 1, 2, 3, ... pixels
        while (k + 1) * (k + 2) // 2 <= x:
            k += 1
        return 2 + k % 50
    if y == 3:
        return 10 + x % 14 if x % 14 < 5 else 30   # five different pixels, then nine alike
    if y == 4:
        return 1 if x % 11 == 0 else 0          # white runs of ten between single near-whites
    if y == 5:
        return 2 + 7 * x % 190 if x < 254 else 40  # an absolute block of 254, then a run
    if y == 6:
        return 3 + x if x < 3 else 50           # the shortest absolute block (3), then a run
    return 60 + x if x < 2 else 62              # two single pixels, then a run


def rle8_cases(data, height):
    """The kinds of step an RLE8 stream takes, checked so that the test bitmap covers them all."""
    kinds = set()
    i = 0
    rows = 0
    previous = None
    while i < len(data):
        n, v = data[i], data[i + 1]
        i += 2
        if n:
            kind = "run of 255" if n == 255 else "run of 1" if n == 1 else "run"
            if previous == "absolute of 254":
                kinds.add("run after absolute of 254")
        elif v < 2:
            rows += 1
            kind = "end of line" if v == 0 else "end of bitmap"
            assert v == 0 or i == len(data), "end of bitmap before the end"
        else:
            assert v != 2, "delta escape"
            kind = "absolute of %d" % v if v in (3, 254) else "absolute, odd" if v & 1 else "absolute"
            if previous == "absolute of 254":
                kinds.add("absolute after absolute of 254")
            i += v + (v & 1)
        kinds.add(kind)
        previous = kind
    assert rows == height
    return kinds


def write_palette_pair(art):
    w, h = PALETTE_W, PALETTE_H
    palette = [palette_color(i) for i in range(190 + 2)]
    indices = [palette_index(x, y) for y in range(h) for x in range(w)]
    encoded = art.rle8(indices, w, h)
    missing = {"run of 255", "run of 1", "run", "end of line", "end of bitmap", "absolute of 3",
               "absolute of 254", "absolute, odd", "absolute after absolute of 254",
               "run after absolute of 254"} - rle8_cases(encoded, h)
    assert not missing, missing
    with open(os.path.join(OUT, "rle301x8.bmp"), "wb") as f:
        f.write(art.bmp_file(w, h, 8, 1, palette, encoded))
    with open(os.path.join(OUT, "pal301x8.bmp"), "wb") as f:
        f.write(art.bmp_file(w, h, 8, 0, palette, art.rows_8(indices, w, h)))


def write_bmp(name, width, height, pixel):
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(stride - len(row))
        rows.append(bytes(row))
    bits = b"".join(rows)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(bits), 0, 0, 14 + 40)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(file_header + header + bits)


def write_cursor(name):
    # 32 x 32 monochrome cursor: a filled square with its hot spot at the top-left.
    xor = bytearray()
    and_mask = bytearray()
    for y in range(31, -1, -1):
        inside = 4 <= y < 20
        row_and = 0xFFFFFFFF & ~(0xFFFF0000 >> 4) if inside else 0xFFFFFFFF
        and_mask += struct.pack(">I", row_and)
        xor += struct.pack(">I", 0)
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, len(xor) + len(and_mask), 0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    image = header + palette + bytes(xor) + bytes(and_mask)
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 0, 0, 4, 4, len(image), 6 + 16)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(directory + entry + image)


def main():
    os.makedirs(OUT, exist_ok=True)
    write_bmp("pattern100.bmp", 100, 100, pattern)
    write_bmp("trans6x4.bmp", 6, 4, trans)
    write_bmp("odd5x3.bmp", 5, 3, opaque)
    write_bmp("even4x2.bmp", 4, 2, opaque)
    write_bmp("strip52x13.bmp", 52, 13, strip)
    write_bmp("grid104x78.bmp", 104, 78, grid)
    write_bmp("background48x36.bmp", 48, 36, background)
    write_bmp("face60x19.bmp", 60, 19, face)
    write_bmp("pressed60x19.bmp", 60, 19, pressed)
    write_bmp("badge20x19.bmp", 20, 19, badge)
    write_cursor("hand.cur")
    write_palette_pair(art_script())


if __name__ == "__main__":
    main()

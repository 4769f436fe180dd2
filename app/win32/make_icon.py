#!/usr/bin/env python3
"""Draws the window's icon, carrelo.ico: a blue tile with two white stacks of
records joined by an arrow, the records going from one database to the other, at 16,
32 and 48 pixels (32-bit colour with transparency). Run it again after a
change and commit the .ico it writes beside it; the build only reads it."""
import pathlib
import struct


def pixel(size, x, y):
    """The colour (b, g, r, a) at pixel x, y of the icon of `size` pixels."""
    u, v = (x + 0.5) / size, (y + 0.5) / size
    # The tile: a rounded square.
    r = 0.18
    dx, dy = max(r - u, 0, u - (1 - r)), max(r - v, 0, v - (1 - r))
    if dx * dx + dy * dy > r * r or not (0.0 <= u <= 1.0 and 0.0 <= v <= 1.0):
        return (0, 0, 0, 0)
    blue = (0xB0, 0x5A, 0x1E, 0xFF)   # dark blue, as b, g, r, a
    white = (0xFF, 0xFF, 0xFF, 0xFF)
    amber = (0x1A, 0xB0, 0xF5, 0xFF)
    # Two stacks of records (the databases).
    for left in (0.12, 0.60):
        if left <= u <= left + 0.28 and 0.22 <= v <= 0.78:
            # The gaps between records.
            if abs(v - 0.40) < 0.035 or abs(v - 0.60) < 0.035:
                return blue
            return white
    # The arrow between them, from the left barrel to the right one.
    if 0.40 <= u <= 0.50 and abs(v - 0.50) <= 0.06:
        return amber
    if 0.50 <= u <= 0.60 and abs(v - 0.50) <= (0.60 - u) * 1.4:
        return amber
    return blue


def image(size):
    """One icon image: a BITMAPINFOHEADER, the rows bottom up, then the mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = b"".join(bytes(c for px in (pixel(size, x, y) for x in range(size)) for c in px)
                    for y in reversed(range(size)))
    mask_row = ((size + 31) // 32) * 4
    return header + rows + bytes(mask_row * size)


def main():
    sizes = (16, 32, 48)
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    (pathlib.Path(__file__).parent / "carrelo.ico").write_bytes(out)


if __name__ == "__main__":
    main()

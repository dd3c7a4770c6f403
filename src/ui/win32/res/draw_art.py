#!/usr/bin/env python3
"""Draws the native wizard's pictures: the program icon, the logo at the top of each page and the
four 16 x 16 lamps of the connection page. Run it in this folder to write the .ico and .bmp
files that Firmlift.rc names; the files are kept in the repository so that a build needs no
Python. Everything is drawn here from circles, lines and fills."""

import math
import struct


def blank(width, height, colour):
    return [[colour for _ in range(width)] for _ in range(height)]


def disc(img, cx, cy, r, colour, rim=None):
    for y, row in enumerate(img):
        for x in range(len(row)):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if d <= r:
                row[x] = rim if rim is not None and d > r - 1.2 else colour


def line(img, x0, y0, x1, y1, colour, width=1.0):
    steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 3) + 1
    for i in range(steps + 1):
        t = i / steps
        x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
        for dy in range(-int(width), int(width) + 1):
            for dx in range(-int(width), int(width) + 1):
                if math.hypot(dx, dy) <= width / 2 + 0.3:
                    xi, yi = int(x + dx), int(y + dy)
                    if 0 <= yi < len(img) and 0 <= xi < len(img[0]):
                        img[yi][xi] = colour


def write_bmp(path, img):
    """A bottom-up 24-bit BMP."""
    height, width = len(img), len(img[0])
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(img):
        for (r, g, b) in row:
            pixels += bytes((b, g, r))
        pixels += bytes(stride - width * 3)
    header = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(pixels), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + pixels)


def icon_image(img, alpha):
    """One image of an .ico: a 32-bit DIB (height doubled for the mask) and its AND mask."""
    size = len(img)
    data = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    for y in reversed(range(size)):
        for x in range(size):
            r, g, b = img[y][x]
            data += bytes((b, g, r, 255 if alpha[y][x] else 0))
    mask_stride = ((size + 31) // 32) * 4
    for y in reversed(range(size)):
        bits = bytearray(mask_stride)
        for x in range(size):
            if not alpha[y][x]:
                bits[x // 8] |= 0x80 >> (x % 8)
        data += bits
    return data


def write_ico(path, images):
    head = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b'', b''
    for size, data in images:
        entries += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        blobs += data
    with open(path, 'wb') as f:
        f.write(head + entries + blobs)


NAVY = (16, 40, 96)
SEA = (30, 110, 170)
FOAM = (220, 236, 248)
WHITE = (255, 255, 255)
AMBER = (250, 190, 40)


def draw_instrument(size):
    """The icon: a round instrument head on a sea-blue disc, sending three acoustic beams down."""
    img = blank(size, size, WHITE)
    alpha = [[False] * size for _ in range(size)]
    c, r = size / 2, size / 2 - 0.5
    for y in range(size):
        for x in range(size):
            if math.hypot(x + 0.5 - c, y + 0.5 - c) <= r:
                alpha[y][x] = True
                img[y][x] = SEA
    s = size / 32
    disc(img, c, 11 * s, 6 * s, FOAM, NAVY)
    for dx in (-9, 0, 9):
        line(img, c, 14 * s, c + dx * s, 28 * s, AMBER, max(1.0, 1.6 * s))
    return img, alpha


def draw_logo(width, height):
    """The logo: a navy band with a wave line and an instrument sending its beams into the sea."""
    img = blank(width, height, NAVY)
    for x in range(width):
        crest = height * 0.45 + math.sin(x / 9.0) * 3
        for y in range(height):
            if y > crest:
                img[y][x] = SEA
    for x in range(width):
        y = int(height * 0.45 + math.sin(x / 9.0) * 3)
        for t in (0, 1):
            if 0 <= y + t < height:
                img[y + t][x] = FOAM
    for i, cx in enumerate((22, width // 2, width - 22)):
        disc(img, cx, height * 0.3, 6, FOAM, WHITE)
        for dx in (-10, 0, 10):
            line(img, cx, height * 0.3 + 5, cx + dx, height - 2, AMBER, 1.2)
    return img


def draw_lamp(colour, rim):
    img = blank(16, 16, (212, 208, 200))   # the dialog face of the classic theme
    disc(img, 8, 8, 6.5, colour, rim)
    disc(img, 6, 5.5, 1.6, tuple(min(255, v + 90) for v in colour))   # the glint
    return img


if __name__ == '__main__':
    write_ico('firmlift.ico', [(32, icon_image(*draw_instrument(32))), (16, icon_image(*draw_instrument(16)))])
    write_bmp('logo.bmp', draw_logo(240, 40))
    write_bmp('lamp_green.bmp', draw_lamp((40, 190, 60), (20, 90, 30)))
    write_bmp('lamp_yellow.bmp', draw_lamp((240, 200, 30), (120, 100, 10)))
    write_bmp('lamp_red.bmp', draw_lamp((220, 40, 40), (110, 20, 20)))
    write_bmp('lamp_grey.bmp', draw_lamp((150, 150, 150), (80, 80, 80)))

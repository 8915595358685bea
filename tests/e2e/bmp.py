"""Reading and writing uncompressed BMP files with the standard library only.

Pixels come back as rows of (r, g, b) tuples, top row first, in the file's own
precision: a 16-bit 5-5-5 file gives 5-bit channels (0..31), with `bits` telling
the precision so that a caller can compare with what a 24-bit display shows.
"""

import struct

BI_RGB = 0
BI_BITFIELDS = 3


class Bitmap:
    """Pixels are decoded a row at a time when first asked for, so that a
    large sheet costs nothing until a test compares part of it."""

    def __init__(self, width, height, bits, decode_row):
        self.width = width
        self.height = height
        self.bits = bits            # bits per channel: 5 (or 6 for green in 5-6-5), 8
        self._decode_row = decode_row
        self._rows = {}

    def row(self, y):
        """Row y (0 at the top) as a list of (r, g, b)."""
        if y not in self._rows:
            self._rows[y] = self._decode_row(y)
        return self._rows[y]

    def pixel(self, x, y):
        return self.row(y)[x]

    @property
    def rows(self):
        return [self.row(y) for y in range(self.height)]


def _mask_shift(mask):
    if mask == 0:
        return 0, 0
    shift = 0
    while not (mask >> shift) & 1:
        shift += 1
    width = 0
    while (mask >> (shift + width)) & 1:
        width += 1
    return shift, width


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        raise ValueError(f"{path}: not a BMP file")
    (offset,) = struct.unpack_from("<I", data, 10)
    header_size, width, height, planes, bpp, compression = struct.unpack_from("<IiiHHI", data, 14)
    top_down = height < 0
    height = abs(height)
    if compression not in (BI_RGB, BI_BITFIELDS):
        raise ValueError(f"{path}: compressed BMP (method {compression}) not supported")
    if bpp == 16:
        if compression == BI_BITFIELDS:
            # The three masks follow a 40-byte header and open the larger ones.
            masks = struct.unpack_from("<III", data, 14 + 40)
        else:
            masks = (0x7C00, 0x03E0, 0x001F)
        fields = [_mask_shift(m) for m in masks]
        bits = min(w for _, w in fields)
    elif bpp in (24, 32):
        fields = None
        bits = 8
    else:
        raise ValueError(f"{path}: {bpp} bits per pixel not supported")
    stride = (width * bpp // 8 + 3) & ~3

    def decode_row(y):
        file_row = y if top_down else height - 1 - y
        base = offset + file_row * stride
        if bpp == 16:
            values = struct.unpack_from(f"<{width}H", data, base)
            return [tuple((v >> s) & ((1 << w) - 1) for s, w in fields) for v in values]
        step = bpp // 8
        return [(data[base + x * step + 2], data[base + x * step + 1], data[base + x * step])
                for x in range(width)]

    return Bitmap(width, height, bits, decode_row)


def write_555(path, rows):
    """Writes rows of 5-bit (r, g, b) tuples, top row first, as a 16-bit 5-5-5
    bottom-up BMP."""
    height = len(rows)
    width = len(rows[0])
    stride = (width * 2 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = b"".join(struct.pack("<H", (r << 10) | (g << 5) | b) for r, g, b in row)
        pixels += line + b"\0" * (stride - len(line))
    offset = 14 + 40
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 16, BI_RGB, len(pixels),
                       2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)

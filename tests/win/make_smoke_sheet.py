#!/usr/bin/env python3
"""Writes smoke_sheet.bmp: a small picture sheet for the harness's own smoke
test, 16-bit 5-5-5 bottom-up like the real sheets, with three bands of 30 rows
(idle, pressed, tested) whose pixels differ in every band and use the whole
5-bit range, so that a wrong band or a wrong colour conversion shows."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import bmp  # noqa: E402

WIDTH, BAND_ROWS = 120, 30


def pixel(x, y, band):
    return ((x * 7 + y * 3 + band * 5) % 32,
            (x * 3 + y * 5 + band * 11) % 32,
            31 - (x + y * 2 + band * 17) % 32)


rows = [[pixel(x, y % BAND_ROWS, y // BAND_ROWS) for x in range(WIDTH)]
        for y in range(3 * BAND_ROWS)]
bmp.write_555(os.path.join(os.path.dirname(os.path.abspath(__file__)), "smoke_sheet.bmp"), rows)

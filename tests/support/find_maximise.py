#!/usr/bin/env python3
"""Prints "X Y", the centre of the maximise button in the title bar of the active window on a
screenshot (a binary PPM on standard input), or nothing. The program draws its own title bars on
Wayland; only the active window's buttons are black: the maximise button is a black box outline
11 pixels wide and 9 high whose top edge is two pixels thick."""
import sys

data = sys.stdin.buffer.read()
parts = data.split(maxsplit=4)
width, height = int(parts[1]), int(parts[2])
pixels = parts[4]


def black(x, y):
    i = (y * width + x) * 3
    return pixels[i] == 0 and pixels[i + 1] == 0 and pixels[i + 2] == 0


def run(x, y):  # exactly the 11 pixels from x are black on row y
    return (all(black(x + i, y) for i in range(11))
            and not black(x - 1, y) and not black(x + 11, y))


for y in range(height - 9):
    for x in range(1, width - 12):
        if not black(x, y) or not run(x, y) or not run(x, y + 1) or not run(x, y + 8):
            continue
        if all(black(x, r) and black(x + 10, r) and not any(black(x + i, r) for i in range(1, 10))
               for r in range(y + 2, y + 8)):
            print(x + 5, y + 4)
            sys.exit(0)

#!/usr/bin/env python3
"""Draws the About window's picture, a programmer board with a DIP chip in
its ZIF socket and the serial cable on top, and writes it as XPM text into
AboutPicture.cpp next to this script. Run it after changing the drawing."""
import os

W, H = 87, 102
COLOURS = [
    (".", "None"),
    ("k", "#1A1A1A"),  # chip body
    ("K", "#3A3A3A"),  # chip bevel
    ("g", "#2F7D3A"),  # board
    ("G", "#1E5226"),  # board edge
    ("t", "#C9A640"),  # copper: traces, mounting rings
    ("b", "#3C64B4"),  # ZIF socket
    ("B", "#24407A"),  # ZIF socket edge, contact holes
    ("s", "#C8CCD0"),  # chip pins, lever
    ("w", "#F0F0F0"),  # highlights, chip marking
    ("r", "#E03030"),  # power LED
    ("l", "#40D040"),  # busy LED
    ("c", "#505860"),  # cable, connector shell
    ("d", "#9098A0"),  # connector face
]

px = [["."] * W for _ in range(H)]


def rect(x0, y0, x1, y1, ch):
    for y in range(max(0, y0), min(H, y1 + 1)):
        for x in range(max(0, x0), min(W, x1 + 1)):
            px[y][x] = ch


def frame(x0, y0, x1, y1, ch):
    rect(x0, y0, x1, y0, ch)
    rect(x0, y1, x1, y1, ch)
    rect(x0, y0, x0, y1, ch)
    rect(x1, y0, x1, y1, ch)


# Serial cable, swinging in from the top edge to the connector.
for y in range(0, 11):
    x = 40 + (3 if y < 4 else 2 if y < 7 else 0)
    rect(x, y, x + 4, y, "c")
# Nine-pin connector: shell, face, two rows of pins.
rect(28, 10, 58, 19, "c")
rect(31, 12, 55, 17, "d")
for i in range(5):
    px[13][33 + 5 * i] = "k"
for i in range(4):
    px[16][35 + 5 * i] = "k"

# The board, corners cut, with its mounting holes.
rect(3, 20, 83, 100, "g")
frame(3, 20, 83, 100, "G")
for (x, y) in ((3, 20), (83, 20), (3, 100), (83, 100)):
    px[y][x] = "."
for (cx, cy) in ((7, 24), (79, 24), (7, 96), (79, 96)):
    frame(cx - 1, cy - 1, cx + 1, cy + 1, "t")
    px[cy][cx] = "."

# Traces from the connector to the socket and the LEDs.
rect(36, 20, 36, 31, "t")
rect(50, 20, 50, 31, "t")
rect(50, 25, 64, 25, "t")
# The two LEDs, top right.
rect(66, 23, 69, 26, "r")
px[23][66] = "w"
rect(72, 23, 75, 26, "l")
px[23][72] = "w"

# ZIF socket with a column of contact holes on each side of the chip.
rect(15, 32, 71, 94, "b")
frame(15, 32, 71, 94, "B")
for i in range(9):
    y = 42 + 5 * i
    rect(19, y, 20, y + 1, "B")
    rect(66, y, 67, y + 1, "B")
# Its lever, down and locked, with the knob at the top.
rect(10, 36, 12, 92, "s")
rect(9, 32, 13, 36, "s")
px[33][10] = "w"
rect(12, 90, 15, 92, "s")

# DIP-18 chip: pins into the socket, body, notch, pin 1 dot, marking.
for i in range(9):
    y = 42 + 5 * i
    rect(24, y, 27, y + 1, "s")
    rect(59, y, 62, y + 1, "s")
rect(28, 39, 58, 86, "k")
frame(28, 39, 58, 86, "K")
rect(40, 39, 46, 41, "K")
rect(41, 39, 45, 40, "b")
px[44][31] = "w"
px[44][32] = "w"
px[45][31] = "w"
px[45][32] = "w"
# "PIC" in 3 x 5 letters across the body.
LETTERS = {
    "P": ["www", "w.w", "www", "w..", "w.."],
    "I": ["www", ".w.", ".w.", ".w.", "www"],
    "C": ["www", "w..", "w..", "w..", "www"],
}
for n, ch in enumerate("PIC"):
    for dy, row in enumerate(LETTERS[ch]):
        for dx, c in enumerate(row):
            if c == "w":
                px[58 + dy][36 + 5 * n + dx] = "w"
rect(35, 67, 51, 67, "K")

assert all(len(row) == W for row in px) and len(px) == H

lines = ['"%d %d %d 1",' % (W, H, len(COLOURS))]
lines += ['"%s c %s",' % c for c in COLOURS]
lines += ['"%s",' % "".join(row) for row in px]
lines[-1] = lines[-1].rstrip(",")

out = []
out.append("// The About window's picture: a programmer board with a chip in its ZIF")
out.append("// socket, as XPM text. Written by AboutPicture.py; edit the script, not this.")
out.append('#include "forms/AboutPicture.h"')
out.append("")
out.append("namespace forms {")
out.append("")
out.append("const std::string& AboutPicture() {")
out.append("  static const std::string picture =")
out.append('      "/* XPM */\\n"')
out.append('      "static const char *tovik_about[] = {\\n"')
for l in lines:
    out.append('      "%s\\n"' % l.replace("\\", "\\\\").replace('"', '\\"'))
out.append('      "};\\n";')
out.append("  return picture;")
out.append("}")
out.append("")
out.append("}  // namespace forms")

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "AboutPicture.cpp"), "w") as f:
    f.write("\n".join(out) + "\n")

#!/usr/bin/env python3
"""Writes finish_3d.ngc: a raster finishing pass over a wavy surface, thousands of short
3D moves as a CAM post-processor writes them (absolute millimetres, three decimals)."""
import math

STEP = 0.8       # mm between points along a row
STEP_OVER = 0.6  # mm between rows
WIDTH, DEPTH = 60.0, 40.0


def surface(x, y):
    return -2.0 + 1.5 * math.sin(x / 8.0) * math.cos(y / 6.0)


lines = ["%", "O2001 (FINISH 3D, BALL 4)", "G90 G17 G21 G94", "T3 M6", "S12000 M3",
         "G0 X0. Y0. Z5.", "G1 Z%.3f F300." % surface(0, 0), "F600."]
n = 10
row = 0
y = 0.0
while y <= DEPTH + 1e-9:
    xs = [i * STEP for i in range(int(WIDTH / STEP) + 1)]
    if row % 2:
        xs.reverse()
    for x in xs:
        lines.append("N%d G1 X%.3f Y%.3f Z%.3f" % (n, x, y, surface(x, y)))
        n += 10
    row += 1
    y = round(y + STEP_OVER, 6)
lines += ["G0 Z5.", "M5", "M30", "%"]
with open("finish_3d.ngc", "w", newline="\r\n") as f:
    f.write("\n".join(lines) + "\n")

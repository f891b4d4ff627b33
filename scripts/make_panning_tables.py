#!/usr/bin/python3
"""Writes the head-rotation panning tables VbapGains7p1.txt and VbapGains5p1.txt.

Row r (0..359) holds, for a source at r degrees (clockwise from the front),
the gain for each speaker of the layout, in the layout's entry order:
  7.1: -30, 30, 0, -150, 150, -90, 90
  5.1: -30, 30, 0, -90, 90
Gains are two-dimensional vector-base amplitude panning between the two
speakers adjacent on the ring, normalised to unit power. The 5.1 rear arc
(rows 90..269), where the surround pair spans 180 degrees, is not panned by
that rule: it interpolates linearly between fixed rows and is
mirror-symmetric about row 180 (columns 3 and 4 swapped).

Format: tab-separated values with 15 significant digits, CR LF after every row.

Usage: scripts/make_panning_tables.py [output folder]
"""

import math
import os
import sys

LAYOUT_7_1 = [-30.0, 30.0, 0.0, -150.0, 150.0, -90.0, 90.0]
LAYOUT_5_1 = [-30.0, 30.0, 0.0, -90.0, 90.0]

# Fixed rows of the 5.1 rear arc: row -> (gain of the -90 speaker, gain of the +90 speaker).
REAR_ARC_5_1 = {
    90: (0.0, 0.999986669780798),
    91: (0.0251158005026651, 0.999819241230353),
    120: (0.233160765348133, 0.98225565550211),
    150: (0.485524207316012, 0.900842544113565),
    180: (0.728946405440941, 0.728946405440941),
}


def vbap_row(angle, azimuths):
    """Unit-power gains of the speaker pair whose arc holds the angle."""
    ring = sorted(range(len(azimuths)), key=lambda e: azimuths[e] % 360.0)
    gains = [0.0] * len(azimuths)

    for i, first in enumerate(ring):
        second = ring[(i + 1) % len(ring)]
        start = azimuths[first] % 360.0
        span = (azimuths[second] % 360.0 - start) % 360.0
        if (angle - start) % 360.0 >= span:
            continue

        a1, a2, p = (math.radians(a) for a in (azimuths[first], azimuths[second], angle))
        # Solve p = g1 l1 + g2 l2 for the speakers' unit vectors l1, l2.
        det = math.cos(a1) * math.sin(a2) - math.sin(a1) * math.cos(a2)
        g1 = (math.cos(p) * math.sin(a2) - math.sin(p) * math.cos(a2)) / det
        g2 = (math.cos(a1) * math.sin(p) - math.sin(a1) * math.cos(p)) / det
        norm = math.hypot(g1, g2)
        # Rounding leaves traces where a source sits on a speaker: that speaker alone plays it.
        gains[first] = 0.0 if abs(g1 / norm) < 1e-12 else g1 / norm
        gains[second] = 0.0 if abs(g2 / norm) < 1e-12 else g2 / norm
        return gains

    raise ValueError("no speaker pair holds %r degrees" % angle)


def rear_arc_5_1(row):
    """Columns 3 and 4 of a 5.1 row between 90 and 269 degrees."""
    if row > 180:
        left, right = rear_arc_5_1(360 - row)
        return right, left
    if row in REAR_ARC_5_1:
        return REAR_ARC_5_1[row]
    keys = sorted(REAR_ARC_5_1)
    lower = max(k for k in keys if k < row)
    upper = min(k for k in keys if k > row)
    t = (row - lower) / (upper - lower)
    return tuple(a + t * (b - a) for a, b in zip(REAR_ARC_5_1[lower], REAR_ARC_5_1[upper]))


def table_7_1():
    return [vbap_row(float(r), LAYOUT_7_1) for r in range(360)]


def table_5_1():
    rows = []
    for r in range(360):
        if 90 <= r <= 269:
            left, right = rear_arc_5_1(r)
            rows.append([0.0, 0.0, 0.0, left, right])
        else:
            rows.append(vbap_row(float(r), LAYOUT_5_1))
    return rows


def write(path, rows):
    with open(path, "wb") as f:
        for row in rows:
            f.write(("\t".join("%.15g" % v for v in row) + "\r\n").encode("ascii"))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "embedded", "panning")
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "VbapGains7p1.txt"), table_7_1())
    write(os.path.join(out, "VbapGains5p1.txt"), table_5_1())


if __name__ == "__main__":
    main()

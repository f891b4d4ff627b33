#!/usr/bin/python3
"""Writes the widgets' art: the small animated GIFs of the dialogs and alerts
into resources/embedded/animations/, and the tray icon (an SVG) into
resources/embedded/tray/.

Each animation is a loop of SVG frames (flat shapes in the palette on a flat ground,
one accent element: a gradient would band in a small GIF palette) rendered with ImageMagick (through rsvg-convert, package librsvg2-bin)
and joined into a GIF that loops for ever. The generated GIFs are committed;
run this again after changing a shape: scripts/make_widget_art.py
"""

import math
import os
import subprocess
import tempfile

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "embedded", "animations")

ACCENT = "#50F8F1"
DEEP = "#1A1A1A"
LINE = "#3B3B3B"
GREY = "#808080"
WHITE = "#FFFFFF"


def fmt(v):
    v = round(v, 2)
    return str(int(v)) if v == int(v) else str(v)


def svg(width, height, body):
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}">\n'
        f'<rect width="{width}" height="{height}" fill="{DEEP}"/>\n{body}</svg>\n'
    )


def head(cx, cy, r, yaw_degrees=0.0):
    """A listener seen from above: a round head, two ears and a nose pointing at the yaw."""
    a = math.radians(yaw_degrees - 90)
    nose = (cx + math.cos(a) * (r + 6), cy + math.sin(a) * (r + 6))
    left = math.radians(yaw_degrees + 180)
    right = math.radians(yaw_degrees)
    parts = [
        f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}" fill="{LINE}" stroke="{GREY}" stroke-width="2"/>',
        f'<circle cx="{fmt(nose[0])}" cy="{fmt(nose[1])}" r="4" fill="{GREY}"/>',
    ]
    for e in (left, right):
        parts.append(
            f'<circle cx="{fmt(cx + math.cos(e) * r)}" cy="{fmt(cy + math.sin(e) * r)}" r="5" fill="{GREY}"/>'
        )
    return "\n".join(parts) + "\n"


def tutorial_frame(i, count, width=460, height=238):
    """A sound travelling round the listener: the accent dot orbits, its arcs face the head."""
    cx, cy = width / 2, height / 2
    ring = 92
    angle = 2 * math.pi * i / count - math.pi / 2
    sx, sy = cx + math.cos(angle) * ring, cy + math.sin(angle) * ring * 0.9
    body = f'<ellipse cx="{fmt(cx)}" cy="{fmt(cy)}" rx="{ring}" ry="{fmt(ring * 0.9)}" fill="none" stroke="{LINE}" stroke-width="1.5"/>\n'
    body += head(cx, cy, 24)
    towards = math.degrees(math.atan2(cy - sy, cx - sx))
    for k, radius in enumerate((16, 26)):
        start = math.radians(towards - 35)
        end = math.radians(towards + 35)
        x0, y0 = sx + math.cos(start) * radius, sy + math.sin(start) * radius
        x1, y1 = sx + math.cos(end) * radius, sy + math.sin(end) * radius
        opacity = 0.8 - 0.3 * k
        body += (
            f'<path d="M{fmt(x0)} {fmt(y0)} A{radius} {radius} 0 0 1 {fmt(x1)} {fmt(y1)}" fill="none" '
            f'stroke="{ACCENT}" stroke-width="2" stroke-linecap="round" opacity="{opacity}"/>\n'
        )
    body += f'<circle cx="{fmt(sx)}" cy="{fmt(sy)}" r="9" fill="{ACCENT}"/>\n'
    return svg(width, height, body)


def companion_frame(i, count, width=480, height=270):
    """Seven speakers round a listener fold into the two front ones: surround off, stereo on."""
    cx, cy = width / 2, height / 2 + 10
    ring = 105
    # 0..1 over the first half, held, then back over the last quarter so the loop joins.
    t = i / count
    fold = min(1.0, t * 2.5) if t < 0.75 else max(0.0, 1 - (t - 0.75) * 4)
    body = head(cx, cy, 26)
    speakers = [-30, 30, 0, -110, 110, -150, 150]
    for n, azimuth in enumerate(speakers):
        front = n < 2
        a = math.radians(azimuth - 90)
        x, y = cx + math.cos(a) * ring, cy + math.sin(a) * ring * 0.85
        colour = ACCENT if front else WHITE
        opacity = 1.0 if front else 1.0 - 0.85 * fold
        size = 22 if front else 22 - 8 * fold
        body += (
            f'<rect x="{fmt(x - size / 2)}" y="{fmt(y - size / 2)}" width="{fmt(size)}" height="{fmt(size)}" '
            f'rx="4" fill="{colour}" opacity="{fmt(opacity)}"/>\n'
        )
    return svg(width, height, body)


def make(name, frame, count, fps):
    with tempfile.TemporaryDirectory() as folder:
        pngs = []
        for i in range(count):
            svg_path = os.path.join(folder, f"f{i:03}.svg")
            png_path = os.path.join(folder, f"f{i:03}.png")
            with open(svg_path, "w") as f:
                f.write(frame(i, count))
            subprocess.run(["convert", svg_path, png_path], check=True)
            pngs.append(png_path)
        out = os.path.join(OUT, name)
        delay = str(round(100 / fps))
        subprocess.run(
            ["convert", "-delay", delay, "-loop", "0", *pngs, "+dither", "-colors", "24", "-layers", "OptimizeFrame", out],
            check=True,
        )
        print(out, os.path.getsize(out), "bytes")


def tray_icon():
    """The mark at tray size: a listener's head inside a ring of sound, accent ring on a dark tile."""
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">\n'
        f'<rect x="2" y="2" width="60" height="60" rx="12" fill="{DEEP}" stroke="{LINE}" stroke-width="2"/>\n'
        f'<circle cx="32" cy="32" r="19" fill="none" stroke="{ACCENT}" stroke-width="4"/>\n'
        f'<circle cx="32" cy="32" r="9" fill="{GREY}"/>\n'
        f'<circle cx="32" cy="13" r="5" fill="{ACCENT}"/>\n'
        "</svg>\n"
    )


if __name__ == "__main__":
    tray = os.path.join(os.path.dirname(OUT), "tray")
    os.makedirs(tray, exist_ok=True)
    with open(os.path.join(tray, "tray_icon.svg"), "w") as f:
        f.write(tray_icon())
    os.makedirs(OUT, exist_ok=True)
    make("tutorial_animation.gif", tutorial_frame, 24, 12)
    make("companion_clip.gif", companion_frame, 24, 12)

#!/usr/bin/python3
"""Writes the skin's SVG art into resources/embedded/skin/.

Flat shapes, two-stop gradients between neighbouring greys of the palette, one
accent element at most; nothing beyond what JUCE's SVG parser draws (paths,
basic shapes, linear and radial gradients, groups, opacity). The light theme
uses the same shapes with lighter greys (still dark enough for white text).

The word-mark's letters are outlines of M PLUS 2 Bold (fonts-mplus), read with
fontTools (python3-fonttools); the font itself is not embedded in the SVG.
Run it again after changing a shape: scripts/make_skin_art.py
"""

import math
import os

from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "embedded", "skin")
BOLD_FACE = "/usr/share/fonts/opentype/mplus/Mplus2-Bold.otf"

ACCENT = "#50F8F1"
ORANGE = "#F7B00B"
WHITE = "#FFFFFF"

# Greys of each theme: base (lighter gradient stop), deep (darker stop),
# panel, line (hairlines), raised (badges and raised shapes).
THEMES = {
    "dark": dict(base="#222222", deep="#1A1A1A", panel="#1A1A1A", line="#3B3B3B", raised="#3B3B3B", grid="#FFFFFF"),
    "light": dict(base="#676767", deep="#555555", panel="#555555", line="#808080", raised="#808080", grid="#FFFFFF"),
}


def fmt(v):
    v = round(v, 2)
    return str(int(v)) if v == int(v) else str(v)


def write(name, width, height, body, defs=""):
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'viewBox="0 0 {width} {height}">\n')
    if defs:
        svg += f"<defs>\n{defs}</defs>\n"
    # An empty frame of the full size first: JUCE fits a drawable into a box by
    # the bounds of what it holds, so this keeps every picture's margins.
    svg += f'<rect width="{width}" height="{height}" fill="none"/>\n'
    svg += body + "</svg>\n"
    with open(os.path.join(OUT, name), "w") as f:
        f.write(svg)


def linear(id_, x1, y1, x2, y2, c1, c2):
    return (f'<linearGradient id="{id_}" gradientUnits="userSpaceOnUse" x1="{fmt(x1)}" y1="{fmt(y1)}" '
            f'x2="{fmt(x2)}" y2="{fmt(y2)}"><stop offset="0" stop-color="{c1}"/>'
            f'<stop offset="1" stop-color="{c2}"/></linearGradient>\n')


def radial(id_, cx, cy, r, c1, c2):
    return (f'<radialGradient id="{id_}" gradientUnits="userSpaceOnUse" cx="{fmt(cx)}" cy="{fmt(cy)}" '
            f'r="{fmt(r)}"><stop offset="0" stop-color="{c1}"/><stop offset="1" stop-color="{c2}"/>'
            f'</radialGradient>\n')


def clip_segment(x0, y0, x1, y1, width, height):
    """The part of a segment inside the canvas, less half a hairline (Liang-Barsky)."""
    lo_x, lo_y, hi_x, hi_y = 0.5, 0.5, width - 0.5, height - 0.5
    dx, dy = x1 - x0, y1 - y0
    t0, t1 = 0.0, 1.0
    for p, q in ((-dx, x0 - lo_x), (dx, hi_x - x0), (-dy, y0 - lo_y), (dy, hi_y - y0)):
        if p == 0:
            if q < 0:
                return None
            continue
        t = q / p
        if p < 0:
            t0 = max(t0, t)
        else:
            t1 = min(t1, t)
        if t0 > t1:
            return None
    return x0 + t0 * dx, y0 + t0 * dy, x0 + t1 * dx, y0 + t1 * dy


def hex_outline(cx, cy, r, width, height):
    """A hexagon's outline, cut to the canvas so that no drawing leaves it."""
    pts = [(cx + r * math.cos(math.radians(60 * k)), cy + r * math.sin(math.radians(60 * k))) for k in range(7)]
    if all(0.5 <= x <= width - 0.5 and 0.5 <= y <= height - 0.5 for x, y in pts):
        return "M" + " L".join(f"{fmt(x)} {fmt(y)}" for x, y in pts[:6]) + " Z"
    out = []
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        seg = clip_segment(x0, y0, x1, y1, width, height)
        if seg:
            out.append(f"M{fmt(seg[0])} {fmt(seg[1])} L{fmt(seg[2])} {fmt(seg[3])}")
    return " ".join(out)


def hex_field(width, height, r, cx, cy, reach):
    """A faint hexagon grid around (cx, cy): rings by distance, fading outwards."""
    rings = {0: [], 1: [], 2: []}
    dx, dy = 1.5 * r, math.sqrt(3) * r
    for col in range(-1, int(width / dx) + 2):
        for row in range(-1, int(height / dy) + 2):
            x = col * dx
            y = row * dy + (dy / 2 if col % 2 else 0)
            d = math.hypot(x - cx, y - cy) / reach
            if d < 1.0:
                outline = hex_outline(x, y, r - 1, width, height)
                if outline:
                    rings[min(2, int(d * 3))].append(outline)
    out = ""
    for ring, opacity in ((0, 0.05), (1, 0.035), (2, 0.02)):
        if rings[ring]:
            out += (f'<path d="{" ".join(rings[ring])}" fill="none" stroke="#FFFFFF" '
                    f'stroke-width="1" stroke-opacity="{opacity}"/>\n')
    return out


# ----------------------------------------------------------------------------
def view_background(theme, name, width=620, height=617, field=True):
    t = THEMES[theme]
    defs = linear("bg", 0, 0, width, height, t["base"], t["deep"])
    body = f'<rect width="{width}" height="{height}" fill="url(#bg)"/>\n'
    if field:
        body += hex_field(width, height, 22, width, 0, 420)
    body += f'<rect x="0.5" y="0.5" width="{width - 1}" height="{height - 1}" fill="none" stroke="{t["line"]}"/>\n'
    write(name, width, height, body, defs)


def home_background(theme):
    t = THEMES[theme]
    defs = linear("bg", 0, 0, 0, 617, t["base"], t["deep"])
    defs += linear("panel", 0, 120, 0, 500, t["deep"], t["base"])
    body = '<rect width="620" height="617" fill="url(#bg)"/>\n'
    body += hex_field(620, 617, 22, 620, 0, 360)
    body += (f'<rect x="220.5" y="120.5" width="379" height="379" rx="12" fill="url(#panel)" '
             f'stroke="{t["line"]}"/>\n')
    write(f"skin_home_background_{theme}.svg", 620, 617, body, defs)


def store_background(theme, width, height):
    t = THEMES[theme]
    r = math.hypot(width, height) / 2
    defs = radial("glow", width / 2, height * 0.4, r, t["base"], t["deep"])
    body = f'<rect width="{width}" height="{height}" fill="url(#glow)"/>\n'
    body += (f'<rect x="4" y="4" width="{width - 8}" height="{height - 8}" fill="none" stroke="{t["deep"]}" '
             f'stroke-width="8"/>\n')
    body += f'<rect x="8.5" y="8.5" width="{width - 17}" height="{height - 17}" fill="none" stroke="{t["line"]}"/>\n'
    write(f"skin_store_background_{theme}.svg", width, height, body, defs)


def footer_background(theme):
    t = THEMES[theme]
    defs = radial("glow", 310, 110, 330, t["base"], t["deep"])
    body = '<rect width="620" height="110" fill="url(#glow)"/>\n'
    body += f'<path d="M0 0.5 H620" stroke="{t["line"]}" stroke-width="1"/>\n'
    write(f"skin_footer_background_{theme}.svg", 620, 110, body, defs)


def footer_badge(theme):
    t = THEMES[theme]
    defs = linear("fill", 0, 0, 0, 90, t["raised"], t["panel"])
    # An elongated hexagon: pointed ends, flat top and bottom, on the 1 px grid.
    outline = "M24.5 0.5 H261.5 L285 45 L261.5 89.5 H24.5 L1 45 Z"
    inner = "M30.5 6.5 H255.5 L276.5 45 L255.5 83.5 H30.5 L9.5 45 Z"
    body = f'<path d="{outline}" fill="url(#fill)" stroke="{t["line"]}" stroke-linejoin="round"/>\n'
    body += f'<path d="{inner}" fill="none" stroke="{ORANGE}" stroke-opacity="0.8" stroke-linejoin="round"/>\n'
    write(f"skin_footer_badge_{theme}.svg", 286, 90, body, defs)


def side_panel(theme, name, width):
    t = THEMES[theme]
    defs = linear("fill", 0, 0, 0, 617, t["panel"], t["deep"])
    body = f'<rect width="{width}" height="617" fill="url(#fill)"/>\n'
    body += f'<path d="M{width - 0.5} 0 V617" stroke="{t["line"]}"/>\n'
    write(name, width, 617, body, defs)


def update_background():
    t = THEMES["dark"]
    defs = linear("bg", 0, 0, 620, 617, t["base"], t["deep"])
    body = '<rect width="620" height="617" fill="url(#bg)"/>\n'
    # Three quiet arcs around the upper centre, where the page shows its progress.
    for k, opacity in ((0, 0.10), (1, 0.07), (2, 0.04)):
        r = 120 + 40 * k
        body += (f'<circle cx="310" cy="250" r="{r}" fill="none" stroke="{ACCENT}" stroke-width="1" '
                 f'stroke-opacity="{opacity}"/>\n')
    body += f'<rect x="0.5" y="0.5" width="619" height="616" fill="none" stroke="{t["line"]}"/>\n'
    write("skin_update_background.svg", 620, 617, body, defs)


def settings_glyph():
    # A gear of eight teeth with a round hole, in white for the looks to recolour.
    cx, cy, outer, inner, hole = 6, 6.5, 6, 4.4, 1.9
    pts = []
    for k in range(8):
        a = math.radians(k * 45)
        for da, r in ((-13, inner), (-9, outer), (9, outer), (13, inner)):
            pts.append((cx + r * math.cos(a + math.radians(da)), cy + r * math.sin(a + math.radians(da))))
    gear = "M" + " L".join(f"{fmt(x)} {fmt(y)}" for x, y in pts) + " Z"
    circle = (f"M{fmt(cx + hole)} {fmt(cy)} A{fmt(hole)} {fmt(hole)} 0 1 0 {fmt(cx - hole)} {fmt(cy)} "
              f"A{fmt(hole)} {fmt(hole)} 0 1 0 {fmt(cx + hole)} {fmt(cy)} Z")
    write("skin_settings_glyph.svg", 12, 13, f'<path d="{gear} {circle}" fill="{WHITE}" fill-rule="evenodd"/>\n')


def word_mark_path(text, height, x0, baseline, tracking):
    font = TTFont(BOLD_FACE)
    glyphs = font.getGlyphSet()
    cmap = font.getBestCmap()
    units = font["head"].unitsPerEm
    cap = font["OS/2"].sCapHeight or units * 0.7
    scale = height / cap
    d, x = [], x0
    for ch in text:
        name = cmap[ord(ch)]
        pen = SVGPathPen(glyphs)
        glyphs[name].draw(TransformPen(pen, (scale, 0, 0, -scale, x, baseline)))
        d.append(pen.getCommands())
        x += glyphs[name].width * scale + tracking
    return " ".join(d), x - tracking


def logo():
    # The mark: a ring open to the right with a dot, like a listener inside
    # a field of sound; then the word, letter-spaced, white.
    body = (f'<circle cx="19" cy="19" r="15" fill="none" stroke="{ACCENT}" stroke-width="3" '
            f'stroke-dasharray="70 24.25" stroke-linecap="round"/>\n')
    body += f'<circle cx="19" cy="19" r="5" fill="{ACCENT}"/>\n'
    path, end = word_mark_path("AMBIRO", 24, 48, 31, 6)
    assert end < 334, end
    body += f'<path d="{path}" fill="{WHITE}"/>\n'
    write("skin_logo.svg", 334, 38, body)


def head_tracking(state):
    # A head seen from above, a camera in front of it and the arc it follows.
    on = state == "on"
    head = WHITE if on else "#676767"
    arc = ACCENT if on else "#555555"
    # The bottom quarter stays empty: the look draws its two captions there.
    w, h = 1501, 1351
    cx, cy = 750, 560
    body = ""
    # The arc of turning, with arrows at both ends.
    r = 420
    a0, a1 = math.radians(200), math.radians(340)
    x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
    x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
    body += (f'<path d="M{fmt(x0)} {fmt(y0)} A{r} {r} 0 0 1 {fmt(x1)} {fmt(y1)}" fill="none" stroke="{arc}" '
             f'stroke-width="36" stroke-linecap="round"/>\n')
    for (x, y, a) in ((x0, y0, a0), (x1, y1, a1)):
        tangent = a + (math.pi / 2 if a == a1 else -math.pi / 2)
        tip = (x + 70 * math.cos(tangent), y + 70 * math.sin(tangent))
        left = (x + 60 * math.cos(a), y + 60 * math.sin(a))
        right = (x - 60 * math.cos(a), y - 60 * math.sin(a))
        body += (f'<path d="M{fmt(left[0])} {fmt(left[1])} L{fmt(tip[0])} {fmt(tip[1])} L{fmt(right[0])} '
                 f'{fmt(right[1])} Z" fill="{arc}"/>\n')
    # The head: an oval, two ears and a nose pointing at the camera.
    body += (f'<ellipse cx="{cx}" cy="{cy + 50}" rx="190" ry="220" fill="none" stroke="{head}" '
             f'stroke-width="36"/>\n')
    for side in (-1, 1):
        ex = cx + side * 208
        body += (f'<path d="M{ex} {cy + 10} q{side * 60} 20 {side * 60} 60 t{-side * 60} 60" fill="none" '
                 f'stroke="{head}" stroke-width="36" stroke-linecap="round"/>\n')
    body += (f'<path d="M{cx - 45} {cy - 165} L{cx} {cy - 230} L{cx + 45} {cy - 165}" fill="none" '
             f'stroke="{head}" stroke-width="36" stroke-linecap="round" stroke-linejoin="round"/>\n')
    # The camera above the head.
    body += (f'<rect x="{cx - 110}" y="30" width="220" height="120" rx="24" fill="none" stroke="{arc}" '
             f'stroke-width="30"/>\n')
    body += f'<circle cx="{cx}" cy="90" r="34" fill="{arc}"/>\n'
    if not on:
        body += (f'<path d="M{cx - 280} {cy + 300} L{cx + 280} {cy - 220}" stroke="#676767" stroke-width="40" '
                 f'stroke-linecap="round"/>\n')
    write(f"skin_head_tracking_{state}.svg", w, h, body)


def ribbon_warning():
    # A rounded triangle with an exclamation mark cut out of it.
    triangle = ("M8.7 1.2 Q10 -0.6 11.3 1.2 L19.6 14.6 Q20.6 16.5 18.4 16.5 H1.6 Q-0.6 16.5 0.4 14.6 Z")
    mark = "M9 5 H11 L10.7 11 H9.3 Z M10 12.2 A1.1 1.1 0 1 1 9.99 12.2 Z"
    write("ribbon_warning.svg", 20, 17, f'<path d="{triangle} {mark}" fill="#000000" fill-rule="evenodd"/>\n')


def sonar_icon():
    # Rings of the sonar, a sweep and three echoes, white on a 1014 view box.
    c = 507
    body = ""
    for r, width in ((470, 44), (330, 40), (190, 36)):
        body += f'<circle cx="{c}" cy="{c}" r="{r}" fill="none" stroke="#FFFFFF" stroke-width="{width}"/>\n'
    body += f'<circle cx="{c}" cy="{c}" r="62" fill="#FFFFFF"/>\n'
    a = math.radians(-50)
    body += (f'<path d="M{c} {c} L{fmt(c + 470 * math.cos(a))} {fmt(c + 470 * math.sin(a))}" stroke="#FFFFFF" '
             f'stroke-width="44" stroke-linecap="round"/>\n')
    for (ang, r, size) in ((-20, 400, 46), (130, 260, 40), (60, 420, 34)):
        ar = math.radians(ang)
        body += f'<circle cx="{fmt(c + r * math.cos(ar))}" cy="{fmt(c + r * math.sin(ar))}" r="{size}" fill="#FFFFFF"/>\n'
    write("sonar_icon.svg", 1014, 1014, body)


# The edge panel: one picture per orientation in placeholder colours (body
# magenta, marks green), recoloured by the program for its ten colour sets.
PANEL_BODY = "#FF00FF"
PANEL_MARK = "#00FF00"


def edge_panel_background(name, upright):
    w, h = (38, 182) if upright else (182, 38)
    body = f'<rect x="0" y="0" width="{w}" height="{h}" rx="9" ry="9" fill="{PANEL_BODY}"/>\n'
    # Eight grip marks in two rows of four near the far end, away from the buttons.
    for i in range(4):
        for j in range(2):
            a, b = 14 + i * 9, 14 + j * 10
            x, y = (b, h - a - 3) if upright else (a, b)
            mw, mh = (4, 3) if upright else (3, 4)
            if upright:
                x, y, mw, mh = b - 2, h - a - 4, 4, 3
            body += f'<rect x="{x}" y="{y}" width="{mw}" height="{mh}" rx="1" fill="{PANEL_MARK}"/>\n'
    write(name, w, h, body)


def lock_glyph(cx, cy, closed):
    """A padlock of white strokes around (cx, cy), 14 units tall."""
    shackle_x = cx - 4 if closed else cx + 1
    body = (f'<rect x="{fmt(cx - 6)}" y="{fmt(cy - 1)}" width="12" height="9" rx="1.5" fill="{WHITE}"/>\n'
            f'<path d="M{fmt(shackle_x)} {fmt(cy - 1)} V{fmt(cy - 4)} A4 4 0 0 1 {fmt(shackle_x + 8)} {fmt(cy - 4)}'
            f'{" V" + fmt(cy - 1) if closed else ""}" fill="none" stroke="{WHITE}" stroke-width="2"/>\n'
            f'<rect x="{fmt(cx - 1)}" y="{fmt(cy + 2)}" width="2" height="3.5" fill="#20283B"/>\n')
    return body


def plus_glyph(cx, cy):
    return (f'<rect x="{fmt(cx - 6.5)}" y="{fmt(cy - 1.5)}" width="13" height="3" rx="1" fill="{WHITE}"/>\n'
            f'<rect x="{fmt(cx - 1.5)}" y="{fmt(cy - 6.5)}" width="3" height="13" rx="1" fill="{WHITE}"/>\n')


def edge_panel_button(kind, orientation):
    # Edge 0 and 2 pictures lie flat, the side picture stands upright.
    size = {"top": (65.7, 37.6), "bottom": (65.8, 37.7), "side": (37.6, 65.7)}[orientation]
    w, h = size
    cx, cy = w / 2, h / 2
    defs = linear(f"edgeButton{kind}{orientation}", 0, 0, 0, h, "#393939", "#20283B")
    body = (f'<rect x="1" y="1" width="{fmt(w - 2)}" height="{fmt(h - 2)}" rx="8" fill="url(#edgeButton{kind}{orientation})" '
            f'stroke="#21293B" stroke-width="1"/>\n')
    if kind == "plus":
        body += plus_glyph(cx, cy)
    else:
        body += lock_glyph(cx, cy + 0.5, kind == "closed_lock")
    write(f"edge_panel_{kind}_{orientation}.svg", fmt(w), fmt(h), body, defs)


def edge_panel_art():
    edge_panel_background("edge_panel_top.svg", False)
    edge_panel_background("edge_panel_bottom.svg", False)
    edge_panel_background("edge_panel_side.svg", True)
    for kind in ("plus", "open_lock", "closed_lock"):
        for orientation in ("top", "bottom", "side"):
            edge_panel_button(kind, orientation)


def main():
    os.makedirs(OUT, exist_ok=True)
    for theme in THEMES:
        view_background(theme, f"skin_view_background_{theme}.svg")
        home_background(theme)
        footer_background(theme)
        footer_badge(theme)
        side_panel(theme, f"skin_side_panel_{theme}.svg", 205)
        side_panel(theme, f"skin_home_side_panel_{theme}.svg", 200)
    store_background("light", 1440, 1024)
    store_background("dark", 620, 617)
    update_background()
    settings_glyph()
    logo()
    head_tracking("on")
    head_tracking("off")
    ribbon_warning()
    sonar_icon()
    edge_panel_art()


if __name__ == "__main__":
    main()

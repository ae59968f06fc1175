#!/usr/bin/python3
"""Draws the program's own pictures: the two menu logos, the three language flags, the two
author pictures and the application icon (PNG at the hicolor sizes and a scalable SVG).

Run from anywhere:  /usr/bin/python3 scripts/generate_images.py
Needs Pillow (Debian: python3-pil). Output is deterministic, so the committed files only change
when this script does.

Everything is drawn several times larger than the file and reduced, which gives smooth edges.
The flags are drawn at exactly the size the menu shows them (27 x 18 px inside the 28 x 20
icon area), so the program shows them without resampling; they are reduced by plain area
averaging, which keeps stripe edges that fall on pixel boundaries sharp (a Lanczos filter
would ring there).
"""

import math
import os

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
IMAGES = os.path.join(ROOT, "resources", "images")
ICONS = os.path.join(ROOT, "packaging", "icons", "hicolor")

PARTICLE = (33, 90, 147)        # the particle colour of the simulation page
SELECTED = (255, 68, 68)        # a selected particle
HIST_X = (139, 183, 215)        # the three histogram colours
HIST_Y = (249, 173, 108)
HIST_R = (141, 211, 141)
INK = (52, 64, 80)


def supersampled(size, scale, background, draw_fn, mode="RGB", resample=Image.LANCZOS):
    """Calls draw_fn(draw, s) on a canvas `scale` times larger (s maps file pixels to canvas
    pixels) and returns the canvas reduced to `size` (Lanczos unless told otherwise)."""
    w, h = size
    big = Image.new(mode, (w * scale, h * scale), background)
    draw_fn(ImageDraw.Draw(big), lambda v: v * scale, big)
    if mode == "RGBA":   # resample premultiplied, so transparent pixels lend no colour
        return big.convert("RGBa").resize(size, resample).convert("RGBA")
    return big.resize(size, resample)


# ---------------------------------------------------------------- flags

FLAG_SIZE = (27, 18)   # 3:2, the proportion of all three flags as drawn here
FLAG_SCALE = 16


def flag_outline(img):
    """A faint edge, so white parts of a flag stay visible on the white flag button."""
    px = img.load()
    w, h = img.size
    for x in range(w):
        for y in range(h):
            if x in (0, w - 1) or y in (0, h - 1):
                r, g, b = px[x, y]
                px[x, y] = tuple(int(round(c * 0.78 + 96 * 0.22)) for c in (r, g, b))
    return img


def flag_russia():
    def draw(d, s, img):
        w, h = img.size
        d.rectangle([0, 0, w, h / 3], fill=(255, 255, 255))
        d.rectangle([0, h / 3, w, 2 * h / 3], fill=(0, 57, 166))
        d.rectangle([0, 2 * h / 3, w, h], fill=(213, 43, 30))
    return flag_outline(supersampled(FLAG_SIZE, FLAG_SCALE, (255, 255, 255), draw,
                                     resample=Image.BOX))


def flag_united_kingdom():
    """The Union Flag: St George's cross fimbriated white over the saltires of St Andrew
    (white) and St Patrick (red). The red saltire is counterchanged: in the hoist half the
    broad white lies above it, in the fly half below it. Widths follow the official
    construction on a flag 30 units high (red cross 6, its white edging 2, white saltire 6,
    red saltire 2), here in a 3:2 field with the saltires running corner to corner."""
    blue, red, white = (1, 33, 105), (200, 16, 46), (255, 255, 255)
    w, h = FLAG_SIZE[0] * FLAG_SCALE, FLAG_SIZE[1] * FLAG_SCALE
    u = h / 30.0
    slope = h / w
    norm = math.sqrt(1 + slope * slope)
    big = Image.new("RGB", (w, h), blue)
    px = big.load()
    for yi in range(h):
        for xi in range(w):
            x = xi + 0.5 - w / 2
            y = yi + 0.5 - h / 2   # screen coordinates: y grows downwards
            colour = blue
            # Each quarter holds one arm of the saltire: top-left and bottom-right lie on
            # the diagonal y = slope*x, the other two on y = -slope*x.
            k = slope if (x < 0) == (y < 0) else -slope
            offset = (y - k * x) / norm   # > 0 below the diagonal (screen)
            if abs(offset) <= 3 * u:
                colour = white
            hoist = x < 0
            red_side = offset > 0 if hoist else offset < 0
            if red_side and abs(offset) <= 2 * u:
                colour = red
            if abs(x) <= 5 * u or abs(y) <= 5 * u:
                colour = white
            if abs(x) <= 3 * u or abs(y) <= 3 * u:
                colour = red
            px[xi, yi] = colour
    return flag_outline(big.resize(FLAG_SIZE, Image.BOX))


def star_points(cx, cy, r, toward_angle):
    """A five-pointed star with one point at `toward_angle` (radians, screen coordinates)."""
    inner = r * math.sin(math.radians(18)) / math.sin(math.radians(54))
    pts = []
    for k in range(10):
        a = toward_angle + k * math.pi / 5
        rr = r if k % 2 == 0 else inner
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return pts


def flag_china():
    """The flag of China on its 30 x 20 grid: the large star of radius 3 centred at (5, 5)
    with a point upwards; four small stars of radius 1 at (10, 2), (12, 4), (12, 7), (10, 9),
    each with one point towards the centre of the large star."""
    red, yellow = (238, 28, 37), (255, 255, 0)

    def draw(d, s, img):
        w, h = img.size
        g = w / 30.0
        d.rectangle([0, 0, w, h], fill=red)
        d.polygon(star_points(5 * g, 5 * g, 3 * g, -math.pi / 2), fill=yellow)
        for cx, cy in ((10, 2), (12, 4), (12, 7), (10, 9)):
            toward = math.atan2(5 - cy, 5 - cx)
            d.polygon(star_points(cx * g, cy * g, 1 * g, toward), fill=yellow)
    return flag_outline(supersampled(FLAG_SIZE, FLAG_SCALE, red, draw, resample=Image.BOX))


# ---------------------------------------------------------------- logos

LOGO_SIZE = (540, 540)


def logo_vessel():
    """Particles in a vessel: a rounded container with moving particles, two of them picked
    out as a pair joined by a dashed line."""
    particles = [
        (150, 170, (-1.0, 0.4)), (260, 130, (0.7, 0.8)), (380, 175, (-0.6, -0.9)),
        (190, 280, (0.9, -0.3)), (330, 300, (-0.8, 0.5)), (420, 300, (0.2, 1.0)),
        (140, 400, (0.6, 0.8)), (250, 395, (-0.9, -0.5)), (385, 410, (1.0, -0.2)),
    ]

    def draw(d, s, img):
        d.rounded_rectangle([s(70), s(70), s(470), s(470)], radius=s(46),
                            outline=PARTICLE, width=s(16))
        for x, y, (vx, vy) in particles:
            for t in range(1, 4):   # a short fading trail behind each particle
                fade = 0.22 * (4 - t)
                c = tuple(int(255 - (255 - ch) * fade) for ch in (120, 160, 200))
                r = 18 - 3 * t
                tx, ty = x - vx * 24 * t, y - vy * 24 * t
                if not (112 <= tx <= 428 and 112 <= ty <= 428):
                    break   # the trail stays inside the vessel
                d.ellipse([s(tx - r), s(ty - r), s(tx + r), s(ty + r)], fill=c)
        a, b = particles[1], particles[4]
        steps = 9
        for k in range(steps):   # dashed line between the selected pair
            if k % 2:
                continue
            x0 = a[0] + (b[0] - a[0]) * k / steps
            y0 = a[1] + (b[1] - a[1]) * k / steps
            x1 = a[0] + (b[0] - a[0]) * (k + 1) / steps
            y1 = a[1] + (b[1] - a[1]) * (k + 1) / steps
            d.line([s(x0), s(y0), s(x1), s(y1)], fill=SELECTED, width=s(6))
        for i, (x, y, _) in enumerate(particles):
            colour = SELECTED if i in (1, 4) else PARTICLE
            d.ellipse([s(x - 22), s(y - 22), s(x + 22), s(y + 22)], fill=colour)
    return supersampled(LOGO_SIZE, 3, (255, 255, 255), draw)


def logo_histogram():
    """A density histogram of a bell-shaped distribution with its smooth curve."""
    def draw(d, s, img):
        left, right, base, top = 90, 470, 450, 90
        bins = 11
        width = (right - left) / bins
        peak = 1.0
        for i in range(bins):
            centre = -2.5 + 5.0 * (i + 0.5) / bins
            height = peak * math.exp(-centre * centre / 2.0)
            x0 = left + i * width
            y0 = base - height * (base - top - 30)
            colour = HIST_X if i < 4 else (HIST_R if i < 7 else HIST_Y)
            d.rectangle([s(x0 + 3), s(y0), s(x0 + width - 3), s(base)], fill=colour,
                        outline=tuple(max(0, c - 60) for c in colour), width=s(3))
        curve = []
        for k in range(121):
            x = left + (right - left) * k / 120
            centre = -2.5 + 5.0 * k / 120
            curve.append((s(x), s(base - math.exp(-centre * centre / 2.0) * (base - top - 30))))
        d.line(curve, fill=PARTICLE, width=s(8), joint="curve")
        d.line([s(left - 20), s(base), s(right + 20), s(base)], fill=INK, width=s(10))
        d.line([s(left - 10), s(base + 10), s(left - 10), s(top - 20)], fill=INK, width=s(10))
    return supersampled(LOGO_SIZE, 3, (255, 255, 255), draw)


# ---------------------------------------------------------------- author pictures

AUTHOR_SIZE = (800, 1000)


def author_picture(card_top, card_bottom, emblem):
    """A neutral illustrated silhouette (head and shoulders, no face) on a tinted card, with a
    small emblem of the person's part in the project."""
    w, h = AUTHOR_SIZE
    scale = 2
    big = Image.new("RGB", (w * scale, h * scale), (255, 255, 255))
    d = ImageDraw.Draw(big)
    s = lambda v: v * scale
    # Vertical gradient card; every colour keeps a channel well below the near-white
    # threshold, so only the margin around the card turns transparent.
    x0, y0, x1, y1 = 60, 60, w - 60, h - 60
    for y in range(s(y0), s(y1)):
        t = (y - s(y0)) / (s(y1) - s(y0))
        c = tuple(int(card_top[i] + (card_bottom[i] - card_top[i]) * t) for i in range(3))
        d.line([s(x0), y, s(x1), y], fill=c)
    body = (70, 84, 104)
    d.rounded_rectangle([s(170), s(650), s(630), s(1100)], radius=s(200), fill=body)  # shoulders
    d.rectangle([s(345), s(560), s(455), s(700)], fill=body)                           # neck
    d.ellipse([s(265), s(250), s(535), s(590)], fill=body)                             # head
    emblem(d, s)
    # Round the card's corners and cut off what reaches past its lower edge.
    mask = Image.new("L", big.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle([s(x0), s(y0), s(x1), s(y1)], radius=s(60), fill=255)
    big = Image.composite(big, Image.new("RGB", big.size, (255, 255, 255)), mask)
    return big.resize(AUTHOR_SIZE, Image.LANCZOS)


def emblem_interface(d, s):
    """A screen showing a histogram: the interface and graphics."""
    d.rounded_rectangle([s(500), s(680), s(700), s(830)], radius=s(14), fill=(40, 48, 60))
    d.rectangle([s(514), s(694), s(686), s(816)], fill=(236, 240, 232))
    for i, (hgt, col) in enumerate(((40, HIST_X), (80, HIST_R), (100, HIST_R), (60, HIST_Y),
                                    (30, HIST_Y))):
        x = 526 + i * 31
        d.rectangle([s(x), s(806 - hgt), s(x + 24), s(806)], fill=col)
    d.rectangle([s(585), s(830), s(615), s(860)], fill=(40, 48, 60))
    d.rounded_rectangle([s(545), s(856), s(655), s(872)], radius=s(6), fill=(40, 48, 60))


def emblem_physics(d, s):
    """Particles in a vessel: the physics model."""
    d.ellipse([s(500), s(680), s(700), s(880)], fill=(236, 240, 232), outline=PARTICLE,
              width=s(10))
    for x, y, c in ((560, 740, PARTICLE), (640, 760, PARTICLE), (585, 825, SELECTED),
                    (650, 830, PARTICLE), (545, 790, PARTICLE)):
        d.ellipse([s(x - 14), s(y - 14), s(x + 14), s(y + 14)], fill=c)


# ---------------------------------------------------------------- application icon

# The icon's shapes on its 256-unit grid, shared by the PNG and SVG versions so the two
# cannot drift apart.
ICON_PARTICLES = ((74, 78, False), (128, 112, True), (178, 72, False), (100, 130, False),
                  (186, 128, False))
ICON_BARS = ((18, HIST_X), (40, HIST_R), (56, HIST_R), (40, HIST_R), (18, HIST_Y))


def app_icon(size):
    def draw(d, s, img):
        k = size / 256

        def t(v):
            return s(v * k)
        d.rounded_rectangle([t(8), t(8), t(248), t(248)], radius=t(44), fill=PARTICLE + (255,))
        d.rounded_rectangle([t(36), t(36), t(220), t(160)], radius=t(16),
                            outline=(255, 255, 255, 255), width=max(1, int(t(9))))
        for x, y, selected in ICON_PARTICLES:
            c = SELECTED if selected else (255, 255, 255)
            d.ellipse([t(x - 13), t(y - 13), t(x + 13), t(y + 13)], fill=c + (255,))
        for i, (hgt, colour) in enumerate(ICON_BARS):
            x = 52 + i * 32
            d.rectangle([t(x), t(226 - hgt), t(x + 26), t(226)], fill=colour + (255,))
    return supersampled((size, size), 4, (0, 0, 0, 0), draw, mode="RGBA")


def app_icon_svg():
    """The same icon as vector shapes, for the hicolor theme's scalable size. Pillow draws a
    rectangle's outline inside its box, so the vessel's stroke is inset by half its width."""
    def rgb(c):
        return "#%02x%02x%02x" % c
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" '
        'viewBox="0 0 256 256">',
        '  <rect x="8" y="8" width="240" height="240" rx="44" fill="%s"/>' % rgb(PARTICLE),
        '  <rect x="40.5" y="40.5" width="175" height="115" rx="11.5" fill="none" '
        'stroke="#ffffff" stroke-width="9"/>',
    ]
    for x, y, selected in ICON_PARTICLES:
        fill = rgb(SELECTED) if selected else "#ffffff"
        lines.append('  <circle cx="%d" cy="%d" r="13" fill="%s"/>' % (x, y, fill))
    for i, (hgt, colour) in enumerate(ICON_BARS):
        lines.append('  <rect x="%d" y="%d" width="26" height="%d" fill="%s"/>'
                     % (52 + i * 32, 226 - hgt, hgt, rgb(colour)))
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def main():
    os.makedirs(IMAGES, exist_ok=True)
    flag_russia().save(os.path.join(IMAGES, "rus.png"), optimize=True)
    flag_united_kingdom().save(os.path.join(IMAGES, "eng.png"), optimize=True)
    flag_china().save(os.path.join(IMAGES, "china.png"), optimize=True)
    logo_vessel().save(os.path.join(IMAGES, "vandor_logo.png"), optimize=True)
    logo_histogram().save(os.path.join(IMAGES, "pelmit_logo.png"), optimize=True)
    author_picture((196, 216, 236), (226, 234, 244), emblem_interface).save(
        os.path.join(IMAGES, "author1.jpg"), quality=90)
    author_picture((214, 232, 208), (234, 240, 226), emblem_physics).save(
        os.path.join(IMAGES, "author2.jpg"), quality=90)
    for size in (48, 64, 128, 256):
        out = os.path.join(ICONS, "%dx%d" % (size, size), "apps")
        os.makedirs(out, exist_ok=True)
        app_icon(size).save(os.path.join(out, "statphys-lab.png"), optimize=True)
    out = os.path.join(ICONS, "scalable", "apps")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "statphys-lab.svg"), "w", encoding="utf-8") as f:
        f.write(app_icon_svg())


if __name__ == "__main__":
    main()

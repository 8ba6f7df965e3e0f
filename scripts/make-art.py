#!/usr/bin/env python3
"""Generates the installer's art into res/art/: the bitmaps, the hand cursor
and the program icon. The output is the same, byte for byte, on every run.

    python3 scripts/make-art.py [--preview DIR]

--preview also writes art-preview-choose.png and art-preview-finish.png into
DIR: both screens composed as the installer paints them, for a look.

Needs Pillow (Debian: python3-pil) and the DejaVu fonts (fonts-dejavu-core);
takes about 15 seconds, most of it fitting the background's palette.
Element bitmaps are drawn over the background with pure white (0xFFFFFF)
transparent, so every opaque pixel here is kept at or below 0xFEFEFE, and no
palette entry but the transparent one is white.

The bitmaps are written by the script's own BMP writer, each in the smallest
form: 8-bit palette, run-length encoded (BI_RLE8) where that is smaller, which
it is for all of them today. The background and the finish picture have more
than 256 colours: their palettes keep the flat colours exactly and dither the
rest, the vortex above all (to_palette).
"""

import io
import math
import os
import random
import struct
import sys

try:
    from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont
except ImportError:
    # A python3 of its own (pyenv, venv) may lack Pillow; Debian's has it.
    if os.path.exists("/usr/bin/python3") and sys.executable != "/usr/bin/python3":
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("make-art.py needs Pillow: apt-get install python3-pil")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "res", "art")
FONTS = "/usr/share/fonts/truetype/dejavu"

W, H = 600, 320          # background, and the window's client area
FINISH_H = 298           # the finish picture covers the panel, not the band
BAND_TOP = 296           # the dark band that carries the hint line and buttons
TILE = (16, 16, 272, 226)  # the vortex picture; left of the check box column

WHITE = (255, 255, 255)  # the transparent colour of every element bitmap
NEAR_WHITE = (254, 254, 254)
INK = (22, 28, 54)       # dark navy: frame, headings
BAND_HI = (34, 40, 74)   # band gradient, top to bottom
BAND_LO = (16, 19, 40)
CYAN = (70, 205, 255)
VIOLET = (132, 96, 255)
MAGENTA = (226, 84, 206)

# Where the installer draws the elements (client pixels).
POS_CANCEL = (537, 299)
POS_INSTALL = (475, 299)
POS_FINISH = (535, 299)
POS_BADGE32 = (480, 236)
POS_BADGE64 = (510, 236)
POS_CHECKBOX = (290, 100)
POS_LINK = (458, 20)

# Display scaling. Every set of pictures is drawn for one DPI (96 = 100 %); positions and
# sizes above are at 96 and go through sc(), which rounds as the installer's ScaleToDpi
# does (MulDiv: to the nearest, halves away from zero). A rectangle is scaled by its edges,
# so pictures that meet at 96 meet at every scale. fs() scales lengths that are not
# pixel edges (radii, blur, line widths); at 96 both give back the value itself, so the
# 100 % set stays what it always was, byte for byte.
SETS = (96, 120, 144, 192, 288)  # 100, 125, 150, 200 and 300 %
DPI = 96                         # the set being drawn; set by main()


def sc(v):
    """v pixels at 96 DPI, at DPI: the nearest integer, halves away from zero (MulDiv)."""
    n = abs(v) * DPI * 2 + 96
    r = n // 192
    return r if v >= 0 else -r


def fs(v):
    """A length at 96 DPI at DPI, unrounded; v itself at 96."""
    return v if DPI == 96 else v * DPI / 96.0


def sc_box(box):
    return tuple(sc(v) for v in box)


def font(name, size):
    return ImageFont.truetype(os.path.join(FONTS, name), size)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def no_white(img):
    """Moves pure white to 0xFEFEFE so that no opaque pixel turns transparent."""
    px = img.load()
    for y in range(img.height):
        for x in range(img.width):
            if px[x, y] == WHITE:
                px[x, y] = NEAR_WHITE
    return img


def coverage(size, draw_fn, ss=8):
    """An anti-aliased mask ("L") of shapes drawn by draw_fn(draw, scale) at ss times the size."""
    w, h = size
    big = Image.new("L", (w * ss, h * ss), 0)
    draw_fn(ImageDraw.Draw(big), ss)
    return big.resize((w, h), Image.BOX)


def vertical_gradient(size, top, bottom):
    w, h = size
    img = Image.new("RGB", size)
    d = ImageDraw.Draw(img)
    for y in range(h):
        d.line([(0, y), (w - 1, y)], fill=mix(top, bottom, y / max(1, h - 1)))
    return img


def text_box(draw, text, fnt):
    """Ink box of text drawn at the origin: (left, top, right, bottom)."""
    return draw.textbbox((0, 0), text, font=fnt)


def draw_text_at(draw, xy, text, fnt, fill, anchor_ink=True):
    """Draws text so that its ink's top-left corner lands on xy."""
    if anchor_ink:
        l, t, _, _ = text_box(draw, text, fnt)
        xy = (xy[0] - l, xy[1] - t)
    draw.text(xy, text, font=fnt, fill=fill)


# ---------------------------------------------------------------- vortex


def vortex_field(size, center, radius, arms=3, twist=2.4, sharp=3.2, seed=581, stars=True,
                 gain=1.0, bloom=0.7):
    """Renders the luminous vortex: glowing log-spiral arms around a white-hot core,
    on a deep night-blue ground with a few stars. Returns an RGB image."""
    w, h = size
    cx, cy = center
    img = Image.new("RGB", size)
    px = img.load()
    k = 2.0
    norm = 1.0 - math.exp(-k)
    for y in range(h):
        for x in range(w):
            dx = (x + 0.5 - cx) / radius
            dy = (y + 0.5 - cy) / radius
            r = math.hypot(dx, dy)
            th = math.atan2(dy, dx)
            ph = arms * (th + twist * math.log(r + 0.03))
            # broad bright arms, and a fainter trailing set between them
            a1 = (0.5 + 0.5 * math.cos(ph)) ** sharp
            a2 = (0.5 + 0.5 * math.cos(ph + 2.3)) ** (sharp * 2.5)
            env = math.exp(-(r / 0.74) ** 2.2) * min(1.0, r / 0.12)
            arm = (a1 * 1.25 + a2 * 0.45) * env * gain
            core = math.exp(-(r / 0.075) ** 2) * 2.2
            halo = math.exp(-(r / 0.24) ** 2) * 0.45
            # colour runs from cyan near the core through violet to magenta
            if r < 0.42:
                col = mix(CYAN, VIOLET, r / 0.42)
            else:
                col = mix(VIOLET, MAGENTA, min(1.0, (r - 0.42) / 0.5))
            gnd = mix((7, 9, 26), (22, 18, 58), math.exp(-(r / 0.9) ** 2))
            out = []
            for i in range(3):
                v = gnd[i] / 255.0 + col[i] / 255.0 * (arm + halo) + core
                out.append(min(255, int(255 * (1.0 - math.exp(-k * v)) / norm + 0.5)))
            px[x, y] = tuple(out)
    # bloom: a blurred, dimmed copy screened over the image makes the arms glow
    glow = img.filter(ImageFilter.GaussianBlur(radius * 0.07)).point(lambda v: int(v * bloom))
    img = ImageChops.screen(img, glow)
    if not stars:
        return img
    # stars and sparks (fixed seed), added as light
    rnd = random.Random(seed)
    layer = Image.new("RGB", size)
    d = ImageDraw.Draw(layer)
    unit = radius / 100.0
    area = 1 if DPI == 96 else (DPI / 96.0) ** 2  # the same stars, at their scaled places
    for _ in range(int(w * h / (1400 * area))):
        x = rnd.uniform(0, w)
        y = rnd.uniform(0, h)
        b = rnd.uniform(0.2, 0.85) ** 1.5
        s = rnd.choice((0.9, 1.1, 1.4, 2.0)) * unit
        c = mix((140, 170, 255), (255, 240, 255), rnd.random())
        d.ellipse([x - s / 2, y - s / 2, x + s / 2, y + s / 2], fill=tuple(int(v * b) for v in c))
    # sparks strewn along the arms
    for _ in range(int(w * h / (2200 * area))):
        t = rnd.uniform(0.15, 0.85)
        arm_i = rnd.randrange(arms)
        th = (2 * math.pi * arm_i) / arms - twist * math.log(t + 0.03) + rnd.gauss(0, 0.12)
        x = cx + math.cos(th) * t * radius
        y = cy + math.sin(th) * t * radius
        s = rnd.choice((1.0, 1.3, 1.8)) * unit
        b = rnd.uniform(0.4, 1.0)
        d.ellipse([x - s / 2, y - s / 2, x + s / 2, y + s / 2], fill=(int(255 * b),) * 3)
    layer = ImageChops.add(layer, layer.filter(ImageFilter.GaussianBlur(1.2 * unit)))
    return ImageChops.screen(img, layer)


def rounded_paste(dst, src, box, radius, ss=8):
    """Pastes src into dst at box with anti-aliased rounded corners."""
    x0, y0, x1, y1 = box
    mask = coverage((x1 - x0, y1 - y0),
                    lambda d, s: d.rounded_rectangle([0, 0, (x1 - x0) * s - 1, (y1 - y0) * s - 1],
                                                     radius * s, fill=255), ss)
    dst.paste(src, (x0, y0), mask)


# ---------------------------------------------------------------- background


def fill_edges(d, left, top, right, bottom, fill):
    """Fills the pixels left..right-1, top..bottom-1 (scaled edges), when there are any."""
    if right > left and bottom > top:
        d.rectangle([left, top, right - 1, bottom - 1], fill=fill)


def make_panel():
    """The framed, lightly striped panel and the dark bottom band, without the picture."""
    sw, sh, band_top = sc(W), sc(H), sc(BAND_TOP)
    img = vertical_gradient((sw, sh), (247, 249, 253), (229, 234, 244))
    px = img.load()
    # diagonal pinstripes, faint enough that text over them stays crisp
    for y in range(band_top):
        for x in range(sw):
            if (x + y) * 96 // DPI % 7 < 2:
                r, g, b = px[x, y]
                px[x, y] = (r - 5, g - 4, b - 3)
    d = ImageDraw.Draw(img)
    band = vertical_gradient((sw, sh - band_top), BAND_HI, BAND_LO)
    img.paste(band, (0, band_top))
    # a luminous seam between panel and band: cyan through violet to magenta
    for x in range(sw):
        t = x / (sw - 1)
        c = mix(CYAN, VIOLET, t * 2) if t < 0.5 else mix(VIOLET, MAGENTA, t * 2 - 1)
        panel = px[x, sc(BAND_TOP - 2) - 1]
        for y in range(sc(BAND_TOP - 1), band_top):
            d.point((x, y), fill=c)
        for y in range(sc(BAND_TOP - 2), sc(BAND_TOP - 1)):
            d.point((x, y), fill=mix(c, panel, 0.6))
    # frame: dark outer line, light inner line on the panel
    fill_edges(d, 0, 0, sw, sc(1), INK)
    fill_edges(d, 0, sc(H - 1), sw, sh, INK)
    fill_edges(d, 0, 0, sc(1), sh, INK)
    fill_edges(d, sc(W - 1), 0, sw, sh, INK)
    fill_edges(d, sc(1), sc(1), sc(W - 1), sc(2), (252, 253, 255))
    fill_edges(d, sc(1), sc(1), sc(2), sc(BAND_TOP - 2), (252, 253, 255))
    fill_edges(d, sc(W - 2), sc(1), sc(W - 1), sc(BAND_TOP - 2), (214, 220, 232))
    return img


def make_picture():
    """The vortex tile, with its soft drop shadow drawn onto a transparent layer."""
    x0, y0, x1, y1 = sc_box(TILE)
    tw, th = x1 - x0, y1 - y0
    ss = 2
    big = vortex_field((tw * ss, th * ss), (tw * ss * 0.5, th * ss * 0.47), th * ss * 0.50)
    return big.resize((tw, th), Image.LANCZOS)


def make_background():
    img = make_panel()
    sw, sh = sc(W), sc(H)
    tile = sc_box(TILE)
    x0, y0, x1, y1 = tile
    # soft shadow under the tile
    shadow = Image.new("L", (sw, sh), 0)
    ImageDraw.Draw(shadow).rounded_rectangle(
        [sc(TILE[0] + 1), sc(TILE[1] + 3), sc(TILE[2] + 1), sc(TILE[3] + 4)], fs(12), fill=90)
    shadow = shadow.filter(ImageFilter.GaussianBlur(fs(4)))
    img.paste(Image.new("RGB", (sw, sh), (40, 46, 80)), (0, 0), shadow)
    rounded_paste(img, make_picture(), tile, fs(11))
    d = ImageDraw.Draw(img)
    # a thin rim that catches the light
    b1 = fs(1)
    rim = coverage((x1 - x0, y1 - y0), lambda dd, s: (
        dd.rounded_rectangle([0, 0, (x1 - x0) * s - 1, (y1 - y0) * s - 1], fs(11) * s, fill=255),
        dd.rounded_rectangle([b1 * s, b1 * s, (x1 - x0 - b1) * s - 1, (y1 - y0 - b1) * s - 1], fs(10) * s,
                             fill=0)))
    img.paste(Image.new("RGB", rim.size, (96, 104, 170)), (x0, y0), rim)
    # caption in the tile, under the vortex
    cap = font("DejaVuSans-Bold.ttf", sc(9))
    text = "F I L T E R   P L U G - I N"
    l, t, r, b = text_box(d, text, cap)
    draw_text_at(d, ((x0 + x1) // 2 - (r - l) // 2, y1 - sc(18)), text, cap, (150, 160, 220))
    # the product name beside the picture, under the link and above the check box
    name = font("DejaVuSans-Bold.ttf", sc(31))
    draw_text_at(d, (sc(290), sc(45)), "Lumivortex", name, INK)
    # accent under the name
    a0, a1 = sc(290), sc(352)
    for x in range(a0, a1):
        t = (x - a0) / (a1 - a0 - 1)
        d.line([(x, sc(78)), (x, sc(80) - 1)], fill=mix(CYAN, VIOLET, t))
    sub = font("DejaVuSans.ttf", sc(11))
    draw_text_at(d, (sc(358), sc(75)), "Setup", sub, (96, 104, 136))
    return no_white(img)


# ---------------------------------------------------------------- finish picture


def make_finish(bg):
    """The finish screen: a completion card in the place of the prompt and folder list.
    Pixels equal to the background become white, so the background (and the link,
    drawn before the picture) shows through them exactly."""
    full = bg.crop((0, 0, sc(W), sc(FINISH_H)))
    d = ImageDraw.Draw(full)
    card = (16, 230, 584, 284)
    x0, y0, x1, y1 = sc_box(card)
    # card: light, green-tinted, thin border, soft shadow
    shadow = Image.new("L", full.size, 0)
    ImageDraw.Draw(shadow).rounded_rectangle([x0, sc(card[1] + 2), x1, sc(card[3] + 2)], fs(8), fill=70)
    shadow = shadow.filter(ImageFilter.GaussianBlur(fs(3)))
    full.paste(Image.new("RGB", full.size, (60, 80, 110)), (0, 0), shadow)
    fill = vertical_gradient((x1 - x0, y1 - y0), (244, 252, 247), (226, 244, 233))
    body = coverage((x1 - x0, y1 - y0), lambda dd, s: dd.rounded_rectangle(
        [0, 0, (x1 - x0) * s - 1, (y1 - y0) * s - 1], fs(8) * s, fill=255))
    full.paste(fill, (x0, y0), body)
    b1 = fs(1)
    edge = coverage((x1 - x0, y1 - y0), lambda dd, s: (
        dd.rounded_rectangle([0, 0, (x1 - x0) * s - 1, (y1 - y0) * s - 1], fs(8) * s, fill=255),
        dd.rounded_rectangle([b1 * s, b1 * s, (x1 - x0 - b1) * s - 1, (y1 - y0 - b1) * s - 1], fs(7) * s,
                             fill=0)))
    full.paste(Image.new("RGB", edge.size, (120, 190, 150)), (x0, y0), edge)
    # a green disc with a white tick
    cx, cy, rad = card[0] + 30, (card[1] + card[3]) // 2, 17
    disc_box = sc_box((cx - rad, cy - rad, cx + rad + 1, cy + rad + 1))
    dw = disc_box[2] - disc_box[0]
    disc_fill = vertical_gradient((dw, dw), (62, 190, 110), (28, 140, 76))
    disc = coverage((dw, dw), lambda dd, s: dd.ellipse([0, 0, dw * s - 1, dw * s - 1], fill=255))
    full.paste(disc_fill, disc_box[:2], disc)
    tick = coverage((dw, dw), lambda dd, s: dd.line(
        [(fs(9.5) * s, fs(18.5) * s), (fs(15) * s, fs(24) * s), (fs(25.5) * s, fs(12) * s)], fill=255,
        width=int(fs(3.6) * s), joint="curve"))
    full.paste(Image.new("RGB", (dw, dw), NEAR_WHITE), disc_box[:2], tick)
    # the two texts
    big = font("DejaVuSans-Bold.ttf", sc(21))
    small = font("DejaVuSans.ttf", sc(13))
    tx = sc(card[0] + 60)
    draw_text_at(d, (tx, sc(card[1] + 10)), "Installation complete", big, (20, 84, 48))
    draw_text_at(d, (tx, sc(card[1] + 36)), "Please restart Image Editor", small, (40, 60, 70))
    no_white(full)
    out = full.copy()
    po, pb = out.load(), bg.load()
    band = sc(BAND_TOP - 3)
    for y in range(out.height):
        for x in range(out.width):
            # the seam and the band stay the background's own
            if po[x, y] == pb[x, y] or y >= band:
                po[x, y] = WHITE
    return out


# ---------------------------------------------------------------- small elements


def compose_over(bg_crop, face, mask):
    """Face over the background it will sit on; fully uncovered pixels become white."""
    out = Image.composite(face, bg_crop, mask)
    no_white(out)
    po, pm = out.load(), mask.load()
    for y in range(out.height):
        for x in range(out.width):
            if pm[x, y] == 0:
                po[x, y] = WHITE
    return out


def scaled_place(pos, size):
    """(left, top, width, height) at DPI of a picture at pos of size at 96, from its scaled edges."""
    left, top = sc(pos[0]), sc(pos[1])
    return left, top, sc(pos[0] + size[0]) - left, sc(pos[1] + size[1]) - top


def make_button(bg, pos, size, caption, primary):
    left, top, w, h = scaled_place(pos, size)
    size = (w, h)
    crop = bg.crop((left, top, left + w, top + h))
    if primary:
        face = vertical_gradient(size, (124, 118, 255), (70, 64, 214))
        border, highlight, text, shade = (40, 34, 140), (168, 164, 255), NEAR_WHITE, (36, 30, 120)
    else:
        face = vertical_gradient(size, (84, 92, 128), (54, 60, 90))
        border, highlight, text, shade = (18, 20, 40), (120, 128, 166), (232, 236, 246), (20, 22, 44)
    d = ImageDraw.Draw(face)
    fill_edges(d, sc(2), sc(1), w - sc(2), sc(2), highlight)
    fnt = font("DejaVuSans-Bold.ttf", sc(10))
    l, t, r, b = text_box(d, caption, fnt)
    # cap height centred; letters of the captions have no descenders
    tx = (w - (r - l)) // 2
    ty = (h - (b - t)) // 2
    draw_text_at(d, (tx, ty + 1), caption, fnt, shade)
    draw_text_at(d, (tx, ty), caption, fnt, text)
    mask = coverage(size, lambda dd, s: dd.rounded_rectangle([0, 0, w * s - 1, h * s - 1], fs(4) * s, fill=255))
    b1 = fs(1)
    ring = coverage(size, lambda dd, s: (
        dd.rounded_rectangle([0, 0, w * s - 1, h * s - 1], fs(4) * s, fill=255),
        dd.rounded_rectangle([b1 * s, b1 * s, (w - b1) * s - 1, (h - b1) * s - 1], fs(3) * s, fill=0)))
    face.paste(Image.new("RGB", size, border), (0, 0), ring)
    return compose_over(crop, face, mask)


def make_badge(bg, pos, caption):
    left, top, w, h = scaled_place(pos, (20, 19))
    crop = bg.crop((left, top, left + w, top + h))
    # the badge is a 20 x 16 chip centred in its 19 rows
    y0, y1 = fs(1.5), fs(17.5)
    face = vertical_gradient((w, h), (58, 120, 226), (34, 80, 186))
    d = ImageDraw.Draw(face)
    fnt = font("DejaVuSans-Bold.ttf", sc(10))
    l, t, r, b = text_box(d, caption, fnt)
    draw_text_at(d, ((w - (r - l)) // 2, (h - (b - t)) // 2), caption, fnt, NEAR_WHITE)
    mask = coverage((w, h), lambda dd, s: dd.rounded_rectangle(
        [0, y0 * s, w * s - 1, y1 * s - 1], fs(4) * s, fill=255))
    return compose_over(crop, face, mask)


def make_checkbox(bg):
    """Four 13 x 13 frames: unticked, unticked pressed, ticked, ticked pressed."""
    # frames are square (the toolkit takes the strip's height as a frame's width)
    n = sc(13)
    x, y = sc(POS_CHECKBOX[0]), sc(POS_CHECKBOX[1])
    crop = bg.crop((x, y, x + n, y + n))
    strip = Image.new("RGB", (4 * n, n), WHITE)
    b1 = fs(1)
    box = coverage((n, n), lambda d, s: d.rounded_rectangle([0, 0, n * s - 1, n * s - 1], fs(2.5) * s, fill=255))
    ring = coverage((n, n), lambda d, s: (
        d.rounded_rectangle([0, 0, n * s - 1, n * s - 1], fs(2.5) * s, fill=255),
        d.rounded_rectangle([b1 * s, b1 * s, (n - b1) * s - 1, (n - b1) * s - 1], fs(1.6) * s, fill=0)))
    tick = coverage((n, n), lambda d, s: d.line(
        [(fs(2.7) * s, fs(6.6) * s), (fs(5.3) * s, fs(9.4) * s), (fs(10.4) * s, fs(3.3) * s)], fill=255,
        width=int(fs(2.4) * s), joint="curve"))
    for i in range(4):
        pressed = i % 2 == 1
        ticked = i >= 2
        if pressed:
            face = vertical_gradient((n, n), (196, 204, 224), (214, 220, 236))
            border = (30, 40, 84)
        else:
            face = vertical_gradient((n, n), (254, 254, 254), (226, 231, 242))
            border = (74, 84, 120)
        face.paste(Image.new("RGB", (n, n), border), (0, 0), ring)
        if ticked:
            face.paste(Image.new("RGB", (n, n), (34, 86, 204) if not pressed else (20, 58, 160)), (0, 0), tick)
        strip.paste(compose_over(crop, face, box), (i * n, 0))
    return strip


# ---------------------------------------------------------------- cursor and icon


def rgba_to_dib(img):
    """XOR (32-bit BGRA, bottom-up) and AND (1-bit, bottom-up) images of an icon entry."""
    w, h = img.size
    px = img.load()
    xor = bytearray()
    andm = bytearray()
    row_bytes = ((w + 31) // 32) * 4
    for y in range(h - 1, -1, -1):
        bits = bytearray(row_bytes)
        for x in range(w):
            r, g, b, a = px[x, y]
            if a == 0:
                r = g = b = 0
                bits[x // 8] |= 0x80 >> (x % 8)
            xor += bytes((b, g, r, a))
        andm += bits
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 32, 0, len(xor) + len(andm), 0, 0, 0, 0)
    return header + bytes(xor) + bytes(andm)


def png_bytes(img):
    """img as a PNG file, written without time stamps or text, so the bytes repeat."""
    out = io.BytesIO()
    img.save(out, "PNG", optimize=True)
    return out.getvalue()


# Icon entries this large are stored as PNG (Windows reads them so since Vista); smaller ones
# as 32-bit bitmaps with an AND mask, which every reader of icons takes.
ICON_PNG_FROM = 64


def icon_file(entries, kind):
    """An .ico (kind 1) or .cur (kind 2) file; entries are (RGBA image, hotspot or None)."""
    blobs = [png_bytes(img) if img.width >= ICON_PNG_FROM and kind == 1 else rgba_to_dib(img)
             for img, _ in entries]
    out = struct.pack("<HHH", 0, kind, len(entries))
    offset = 6 + 16 * len(entries)
    for (img, hot), blob in zip(entries, blobs):
        w, h = img.size
        if kind == 1:
            f1, f2 = 1, 32          # planes, bits per pixel
        else:
            f1, f2 = hot            # hotspot x, y
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, f1, f2, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)


def make_hand():
    """The pointing hand: white with a dark outline, index finger up. Hotspot at its tip."""
    ss = 8
    size = sc(32)
    k = fs(1)

    def shape(d, s, grow):
        g = grow * s
        s = s * k  # the shape's coordinates are at 96 DPI

        def rr(x0, y0, x1, y1, r):
            d.rounded_rectangle([x0 * s - g, y0 * s - g, x1 * s + g, y1 * s + g], r * s + g, fill=255)

        rr(9, 1, 14, 17, 2.5)          # index finger
        rr(13, 9, 18, 18, 2.3)         # middle
        rr(17, 10, 22, 19, 2.3)        # ring
        rr(21, 11.5, 25.5, 20, 2.2)    # little
        rr(9, 15, 25.5, 27, 4.5)       # palm
        rr(11, 25, 24, 30, 1.2)        # wrist
        # thumb, angled up from the palm
        d.polygon([(4.5 * s - g, 17.5 * s), (7 * s, 15 * s - g), (11 * s + g, 19 * s),
                   (11 * s + g, 24 * s + g), (8 * s, 23 * s + g)], fill=255)
        d.ellipse([3.8 * s - g, 15.3 * s - g, 7.6 * s + g, 19.2 * s + g], fill=255)

    big_out = Image.new("L", (size * ss, size * ss), 0)
    shape(ImageDraw.Draw(big_out), ss, fs(1.1))
    big_in = Image.new("L", (size * ss, size * ss), 0)
    shape(ImageDraw.Draw(big_in), ss, 0)
    # creases between the fingers and at the thumb, in outline colour
    dcr = ImageDraw.Draw(big_in)
    u = ss * k
    for x0, y0, y1 in ((13.5, 9.0, 13.5), (17.5, 10.0, 14.5), (21.5, 11.5, 16.0)):
        dcr.line([(x0 * u, y0 * u), (x0 * u, y1 * u)], fill=0, width=int(u))
    dcr.line([(7.0 * u, 19.0 * u), (10.6 * u, 21.6 * u)], fill=0, width=int(u))
    dcr.line([(12 * u, 26.2 * u), (23 * u, 26.2 * u)], fill=0, width=int(u))
    alpha = big_out.resize((size, size), Image.BOX)
    white = big_in.resize((size, size), Image.BOX)
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    pa, pw, pi = alpha.load(), white.load(), img.load()
    for y in range(size):
        for x in range(size):
            a = pa[x, y]
            if a == 0:
                continue
            # colour over the outline: white where the hand's inside covers the pixel
            v = min(255, int(round(255 * pw[x, y] / a)))
            pi[x, y] = (v, v, v, a)
    return img, (sc(11), sc(1))


def make_icon_image(size):
    """The vortex on a dark rounded square; the 16 x 16 one with fewer, broader arms."""
    ss = 256 // size
    if size <= 16:
        big = vortex_field((size * ss, size * ss), (size * ss / 2, size * ss / 2), size * ss * 0.52,
                           arms=2, twist=1.6, sharp=2.4, stars=False, gain=1.1, bloom=0.35)
    else:
        big = vortex_field((size * ss, size * ss), (size * ss / 2, size * ss / 2), size * ss * 0.50,
                           arms=3, twist=2.0, sharp=3.0, stars=False, gain=1.0, bloom=0.45)
    img = big.resize((size, size), Image.LANCZOS).convert("RGBA")
    radius = size * 0.22
    mask = coverage((size, size), lambda d, s: d.rounded_rectangle(
        [0, 0, size * s - 1, size * s - 1], radius * s, fill=255))
    img.putalpha(mask)
    return img


# ---------------------------------------------------------------- preview


def preview(art, out_dir):
    """Both screens composed roughly as the installer paints them."""
    bg = art["background.bmp"]
    ui = font("DejaVuSans.ttf", 11)

    def over(dst, elem, pos):
        mask = Image.eval(elem.convert("L"), lambda v: 0)
        pe, pm = elem.load(), mask.load()
        for y in range(elem.height):
            for x in range(elem.width):
                if pe[x, y] != WHITE:
                    pm[x, y] = 255
        dst.paste(elem, pos, mask)

    def link(d):
        d.text(POS_LINK, "www.kestovan.example", font=ui, fill=(0, 0, 255))
        w = d.textlength("www.kestovan.example", font=ui)
        d.line([(POS_LINK[0], POS_LINK[1] + 12), (POS_LINK[0] + w, POS_LINK[1] + 12)], fill=(0, 0, 255))

    choose = bg.copy()
    over(choose, art["cancel.bmp"], POS_CANCEL)
    over(choose, art["install.bmp"], POS_INSTALL)
    over(choose, art["badge32.bmp"], POS_BADGE32)
    over(choose, art["badge64.bmp"], POS_BADGE64)
    over(choose, art["checkbox.bmp"].crop((26, 0, 39, 13)), POS_CHECKBOX)
    d = ImageDraw.Draw(choose)
    link(d)
    d.text((310, 100), "Lumivortex plug-in", font=ui, fill=(0, 0, 0))
    d.text((20, 238), "Select folder where setup will install files:", font=ui, fill=(0, 0, 0))
    # the drop-down list, drawn as a plain combo box
    d.rectangle([16, 260, 580, 280], fill=(255, 255, 255), outline=(122, 122, 122))
    d.rectangle([563, 262, 578, 278], fill=(212, 208, 200), outline=(128, 128, 128))
    d.polygon([(567, 268), (575, 268), (571, 272)], fill=(0, 0, 0))
    d.text((20, 264), "C:\\Program Files\\Image Editor\\Plug-ins\\Kestovan\\", font=ui, fill=(0, 0, 0))
    d.text((20, 301), "Install 32-bit version", font=ui, fill=(255, 255, 255))
    choose.save(os.path.join(out_dir, "art-preview-choose.png"))

    finish = bg.copy()
    over(finish, art["finish_button.bmp"], POS_FINISH)
    link(ImageDraw.Draw(finish))
    over(finish, art["finish.bmp"], (0, 0))
    ImageDraw.Draw(finish).text((20, 301), "Visit kestovan.example", font=ui, fill=(255, 255, 255))
    finish.save(os.path.join(out_dir, "art-preview-finish.png"))

    # element sheet, magnified 4x, for a close look
    sheet = Image.new("RGB", (300, 130), (128, 128, 128))
    x = 4
    for name in ("cancel.bmp", "install.bmp", "finish_button.bmp", "badge32.bmp", "badge64.bmp"):
        sheet.paste(art[name], (x, 4))
        x += art[name].width + 4
    sheet.paste(art["checkbox.bmp"], (4, 28))
    hand, _ = make_hand()
    sheet.paste(hand, (64, 28), hand)
    for i, s in enumerate((32, 16)):
        ic = make_icon_image(s)
        sheet.paste(ic, (100 + i * 40, 28), ic)
    sheet.resize((1200, 520), Image.NEAREST).save(os.path.join(out_dir, "art-preview-elements.png"))


# ---------------------------------------------------------------- palette


# Palettes of pictures with more than 256 colours (see to_palette).
PIN_PIXELS = 100     # a colour covering at least this many pixels keeps an exact entry
PIN_MOST = 128       # and at most this many colours do
FAR_ENTRIES = 48     # entries seeded with the colours farthest from all others
KMEANS_ROUNDS = 25


def by_frequency(counts):
    return [c for c, _ in sorted(counts.items(), key=lambda t: (-t[1], t[0]))]


def nearest_index(palette, candidates):
    """nearest(colour): index of the closest of the candidate entries (squared RGB distance),
    remembered per colour."""
    memo = {}

    def nearest(c):
        i = memo.get(c)
        if i is None:
            r, g, b = c
            best = 1 << 30
            for k in candidates:
                pr, pg, pb = palette[k]
                d = (r - pr) ** 2 + (g - pg) ** 2 + (b - pb) ** 2
                if d < best:
                    best, i = d, k
            memo[c] = i
        return i
    return nearest


def refine(centres, counts):
    """K-means rounds over the distinct colours (weighted by their pixel counts), from centres."""
    for _ in range(KMEANS_ROUNDS):
        nearest = nearest_index(centres, range(len(centres)))
        sums = [[0, 0, 0, 0] for _ in centres]
        for c, n in counts.items():
            s = sums[nearest(c)]
            s[0] += c[0] * n
            s[1] += c[1] * n
            s[2] += c[2] * n
            s[3] += n
        centres = [tuple((s[i] + s[3] // 2) // s[3] for i in range(3)) if s[3] else c
                   for s, c in zip(sums, centres)]
    return centres


def farthest(palette, counts, n):
    """n more entries, each the colour farthest from every entry so far: rare colours far from
    the crowd (the seam's cyan end, the accent line) get entries of their own."""
    palette = list(palette)
    gap = {}
    for c in counts:
        gap[c] = min((c[0] - p[0]) ** 2 + (c[1] - p[1]) ** 2 + (c[2] - p[2]) ** 2 for p in palette)
    added = []
    for _ in range(n):
        c = max(gap, key=lambda c: (gap[c], c))
        if gap[c] == 0:
            break
        added.append(c)
        for d in gap:
            gap[d] = min(gap[d], (d[0] - c[0]) ** 2 + (d[1] - c[1]) ** 2 + (d[2] - c[2]) ** 2)
    return added


def to_palette(img):
    """(palette, indices) of img, indices row by row from the top. A picture of 256 colours or
    fewer keeps every colour exactly. A richer one keeps its frequent colours exactly (every tone
    of the striped panel, the band and the card, so they stay flat and run-length encode well);
    the remaining entries are fitted to the other pixels (median cut, plus the colours farthest
    from it, then k-means), which are Floyd-Steinberg dithered among themselves: an exact pixel
    neither takes nor passes on error. White stays white and no other pixel becomes white, so
    transparency is kept. Deterministic: the same picture gives the same result every run."""
    w, h = img.size
    px = list(img.getdata())
    counts = {}
    for c in px:
        counts[c] = counts.get(c, 0) + 1
    order = by_frequency(counts)
    if len(order) <= 256:
        slot = {c: i for i, c in enumerate(order)}
        return order, [slot[c] for c in px]
    pinned = ([WHITE] if WHITE in counts else []) + [
        c for c in order if counts[c] >= PIN_PIXELS and c != WHITE][:PIN_MOST]
    slot = {c: i for i, c in enumerate(pinned)}
    rest = {c: n for c, n in counts.items() if c not in slot}
    strip = Image.new("RGB", (sum(rest.values()), 1))
    strip.putdata([c for c in px if c not in slot])
    cut = strip.quantize(256 - len(pinned) - FAR_ENTRIES, method=Image.Quantize.MEDIANCUT,
                         dither=Image.Dither.NONE)
    flat = cut.getpalette()
    centres = sorted(set(tuple(flat[3 * i:3 * i + 3]) for _, i in cut.getcolors(256)))
    centres = refine(centres + farthest(pinned + centres, rest, FAR_ENTRIES), rest)
    # an opaque entry may not be white: the toolkit would skip its pixels
    extra = sorted(set(NEAR_WHITE if c == WHITE else c for c in centres) - set(pinned))
    palette = pinned + extra
    nearest = nearest_index(palette, [i for i, c in enumerate(palette) if c != WHITE])
    indices = [0] * (w * h)
    err = [None] * (w * h)
    for y in range(h):
        for x in range(w):
            p = y * w + x
            c = px[p]
            if c in slot:
                indices[p] = slot[c]
                continue
            e = err[p] or (0.0, 0.0, 0.0)
            want = [c[i] + e[i] for i in range(3)]
            i = nearest(tuple(min(255, max(0, int(round(v)))) for v in want))
            indices[p] = i
            d = [want[j] - palette[i][j] for j in range(3)]
            for xx, yy, wt in ((x + 1, y, 7), (x - 1, y + 1, 3), (x, y + 1, 5), (x + 1, y + 1, 1)):
                if 0 <= xx < w and yy < h and px[yy * w + xx] not in slot:
                    q = yy * w + xx
                    o = err[q] or (0.0, 0.0, 0.0)
                    err[q] = tuple(o[j] + d[j] * wt / 16 for j in range(3))
    return palette, indices


# ---------------------------------------------------------------- BMP files


def bmp_file(width, height, bit_count, compression, palette, bits):
    """A bottom-up BMP file: file header, BITMAPINFOHEADER, palette (RGBQUADs), pixel data."""
    quads = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + 40 + len(quads)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bit_count, compression, len(bits),
                       3780, 3780, len(palette), 0)
    return struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset) + info + quads + bits


def rows_24(img):
    w, h = img.size
    px = img.load()
    pad = bytes(-3 * w % 4)
    out = bytearray()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            r, g, b = px[x, y]
            out += bytes((b, g, r))
        out += pad
    return bytes(out)


def rows_8(indices, w, h):
    pad = bytes(-w % 4)
    return b"".join(bytes(indices[y * w:(y + 1) * w]) + pad for y in range(h - 1, -1, -1))


def rle8_row(row, min_run):
    """One row in BI_RLE8: runs of min_run or more pixels as (count, index) pairs; the pixels
    between them in absolute mode (0, n, n indices, padded to a word), which takes n >= 3, so
    one or two leftover pixels go as runs of one. No delta escapes. Absolute blocks stop at
    254 pixels: Wine 8 drops the rest of a row after a block of 255."""
    out = bytearray()
    literal = []

    def flush():
        i = 0
        while i < len(literal):
            n = len(literal) - i
            if n > 254:
                n = 254 if n - 254 >= 3 else n - 3  # what remains must fill an absolute block too
            if n < 3:
                for v in literal[i:i + n]:
                    out.extend((1, v))
            else:
                out.extend((0, n))
                out.extend(literal[i:i + n])
                if n & 1:
                    out.append(0)
            i += n
        literal.clear()

    x = 0
    while x < len(row):
        v = row[x]
        end = x + 1
        while end < len(row) and row[end] == v:
            end += 1
        run = end - x
        if run >= min_run:
            flush()
            while run > 0:
                n = min(run, 255)
                out.extend((n, v))
                run -= n
        else:
            literal.extend(row[x:end])
        x = end
    flush()
    return out


def rle8(indices, w, h):
    """BI_RLE8 pixel data, bottom row first: each row the shortest of a few run thresholds,
    then end of line (0, 0); end of bitmap (0, 1) after the last."""
    out = bytearray()
    for y in range(h - 1, -1, -1):
        row = indices[y * w:(y + 1) * w]
        out += min((rle8_row(row, m) for m in (2, 3, 4, 5, 6, 8)), key=len)
        out += b"\0\0" if y else b"\0\1"
    return bytes(out)


def unrle8(data, w, h):
    """Decodes BI_RLE8 data as written by rle8 (indices from the top); raises on anything else,
    delta escapes included."""
    rows = []
    row = []
    i = 0
    while True:
        n, v = data[i], data[i + 1]
        i += 2
        if n:
            row += [v] * n
        elif v == 0 or v == 1:
            if len(row) != w:
                raise ValueError("row of %d pixels" % len(row))
            rows.append(row)
            row = []
            if v == 1:
                break
        elif v == 2:
            raise ValueError("delta escape")
        else:
            row += list(data[i:i + v])
            i += v + (v & 1)
    if len(rows) != h or i != len(data):
        raise ValueError("%d rows, %d bytes left" % (len(rows), len(data) - i))
    return [v for r in reversed(rows) for v in r]


def save_art(img, name, transparent, folder=OUT):
    """Writes img as the smallest BMP that shows it: 24-bit, 8-bit, or 8-bit run-length encoded
    (BI_RLE8), exact when it has 256 colours or fewer (see to_palette otherwise). Every encoding
    is decoded again and checked. Returns the picture as the installer shows it."""
    w, h = img.size
    palette, indices = to_palette(img)
    encoded = rle8(indices, w, h)
    assert unrle8(encoded, w, h) == indices
    files = [bmp_file(w, h, 8, 1, palette, encoded), bmp_file(w, h, 8, 0, palette, rows_8(indices, w, h))]
    if len(set(img.getdata())) <= 256:
        files.append(bmp_file(w, h, 24, 0, [], rows_24(img)))
    data = min(files, key=len)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
    shown = Image.new("RGB", img.size)
    shown.putdata([palette[i] for i in indices])
    before, after = list(img.getdata()), list(shown.getdata())
    for a, b in zip(before, after):
        # transparent stays transparent, opaque stays opaque (the background has no white at all)
        assert (a == WHITE) == (b == WHITE) and (transparent or b != WHITE), name
    return shown


# ---------------------------------------------------------------- JPEG backgrounds

# The background of every set above 100 % is stored as a JPEG (an RLE8 bitmap of it would be
# 4 to 9 times the bytes): quality and full-resolution colour (4:4:4, no chroma subsampling,
# so the decoder has nothing to interpolate). The installer decodes it with the Windows
# Imaging Component; the other pictures of the set are composed over the background as that
# decoder shows it (decode_like_wic), so their edges meet it exactly.
JPEG_QUALITY = 88


def decode_like_wic(data):
    """The RGB picture of JPEG data as Wine's Windows Imaging Component decodes it: libjpeg's
    integer IDCT (as Pillow's) and libjpeg 9's YCbCr to RGB conversion, whose green factors
    (0.344136286, 0.714136286) round a level differently from the older ones Pillow uses."""
    img = Image.open(io.BytesIO(data))
    img.draft("YCbCr", img.size)  # the planes as decoded, before any colour conversion
    assert img.mode == "YCbCr"
    y, cb, cr = (list(c.getdata()) for c in img.split())
    bits, half = 16, 1 << 15

    def fix(v):
        return int(v * (1 << bits) + 0.5)

    r_of = [(fix(1.402) * (i - 128) + half) >> bits for i in range(256)]
    b_of = [(fix(1.772) * (i - 128) + half) >> bits for i in range(256)]
    g_cr = [-fix(0.714136286) * (i - 128) for i in range(256)]
    g_cb = [-fix(0.344136286) * (i - 128) + half for i in range(256)]
    clamp = [min(255, max(0, v)) for v in range(-512, 768)]
    out = [(clamp[Y + r_of[R] + 512], clamp[Y + ((g_cb[B] + g_cr[R]) >> bits) + 512], clamp[Y + b_of[B] + 512])
           for Y, B, R in zip(y, cb, cr)]
    shown = Image.new("RGB", img.size)
    shown.putdata(out)
    return shown


def save_jpeg(img, path):
    """Writes img as the set's JPEG background; returns the picture as the installer shows it."""
    out = io.BytesIO()
    img.save(out, "JPEG", quality=JPEG_QUALITY, subsampling=0, optimize=True)
    data = out.getvalue()
    with open(path, "wb") as f:
        f.write(data)
    return decode_like_wic(data)


def save_png(img, path):
    """Writes img as an 8-bit palette PNG (the palette as save_art fits it), lossless for what the
    palette shows; returns the picture as the installer shows it. For the finish picture of the
    larger sets: mostly transparent white, which deflate packs far better than RLE8 runs."""
    palette, indices = to_palette(img)
    pic = Image.new("P", img.size)
    pic.putpalette([v for c in palette for v in c])
    pic.putdata(indices)
    with open(path, "wb") as f:
        f.write(png_bytes(pic))
    shown = Image.new("RGB", img.size)
    shown.putdata([palette[i] for i in indices])
    for a, b in zip(img.getdata(), shown.getdata()):
        assert (a == WHITE) == (b == WHITE), path  # transparent stays transparent
    return shown


# ---------------------------------------------------------------- sets and previews


def set_folder(dpi):
    """Where the set for dpi lives: res/art itself for 100 %, res/art/<percent> for the others."""
    return OUT if dpi == 96 else os.path.join(OUT, str(dpi * 100 // 96))


ELEMENTS = (  # name, drawn where (at 96 DPI), the installer's resource id at 100 %
    ("cancel.bmp", POS_CANCEL, 203),
    ("install.bmp", POS_INSTALL, 219),
    ("finish_button.bmp", POS_FINISH, 220),
    ("badge32.bmp", POS_BADGE32, 224),
    ("badge64.bmp", POS_BADGE64, 225),
    ("checkbox.bmp", POS_CHECKBOX, 128),
)


def make_set(dpi):
    """Draws every picture of the set for dpi into its folder; returns them as the installer shows them."""
    global DPI
    DPI = dpi
    folder = set_folder(dpi)
    os.makedirs(folder, exist_ok=True)
    # The other pictures are composed over the background as it is shown, after its palette.
    if dpi == 96:
        bg = save_art(make_background(), "background.bmp", False)
    else:
        bg = save_jpeg(make_background(), os.path.join(folder, "background.jpg"))
    art = {"background.bmp": bg}
    if dpi == 96:
        art["finish.bmp"] = save_art(make_finish(bg), "finish.bmp", True, folder)
    else:
        art["finish.bmp"] = save_png(make_finish(bg), os.path.join(folder, "finish.png"))
    for name, img in (
            ("cancel.bmp", make_button(bg, POS_CANCEL, (58, 19), "CANCEL", False)),
            ("install.bmp", make_button(bg, POS_INSTALL, (60, 19), "INSTALL", True)),
            ("finish_button.bmp", make_button(bg, POS_FINISH, (60, 19), "FINISH", True)),
            ("badge32.bmp", make_badge(bg, POS_BADGE32, "32")),
            ("badge64.bmp", make_badge(bg, POS_BADGE64, "64")),
            ("checkbox.bmp", make_checkbox(bg))):
        art[name] = save_art(img, name, True, folder)
    hand, hot = make_hand()
    with open(os.path.join(folder, "hand.cur"), "wb") as f:
        f.write(icon_file([(hand, hot)], 2))
    return art


def load_set(dpi):
    """The committed set for dpi, as the installer shows it."""
    folder = set_folder(dpi)
    if dpi == 96:
        bg = Image.open(os.path.join(folder, "background.bmp")).convert("RGB")
    else:
        with open(os.path.join(folder, "background.jpg"), "rb") as f:
            bg = decode_like_wic(f.read())
    art = {"background.bmp": bg}
    finish = "finish.bmp" if dpi == 96 else "finish.png"
    art["finish.bmp"] = Image.open(os.path.join(folder, finish)).convert("RGB")
    for name in tuple(e[0] for e in ELEMENTS):
        art[name] = Image.open(os.path.join(folder, name)).convert("RGB")
    return art


def over(dst, elem, pos):
    """elem onto dst at pos, white transparent."""
    pe, pd = elem.load(), dst.load()
    for y in range(elem.height):
        for x in range(elem.width):
            if pe[x, y] != WHITE:
                pd[pos[0] + x, pos[1] + y] = pe[x, y]


def compose(art, dpi, out_dir):
    """The screens of the set for dpi as the installer composes them from its pictures, without
    the text Windows draws (prompt, list, check box label, link, hint line): references for the
    end-to-end tests, which compare every other pixel. choose-<dpi>.bmp shows both badges,
    choose32-<dpi>.bmp only the 32-bit one (32-bit Windows), finish-<dpi>.bmp the finish screen,
    background-<dpi>.bmp the background alone (where hidden elements leave it)."""
    global DPI
    DPI = dpi
    bg = art["background.bmp"]

    def at(pos):
        return sc(pos[0]), sc(pos[1])

    base = bg.copy()
    over(base, art["cancel.bmp"], at(POS_CANCEL))
    over(base, art["install.bmp"], at(POS_INSTALL))
    box = art["checkbox.bmp"]
    n = box.height
    over(base, box.crop((2 * n, 0, 3 * n, n)), at(POS_CHECKBOX))  # ticked
    choose32 = base.copy()
    over(choose32, art["badge32.bmp"], at(POS_BADGE32))
    choose = choose32.copy()
    over(choose, art["badge64.bmp"], at(POS_BADGE64))
    finish = bg.copy()
    over(finish, art["finish_button.bmp"], at(POS_FINISH))
    over(finish, art["finish.bmp"], (0, 0))
    for name, img in (("choose", choose), ("choose32", choose32), ("finish", finish), ("background", bg)):
        img.save(os.path.join(out_dir, "%s-%d.bmp" % (name, dpi)))


# ---------------------------------------------------------------- main


def main():
    args = sys.argv[1:]
    preview_dir = None
    if args[:1] == ["--compose"] and len(args) == 2:
        # Fast: reads the committed sets, draws nothing anew.
        os.makedirs(args[1], exist_ok=True)
        for dpi in SETS:
            compose(load_set(dpi), dpi, args[1])
        return
    if args[:1] == ["--preview"]:
        preview_dir = args[1] if len(args) > 1 else "/tmp"
    elif args:
        sys.exit(__doc__)
    os.makedirs(OUT, exist_ok=True)
    sets = {dpi: make_set(dpi) for dpi in SETS}
    global DPI
    DPI = 96
    # The sizes Explorer, the taskbar, Alt+Tab and Apps & Features ask for at 100 % to 300 %.
    sizes = (32, 16, 20, 24, 40, 48, 64, 256)
    with open(os.path.join(OUT, "lumivortex.ico"), "wb") as f:
        f.write(icon_file([(make_icon_image(n), None) for n in sizes], 1))
    if preview_dir:
        preview(sets[96], preview_dir)
        for dpi in SETS:
            compose(sets[dpi], dpi, preview_dir)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the viewer's toolbar strips, marks, icons and cursors.

Pure Python: shapes are described in a small design space and rasterised
with 4 x 4 supersampling; the files (8-bit BMP, ICO, monochrome CUR) are
written byte by byte. Run it from anywhere; it writes next to itself:

    python3 resources/art/make_art.py [--png DIR]

--png also writes PNG previews (via ImageMagick's `convert`) for looking at.
The generated files are committed, so the build does not need Python.
"""
import math
import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Colours. FACE is the toolbar background: the toolbar control maps this grey
# (and black, dark grey, white) to the system's button colours.
BLACK = (0, 0, 0)
DARK = (64, 64, 64)
GREY = (128, 128, 128)
FACE = (192, 192, 192)
LIGHT = (224, 224, 224)
WHITE = (255, 255, 255)
NAVY = (0, 0, 128)
BLUE = (32, 96, 208)
SKY = (160, 200, 248)
RED = (208, 0, 0)
DARKRED = (128, 0, 0)
GREEN = (0, 144, 0)
DARKGREEN = (0, 96, 0)
YELLOW = (255, 216, 0)
BROWN = (128, 72, 16)
PAPER = (255, 255, 240)
TEAL = (0, 128, 128)

SS = 4  # supersampling per axis


# ---------------------------------------------------------------------------
# Shapes: predicates over design coordinates.

def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in * r_in < (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    qx, qy = ax + t * dx, ay + t * dy
    return math.hypot(px - qx, py - qy)


def line(ax, ay, bx, by, width):
    return lambda x, y: seg_dist(x, y, ax, ay, bx, by) <= width / 2


def polygon(points):
    def inside(x, y):
        result = False
        n = len(points)
        for i in range(n):
            x1, y1 = points[i]
            x2, y2 = points[(i + 1) % n]
            if (y1 > y) != (y2 > y):
                xc = x1 + (y - y1) * (x2 - x1) / (y2 - y1)
                if x < xc:
                    result = not result
        return result
    return inside


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


# ---------------------------------------------------------------------------
# Canvas: a list of (shape, colour) layers, rendered at any scale.

class Drawing:
    def __init__(self, width, height):
        self.width, self.height = width, height  # design units
        self.layers = []

    def fill(self, shape, colour):
        self.layers.append((shape, colour))
        return self

    def box(self, x0, y0, x1, y1, border, inside):
        """A rectangle with a one-unit border."""
        self.fill(rect(x0, y0, x1, y1), border)
        self.fill(rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1), inside)
        return self

    def window(self, x0, y0, x1, y1, title=NAVY):
        """A small window: frame, title bar, white client."""
        self.fill(rect(x0, y0, x1, y1), DARK)
        self.fill(rect(x0 + 1, y0 + 1, x1 - 1, y0 + 3), title)
        self.fill(rect(x0 + 1, y0 + 3, x1 - 1, y1 - 1), WHITE)
        return self

    def page(self, x0, y0, x1, y1, fold=3, colour=WHITE):
        """A sheet of paper with a folded top-right corner."""
        outline = polygon([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)])
        inner = polygon([(x0 + 1, y0 + 1), (x1 - fold - 0.5, y0 + 1), (x1 - 1, y0 + fold + 0.5),
                         (x1 - 1, y1 - 1), (x0 + 1, y1 - 1)])
        self.fill(outline, DARK)
        self.fill(inner, colour)
        self.fill(polygon([(x1 - fold - 0.5, y0 + 0.5), (x1 - 0.5, y0 + fold + 0.5),
                           (x1 - fold - 0.5, y0 + fold + 0.5)]), GREY)
        return self

    def render(self, out_w, out_h, background, antialias):
        """Pixels (rows of RGB or None) at out_w x out_h; the design is scaled
        uniformly and centred. Without antialias a pixel takes the colour
        covering most of it (crisp small images)."""
        scale = min(out_w / self.width, out_h / self.height)
        off_x = (out_w - self.width * scale) / 2
        off_y = (out_h - self.height * scale) / 2
        rows = []
        for py in range(out_h):
            row = []
            for px in range(out_w):
                counts = {}
                for sy in range(SS):
                    for sx in range(SS):
                        x = (px + (sx + 0.5) / SS - off_x) / scale
                        y = (py + (sy + 0.5) / SS - off_y) / scale
                        colour = background
                        for shape, c in reversed(self.layers):
                            if shape(x, y):
                                colour = c
                                break
                        counts[colour] = counts.get(colour, 0) + 1
                if antialias and background is not None:
                    total = [0, 0, 0]
                    for c, n in counts.items():
                        for i in range(3):
                            total[i] += c[i] * n
                    row.append(tuple(round(t / (SS * SS)) for t in total))
                else:
                    row.append(max(counts.items(), key=lambda kv: (kv[1], kv[0] is not None))[0])
            rows.append(row)
        return rows


# ---------------------------------------------------------------------------
# A 3 x 5 pixel font for the few labels the images carry.

GLYPHS = {
    '1': [".#.", "##.", ".#.", ".#.", "###"],
    '2': ["##.", "..#", ".#.", "#..", "###"],
    'x': ["...", "#.#", ".#.", "#.#", "..."],
    ':': ["...", ".#.", "...", ".#.", "..."],
}


def label(drawing, text, x0, y0, colour, unit=1.0):
    x = x0
    for ch in text:
        for gy, line_ in enumerate(GLYPHS[ch]):
            for gx, cell in enumerate(line_):
                if cell == '#':
                    drawing.fill(rect(x + gx * unit, y0 + gy * unit,
                                      x + (gx + 1) * unit, y0 + (gy + 1) * unit), colour)
        x += 4 * unit


# ---------------------------------------------------------------------------
# Toolbar images, in the order of the toolbar's button table. Design space
# 16 x 15 (the small size); the large strip renders the same design.

def arrow_left(d, cx, cy, size, colour, outline):
    pts = [(cx - size, cy), (cx, cy - size), (cx, cy - size / 2), (cx + size, cy - size / 2),
           (cx + size, cy + size / 2), (cx, cy + size / 2), (cx, cy + size)]
    d.fill(polygon(pts), outline)
    inner = [(cx - size + 1.4, cy), (cx - 0.7, cy - size + 1.7), (cx - 0.7, cy - size / 2 + 0.0),
             (cx + size - 0.8, cy - size / 2 + 0.0), (cx + size - 0.8, cy + size / 2 - 0.0),
             (cx - 0.7, cy + size / 2 - 0.0), (cx - 0.7, cy + size - 1.7)]
    d.fill(polygon([(p[0], p[1]) for p in inner]), colour)


def mirrored(pts, width):
    return [(width - x, y) for x, y in pts]


def arrow_right(d, cx, cy, size, colour, outline):
    tmp = Drawing(16, 15)
    arrow_left(tmp, 16 - cx, cy, size, colour, outline)
    for shape, c in tmp.layers:
        d.fill((lambda s: lambda x, y: s(16 - x, y))(shape), c)


def magnifier(d, cx, cy, r, handle_len, lens=SKY, rim=DARK, handle=BROWN, width=1.6):
    hx = cx + (r + 0.3) * math.cos(math.pi / 4)
    hy = cy + (r + 0.3) * math.sin(math.pi / 4)
    ex = cx + (r + handle_len) * math.cos(math.pi / 4)
    ey = cy + (r + handle_len) * math.sin(math.pi / 4)
    d.fill(line(hx, hy, ex, ey, width * 1.6), handle)
    d.fill(circle(cx, cy, r + width / 2), rim)
    d.fill(circle(cx, cy, r - width / 2), lens)
    d.fill(circle(cx - r * 0.35, cy - r * 0.35, r * 0.28), WHITE)


def img_search():
    d = Drawing(16, 15)
    magnifier(d, 6.5, 6.0, 4.2, 5.5)
    return d


def img_menu():
    d = Drawing(16, 15)
    d.box(2, 1, 14, 14, DARK, WHITE)
    d.fill(rect(3, 2, 13, 4), NAVY)
    for i, colour in enumerate((RED, GREEN, BLUE)):
        y = 5 + i * 3
        d.fill(rect(4, y, 6, y + 2), colour)
        d.fill(rect(7, y + 0.5, 12, y + 1.5), BLUE if i == 0 else DARK)
    return d


def img_copyright():
    d = Drawing(16, 15)
    d.fill(circle(8, 7.5, 7.0), DARK)
    d.fill(circle(8, 7.5, 6.0), WHITE)  # white: the disabled image keeps only the rim and the C
    c_shape = minus(ring(8, 7.5, 3.9, 2.3), polygon([(8, 7.5), (14, 3.2), (14, 11.8)]))
    d.fill(c_shape, DARKRED)
    return d


def img_cascade():
    d = Drawing(16, 15)
    d.window(1, 1, 10, 8)
    d.window(4, 4, 13, 11)
    d.window(7, 7, 16, 14)
    return d


def img_tile():
    d = Drawing(16, 15)
    d.window(0, 0, 8, 7)
    d.window(8, 0, 16, 7)
    d.window(0, 7, 8, 14)
    d.window(8, 7, 16, 14)
    return d


def img_restore_all():
    d = Drawing(16, 15)
    d.window(5, 1, 16, 10)
    d.fill(rect(0, 12, 7, 15), DARK)
    d.fill(rect(1, 13, 6, 14), NAVY)
    d.fill(polygon([(0.5, 7), (3.5, 3.5), (6.5, 7)]), DARKGREEN)
    d.fill(rect(2.5, 6.5, 4.5, 11.5), DARKGREEN)
    return d


def img_iconize_all():
    d = Drawing(16, 15)
    d.window(0, 0, 11, 9)
    d.fill(rect(9, 12, 16, 15), DARK)
    d.fill(rect(10, 13, 15, 14), NAVY)
    d.fill(polygon([(9.5, 7.5), (12.5, 11.5), (15.5, 7.5)]), DARKGREEN)
    d.fill(rect(11.5, 3.5, 13.5, 8), DARKGREEN)
    return d


def img_close_others():
    d = Drawing(16, 15)
    d.window(0, 0, 10, 8)
    d.window(6, 6, 16, 15)
    d.fill(line(1.5, 4.5, 8.5, 11.5, 2.4), RED)
    d.fill(line(8.5, 4.5, 1.5, 11.5, 2.4), RED)
    return d


def img_copy():
    d = Drawing(16, 15)
    d.page(1, 0, 10, 10, fold=3)
    for y in (4, 6, 8):
        d.fill(rect(3, y, 7, y + 1), GREY)
    d.page(6, 4, 15, 15, fold=3)
    for y in (8, 10, 12):
        d.fill(rect(8, y, 13, y + 1), BLUE)
    return d


def img_find_in_page():
    d = Drawing(16, 15)
    d.page(1, 0, 12, 15, fold=3)
    for y in (3, 5, 7, 9, 11):
        d.fill(rect(3, y, 9, y + 1), GREY)
    magnifier(d, 9.5, 8.5, 3.0, 3.6, width=1.4)
    return d


def img_back():
    d = Drawing(16, 15)
    arrow_left(d, 8, 7.5, 6.5, GREEN, DARKGREEN)
    return d


def img_forward():
    d = Drawing(16, 15)
    arrow_right(d, 8, 7.5, 6.5, GREEN, DARKGREEN)
    return d


def img_history():
    d = Drawing(16, 15)
    d.fill(circle(8, 7.5, 7.0), DARK)
    d.fill(circle(8, 7.5, 6.0), WHITE)
    for k in range(12):
        a = k * math.pi / 6
        d.fill(circle(8 + 5.0 * math.cos(a), 7.5 + 5.0 * math.sin(a), 0.5), GREY)
    d.fill(line(8, 7.5, 8, 3.0, 1.4), BLACK)
    d.fill(line(8, 7.5, 11.2, 9.3, 1.4), RED)
    d.fill(circle(8, 7.5, 0.9), BLACK)
    return d


def img_list():
    d = Drawing(16, 15)
    d.box(0, 1, 16, 14, DARK, WHITE)
    d.fill(rect(6, 2, 7, 13), GREY)
    d.fill(rect(1, 4, 6, 6), NAVY)
    for y in (2.5, 7, 9, 11):
        d.fill(rect(2, y, 5, y + 1), BLACK if y != 2.5 else BLACK)
    d.fill(rect(2, 4.5, 5, 5.5), WHITE)
    for y in (3, 5, 7, 9, 11):
        d.fill(rect(8, y, 14, y + 1), GREY)
    return d


def img_prev_page():
    d = Drawing(16, 15)
    d.page(3, 3, 14, 15, fold=3)
    for y in (8, 10, 12):
        d.fill(rect(5, y, 11, y + 1), GREY)
    d.fill(polygon([(1, 6.5), (5.5, 0.5), (10, 6.5)]), BLUE)
    return d


def img_next_page():
    d = Drawing(16, 15)
    d.page(3, 0, 14, 12, fold=3)
    for y in (3, 5, 7):
        d.fill(rect(5, y, 11, y + 1), GREY)
    d.fill(polygon([(6, 8.5), (15.5, 8.5), (10.75, 14.5)]), BLUE)
    return d


def img_rbutton():
    d = Drawing(16, 15)
    body = polygon([(3.5, 4), (4.5, 1.5), (6.5, 0.5), (9.5, 0.5), (11.5, 1.5), (12.5, 4),
                    (12.5, 11), (11.5, 13.5), (9.5, 14.5), (6.5, 14.5), (4.5, 13.5), (3.5, 11)])
    d.fill(body, DARK)
    inner = polygon([(4.5, 4.2), (5.3, 2.3), (6.8, 1.5), (9.2, 1.5), (10.7, 2.3), (11.5, 4.2),
                     (11.5, 10.8), (10.7, 12.7), (9.2, 13.5), (6.8, 13.5), (5.3, 12.7), (4.5, 10.8)])
    d.fill(inner, WHITE)
    d.fill(polygon([(8.5, 1.5), (9.2, 1.5), (10.7, 2.3), (11.5, 4.2), (11.5, 6), (8.5, 6)]), RED)
    d.fill(rect(7.5, 1, 8.5, 6.5), DARK)
    d.fill(rect(4, 6, 12, 7), DARK)
    return d


TOOLBAR = [img_search, img_menu, img_copyright, img_cascade, img_tile, img_restore_all,
           img_iconize_all, img_close_others, img_copy, img_find_in_page, img_back,
           img_forward, img_history, img_list, img_prev_page, img_next_page, img_rbutton]


# Sound window buttons: stop, rewind, pause, play, fast-forward.

def snd_stop():
    d = Drawing(16, 15)
    d.fill(rect(3.5, 3, 12.5, 12), BLACK)
    return d


def snd_rewind():
    d = Drawing(16, 15)
    d.fill(polygon([(1, 7.5), (8, 2.5), (8, 12.5)]), BLACK)
    d.fill(polygon([(8, 7.5), (15, 2.5), (15, 12.5)]), BLACK)
    return d


def snd_pause():
    d = Drawing(16, 15)
    d.fill(rect(4, 3, 7, 12), BLACK)
    d.fill(rect(9, 3, 12, 12), BLACK)
    return d


def snd_play():
    d = Drawing(16, 15)
    d.fill(polygon([(4.5, 2), (13, 7.5), (4.5, 13)]), DARKGREEN)
    return d


def snd_fast_forward():
    d = Drawing(16, 15)
    d.fill(polygon([(1, 2.5), (8, 7.5), (1, 12.5)]), BLACK)
    d.fill(polygon([(8, 2.5), (15, 7.5), (8, 12.5)]), BLACK)
    return d


SOUND_TOOLBAR = [snd_stop, snd_rewind, snd_pause, snd_play, snd_fast_forward]


# Picture window buttons: selection mode, zoom mode, 200 %, 100 %, fit, copy.

def pic_select():
    d = Drawing(16, 15)
    for i in range(0, 14, 3):
        d.fill(rect(1 + i, 2, min(3 + i, 15), 3), BLACK)
        d.fill(rect(1 + i, 12, min(3 + i, 15), 13), BLACK)
    for j in range(2, 13, 3):
        d.fill(rect(1, j, 2, min(j + 2, 13)), BLACK)
        d.fill(rect(14, j, 15, min(j + 2, 13)), BLACK)
    return d


def pic_zoom_mode():
    d = Drawing(16, 15)
    magnifier(d, 6.5, 6.0, 4.6, 5.0)
    d.fill(rect(4, 5.5, 9, 6.5), BLACK)
    d.fill(rect(6, 3.5, 7, 8.5), BLACK)
    return d


def pic_zoom_200():
    d = Drawing(16, 15)
    d.box(0, 1, 16, 14, DARK, WHITE)
    label(d, "x2", 4, 5, NAVY)
    return d


def pic_zoom_100():
    d = Drawing(16, 15)
    d.box(0, 1, 16, 14, DARK, WHITE)
    label(d, "1:1", 2, 5, NAVY)
    return d


def pic_fit():
    d = Drawing(16, 15)
    d.window(3, 3, 13, 12)
    for (ax, ay, bx, by) in ((3.5, 3.5, 0.5, 0.5), (12.5, 3.5, 15.5, 0.5),
                             (3.5, 11.5, 0.5, 14.5), (12.5, 11.5, 15.5, 14.5)):
        d.fill(line(ax, ay, bx, by, 1.8), RED)
    return d


PICTURE_TOOLBAR = [pic_select, pic_zoom_mode, pic_zoom_200, pic_zoom_100, pic_fit, img_copy]


# Marks drawn inside entries, 16 x 16 on white.

def mark_picture():
    d = Drawing(16, 16)
    d.box(0, 1, 16, 15, DARK, SKY)
    d.fill(circle(11.5, 5, 2), YELLOW)
    d.fill(polygon([(1, 14), (6, 6), (10, 11), (12, 9), (15, 14)]), GREEN)
    return d


def mark_sound():
    d = Drawing(16, 16)
    d.fill(rect(1, 5.5, 4.5, 10.5), DARK)
    d.fill(polygon([(4, 5.5), (8.5, 1.5), (8.5, 14.5), (4, 10.5)]), DARK)
    d.fill(minus(ring(8.5, 8, 3.6, 2.5), rect(0, 0, 9.5, 16)), BLUE)
    d.fill(minus(ring(8.5, 8, 6.6, 5.5), rect(0, 0, 9.5, 16)), BLUE)
    return d


# Icons, 32 x 32 design.

def icon_book():
    d = Drawing(32, 32)
    # An open book: two pages with a spine, seen from above.
    left = polygon([(1, 7), (9, 5), (15.5, 7.5), (15.5, 27), (9, 25), (1, 27)])
    right = mirrored([(1, 7), (9, 5), (15.5, 7.5), (15.5, 27), (9, 25), (1, 27)], 32)
    d.fill(polygon([(0, 8), (16, 9), (32, 8), (32, 29), (16, 30), (0, 29)]), NAVY)
    d.fill(left, DARK)
    d.fill(polygon(right), DARK)
    d.fill(polygon([(2, 8), (9, 6.2), (14.6, 8.3), (14.6, 25.6), (9, 23.8), (2, 25.7)]), PAPER)
    d.fill(polygon(mirrored([(2, 8), (9, 6.2), (14.6, 8.3), (14.6, 25.6), (9, 23.8), (2, 25.7)], 32)), PAPER)
    for i in range(5):
        y = 11 + i * 3
        d.fill(line(4, y, 12.5, y + 0.8, 1.0), GREY)
        d.fill(line(19.5, y + 0.8, 25, y, 1.0), GREY)
    magnifier(d, 22.5, 16.5, 5.2, 6.5, width=2.0)
    return d


def icon_picture():
    d = Drawing(32, 32)
    d.box(1, 3, 31, 29, BROWN, SKY)
    d.fill(rect(2, 4, 30, 28), YELLOW if False else SKY)
    d.fill(circle(23, 10, 3.5), YELLOW)
    d.fill(polygon([(2, 28), (11, 12), (19, 23), (23, 18), (30, 28)]), GREEN)
    d.fill(polygon([(11, 12), (13.5, 16.5), (8.5, 16.5)]), WHITE)
    d.fill(minus(rect(1, 3, 31, 29), rect(3, 5, 29, 27)), BROWN)
    return d


def icon_stream():
    d = Drawing(32, 32)
    d.fill(rect(1, 5, 31, 27), DARK)
    for x in range(3, 30, 5):
        d.fill(rect(x, 6.5, x + 2.5, 9), WHITE)
        d.fill(rect(x, 23, x + 2.5, 25.5), WHITE)
    d.fill(rect(2, 10.5, 30, 21.5), SKY)
    d.fill(polygon([(12, 11.5), (22, 16), (12, 20.5)]), RED)
    return d


# ---------------------------------------------------------------------------
# Cursors: 32 x 32 monochrome. '#' black, '-' white, ' ' transparent.

ARROW = [
    "#",
    "##",
    "#-#",
    "#--#",
    "#---#",
    "#----#",
    "#-----#",
    "#------#",
    "#-------#",
    "#--------#",
    "#-----#####",
    "#--#--#",
    "#-# #--#",
    "##  #--#",
    "#    #--#",
    "     #--#",
    "      ##",
]

HAND = [
    "     ##",
    "    #--#",
    "    #--#",
    "    #--#",
    "    #--#",
    "    #--###",
    "    #--#--###",
    "    #--#--#--##",
    " ## #--#--#--#-#",
    "#--##--------#--#",
    "#---#-----------#",
    " #--------------#",
    "  #-------------#",
    "  #------------#",
    "   #-----------#",
    "   #----------#",
    "    #---------#",
    "    #---------#",
    "    ###########",
]


def grid_blank():
    return [[' '] * 32 for _ in range(32)]


def paste(grid, art, x0, y0):
    for y, row in enumerate(art):
        for x, ch in enumerate(row):
            if ch != ' ':
                grid[y0 + y][x0 + x] = ch


def outlined(mask):
    """Black shape with a white outline from a set of (x, y) cells."""
    grid = grid_blank()
    for (x, y) in mask:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                nx, ny = x + dx, y + dy
                if 0 <= nx < 32 and 0 <= ny < 32 and (nx, ny) not in mask:
                    grid[ny][nx] = '-'
    for (x, y) in mask:
        grid[y][x] = '#'
    return grid


def cursor_split_stacked():
    mask = set()
    for x in range(6, 26):
        mask.add((x, 14))
        mask.add((x, 17))
    for y in range(5, 14):
        mask.update({(15, y), (16, y)})
    for y in range(18, 27):
        mask.update({(15, y), (16, y)})
    for k in range(5):  # arrow heads
        for x in range(15 - k, 17 + k):
            mask.add((x, 4 + k))
            mask.add((x, 27 - k))
    return outlined(mask), (15, 15)


def transpose(grid):
    return [[grid[x][y] for x in range(32)] for y in range(32)]


def cursor_split_side():
    grid, _ = cursor_split_stacked()
    return transpose(grid), (15, 15)


def cursor_drag_selection():
    grid = grid_blank()
    paste(grid, ARROW, 0, 0)
    # A dashed box with text lines: a piece of selected text being carried.
    for x in range(8, 24):
        if x % 2 == 0:
            grid[18][x] = '#'
            grid[27][x] = '#'
        else:
            grid[18][x] = '-'
            grid[27][x] = '-'
    for y in range(18, 28):
        grid[y][8] = '#' if y % 2 == 0 else '-'
        grid[y][23] = '#' if y % 2 == 0 else '-'
    for y in range(19, 27):
        for x in range(9, 23):
            grid[y][x] = '-'
    for y in (21, 24):
        for x in range(11, 21):
            grid[y][x] = '#'
    return grid, (0, 0)


def cursor_drag_button():
    grid = grid_blank()
    paste(grid, ARROW, 0, 0)
    # A small raised button: white top-left edge, black bottom-right edge.
    x0, y0, x1, y1 = 10, 18, 26, 29
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            grid[y][x] = '-'
    for x in range(x0, x1 + 1):
        grid[y1][x] = '#'
        grid[y0 - 1][x] = '#'
    for y in range(y0 - 1, y1 + 1):
        grid[y][x1] = '#'
        grid[y][x0 - 1] = '#'
    for x in range(x0 + 1, x1 - 1):
        grid[y1 - 1][x] = '#'
    for y in range(y0 + 1, y1 - 1):
        grid[y][x1 - 1] = '#'
    for x in range(14, 22):
        grid[23][x] = '#'
    return grid, (0, 0)


def cursor_link():
    grid = grid_blank()
    paste(grid, HAND, 4, 1)
    return grid, (10, 1)


# ---------------------------------------------------------------------------
# File writers.

def quantise(rows_list):
    """A palette (<= 256 colours) for images given as rows of RGB."""
    colours = set()
    for rows in rows_list:
        for row in rows:
            colours.update(c for c in row if c is not None)
    step = 1
    while len(colours) > 256:
        step *= 2
        colours = {tuple(min(255, round(v / step) * step) for v in c) for c in colours}
    palette = sorted(colours)

    def index_of(c):
        if step > 1:
            c = tuple(min(255, round(v / step) * step) for v in c)
        return palette.index(c)
    return palette, index_of


def bmp_bytes(rows):
    """An 8-bit BMP file of the rows (RGB)."""
    height, width = len(rows), len(rows[0])
    palette, index_of = quantise([rows])
    palette = palette + [(0, 0, 0)] * (256 - len(palette))
    stride = (width + 3) & ~3
    bits = bytearray()
    for row in reversed(rows):
        line_ = bytes(index_of(c) for c in row)
        bits += line_ + b'\0' * (stride - width)
    header_size = 14 + 40 + 256 * 4
    out = bytearray(b'BM')
    out += struct.pack('<IHHI', header_size + len(bits), 0, 0, header_size)
    out += struct.pack('<IiiHHIIiiII', 40, width, height, 1, 8, 0, len(bits), 2835, 2835, 256, 0)
    for r, g, b in palette:
        out += bytes((b, g, r, 0))
    out += bits
    return bytes(out)


def dib_8bit(rows):
    """An icon image: BITMAPINFOHEADER, palette, XOR bits, AND mask."""
    height, width = len(rows), len(rows[0])
    palette, index_of = quantise([rows])
    palette = palette + [(0, 0, 0)] * (256 - len(palette))
    stride = (width + 3) & ~3
    mask_stride = ((width + 31) // 32) * 4
    xor = bytearray()
    mask = bytearray()
    for row in reversed(rows):
        xor += bytes(0 if c is None else index_of(c) for c in row) + b'\0' * (stride - width)
        bits = 0
        line_ = bytearray()
        for x, c in enumerate(row):
            bits = (bits << 1) | (1 if c is None else 0)
            if x % 8 == 7:
                line_.append(bits)
                bits = 0
        line_ += b'\0' * (mask_stride - len(line_))
        mask += line_
    out = bytearray(struct.pack('<IiiHHIIiiII', 40, width, height * 2, 1, 8, 0,
                                len(xor) + len(mask), 0, 0, 256, 0))
    for r, g, b in palette:
        out += bytes((b, g, r, 0))
    return bytes(out + xor + mask)


def ico_bytes(images):
    """An ICO file holding 8-bit images (rows with None for transparent)."""
    dibs = [dib_8bit(rows) for rows in images]
    out = bytearray(struct.pack('<HHH', 0, 1, len(dibs)))
    offset = 6 + 16 * len(dibs)
    for rows, dib in zip(images, dibs):
        w, h = len(rows[0]), len(rows)
        out += struct.pack('<BBBBHHII', w % 256, h % 256, 0, 0, 1, 8, len(dib), offset)
        offset += len(dib)
    for dib in dibs:
        out += dib
    return bytes(out)


def cur_bytes(grid, hotspot):
    """A CUR file: one 32 x 32 monochrome cursor."""
    size = 32
    xor = bytearray()
    mask = bytearray()
    for row in reversed(grid):
        xbits = mbits = 0
        xline = bytearray()
        mline = bytearray()
        for x, ch in enumerate(row):
            xbits = (xbits << 1) | (1 if ch == '-' else 0)
            mbits = (mbits << 1) | (1 if ch == ' ' else 0)
            if x % 8 == 7:
                xline.append(xbits)
                mline.append(mbits)
                xbits = mbits = 0
        xor += xline
        mask += mline
    dib = bytearray(struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 1, 0,
                                len(xor) + len(mask), 0, 0, 2, 0))
    dib += bytes((0, 0, 0, 0, 255, 255, 255, 0))
    dib += xor + mask
    out = bytearray(struct.pack('<HHH', 0, 2, 1))
    out += struct.pack('<BBBBHHII', size, size, 0, 0, hotspot[0], hotspot[1], len(dib), 22)
    return bytes(out + dib)


def strip(designs, w, h, background, antialias):
    rows = [[] for _ in range(h)]
    for design in designs:
        image = design().render(w, h, background, antialias)
        for y in range(h):
            rows[y].extend(image[y])
    return rows


def write(name, data):
    path = os.path.join(HERE, name)
    with open(path, 'wb') as f:
        f.write(data)
    return path


def main():
    png_dir = None
    if '--png' in sys.argv:
        png_dir = sys.argv[sys.argv.index('--png') + 1]
        os.makedirs(png_dir, exist_ok=True)
    written = []
    written.append(write('toolbar16.bmp', bmp_bytes(strip(TOOLBAR, 16, 15, FACE, False))))
    written.append(write('toolbar28.bmp', bmp_bytes(strip(TOOLBAR, 28, 27, FACE, True))))
    written.append(write('sound_toolbar.bmp', bmp_bytes(strip(SOUND_TOOLBAR, 16, 15, FACE, False))))
    written.append(write('picture_toolbar.bmp', bmp_bytes(strip(PICTURE_TOOLBAR, 16, 15, FACE, False))))
    written.append(write('picture_mark.bmp', bmp_bytes(mark_picture().render(16, 16, WHITE, False))))
    written.append(write('sound_mark.bmp', bmp_bytes(mark_sound().render(16, 16, WHITE, False))))
    for name, design in (('tavolin.ico', icon_book), ('small.ico', icon_book),
                         ('picture.ico', icon_picture), ('stream.ico', icon_stream)):
        d = design()
        big = d.render(32, 32, None, False)
        small = d.render(16, 16, None, False)
        images = [small, big] if name == 'small.ico' else [big, small]
        written.append(write(name, ico_bytes(images)))
    for name, make in (('split_stacked.cur', cursor_split_stacked), ('split_side.cur', cursor_split_side),
                       ('drag_selection.cur', cursor_drag_selection), ('drag_button.cur', cursor_drag_button),
                       ('link.cur', cursor_link)):
        grid, hotspot = make()
        written.append(write(name, cur_bytes(grid, hotspot)))
    if png_dir:
        for path in written:
            base = os.path.splitext(os.path.basename(path))[0]
            target = os.path.join(png_dir, base + '.png')
            # Enlarged previews, easier to judge.
            subprocess.run(['convert', path + ('[0]' if path.endswith(('.ico', '.cur')) else ''),
                            '-scale', '400%', target], check=False)
    for path in written:
        print(os.path.relpath(path))


if __name__ == '__main__':
    main()

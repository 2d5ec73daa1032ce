#!/usr/bin/env python3
"""An independent model of the editor's curve drawing, written from the drawing rules alone.

It draws the envelope graph, one performer step row (`ShapeControl`), a performer shape thumbnail
(`ShapeSwitch`), a stepper step (`StepAmountControl`), the attack/decay graph (`ADShapeSelect`) and
the key-tracking curve display into a copy of the picture the program drew into, and compares the
result with the program's picture.

    curvemodel.py compare CASE.json   model the case, write its picture beside the case, compare
    curvemodel.py render CASE.json OUT.png

A case names its control, its rectangle, the update region, whether the picture is opaque, the
control's inputs, the picture before drawing ("before") and the program's picture ("drawn"), both PNG
files beside the case. Single-precision arithmetic is kept step by step (`f32`), halves round to the
even neighbour and truncation drops the fraction, as the rules ask.
"""

import json
import os
import struct
import sys

# The model runs from the source tree: it leaves no compiled files there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pngio  # noqa: E402

FILL = 0x3F2F3948
CURVE = 0xFFE9FFFF
SECONDARY = 0xFF686C79


def f32(v):
    """The nearest single-precision value."""
    return struct.unpack("<f", struct.pack("<f", v))[0]


def rnd(v):
    """Nearest integer, halves to the even neighbour."""
    return int(round(v))


def trunc(v):
    return int(v)


# ---- pixels -------------------------------------------------------------------------------------------


class Picture:
    def __init__(self, rows, opaque):
        self.rows = [list(r) for r in rows]
        self.height = len(rows)
        self.width = len(rows[0]) if rows else 0
        self.opaque = opaque
        # Per pixel, the fills composited over it on a picture with alpha (see fill_blend and compare).
        self.slack = [[0] * self.width for _ in range(self.height)]

    def inside(self, x, y):
        return 0 <= x < self.width and 0 <= y < self.height

    def blend(self, x, y, colour):
        """One pixel blended in: a colour of alpha 255 is stored; otherwise it is mixed in by alpha on a
        picture without alpha (whose alpha byte means nothing: the model keeps 255) and composited over
        the pixel on one with alpha, in integers with truncating divisions."""
        if not self.inside(x, y):
            return
        a = colour >> 24
        d = self.rows[y][x]
        if a == 255:
            self.rows[y][x] = colour
            return
        if self.opaque:
            if a == 0:
                return
            out = 0xFF000000
            for shift in (0, 8, 16):
                s, c = (colour >> shift) & 0xFF, (d >> shift) & 0xFF
                out |= ((s * a + c * (256 - a)) // 256) << shift
            self.rows[y][x] = out
            return
        da = d >> 24
        a_out = a + ((255 - a) * da + 127) // 255
        if a_out == 0:
            self.rows[y][x] = 0
            return
        out = min(a_out, 255) << 24
        for shift in (0, 8, 16):
            s, c = (colour >> shift) & 0xFF, (d >> shift) & 0xFF
            v = (s * a + a_out // 2 + (c * da * (255 - a) + 127) // 255) // a_out
            out |= min(v, 255) << shift
        self.rows[y][x] = out

    def fill_blend(self, x, y, colour):
        """A pixel of the picture's line and rectangle operations. On a picture without alpha they mix
        by the rule above; on one with alpha they composite the colour over the pixel, which the rules
        leave to the standard "over" of straight alpha with its rounding open: the model takes the exact
        result rounded to the nearest and allows one step per channel for each such blend."""
        a = colour >> 24
        if self.opaque or a in (0, 255) or not self.inside(x, y):
            self.blend(x, y, colour)
            return
        self.slack[y][x] += 1
        d = self.rows[y][x]
        da = d >> 24
        weight = da * (255 - a) / 255.0
        total = a + weight
        if total <= 0.0:
            self.rows[y][x] = 0
            return
        out = rnd(total) << 24
        for shift in (0, 8, 16):
            s, c = (colour >> shift) & 0xFF, (d >> shift) & 0xFF
            out |= min(rnd((s * a + c * weight) / total), 255) << shift
        self.rows[y][x] = out

    def vertical(self, x, y_from, y_to, colour, clip):
        """Rows y_from to y_to inclusive of column x, inside the clip rectangle."""
        left, top, right, bottom = clip
        if x < left or x >= right:
            return
        for y in range(max(y_from, top), min(y_to, bottom - 1) + 1):
            self.fill_blend(x, y, colour)

    def rect(self, x, y, w, h, colour, clip):
        left, top, right, bottom = clip
        for yy in range(max(y, top), min(y + h, bottom)):
            for xx in range(max(x, left), min(x + w, right)):
                self.fill_blend(xx, yy, colour)


def intersect(a, b):
    r = (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))
    return r if r[0] < r[2] and r[1] < r[3] else None


# ---- generators ---------------------------------------------------------------------------------------


class Affine:
    def __init__(self, w, span=1.0):
        self.w = w
        self.slope = f32(f32(span) / w) if w > 0 else 0.0

    def value(self, x):
        return f32(x * self.slope)


PITCH = [f32(2.0 ** (i / 60.0 - 20.0)) for i in range(2401)]


class Exponential:
    def __init__(self, w):
        self.w = w

    def value(self, x):
        at = f32(x / self.w) if self.w > 0 else 0.0
        i = trunc(f32(f32(1199.5) - f32(at * f32(479.8))))
        return f32(f32(1.0 - PITCH[i]) * f32(0.9999))


class Buffered:
    def __init__(self, w, buffer):
        self.w = w
        self.buffer = buffer

    def value(self, x):
        return self.buffer[x]


# ---- level mapping ------------------------------------------------------------------------------------


class Mapping:
    def __init__(self, start, span, bottom_y, top_y, height, full_band=False):
        self.start, self.span = f32(start), f32(span)
        self.bottom_y, self.top_y, self.height = bottom_y, top_y, height
        self.full_band = full_band

    def level(self, g):
        return f32(self.start + f32(g * self.span))

    def line_y(self, g):
        return max(f32(self.bottom_y - f32(self.level(g) * self.height)), float(self.top_y))

    def whole_y(self, level):
        return max(self.bottom_y - rnd(f32(f32(level * self.height) - f32(0.5))), self.top_y)

    def fill_y(self, g):
        return self.whole_y(self.level(g))

    def extent(self, to_bottom):
        if self.full_band:
            return self.top_y, self.bottom_y
        top = self.whole_y(f32(self.start + max(self.span, 0.0)))
        bottom = self.bottom_y if to_bottom else self.whole_y(f32(self.start + min(self.span, 0.0)))
        return top, bottom

    def meets(self, clip, to_bottom):
        top, bottom = self.extent(to_bottom)
        return top < clip[3] and bottom >= clip[1]


# ---- the anti-aliased segment -------------------------------------------------------------------------


def overlap(a0, a1, b0, b1):
    return max(0.0, f32(min(a1, b1) - max(a0, b0)))


def segment(pic, x0, y0, x1, y1, clip, colour):
    """A square of half-width 1 walked along the longer axis in unit steps, from the smaller
    coordinate up to (not including) the larger one; each pixel under it takes the colour with its
    alpha scaled by the covered area, truncated, and is blended in."""
    x0, y0, x1, y1 = f32(x0), f32(y0), f32(x1), f32(y1)
    dx, dy = f32(x1 - x0), f32(y1 - y0)
    if dx == 0.0 and dy == 0.0:
        return
    alpha = colour >> 24
    left, top, right, bottom = clip

    def stamp(cx, cy):
        sx0, sx1 = f32(cx - 1.0), f32(cx + 1.0)
        sy0, sy1 = f32(cy - 1.0), f32(cy + 1.0)
        for py in range(max(_floor(sy0), top), min(_ceil(sy1), bottom)):
            oy = overlap(float(py), float(py + 1), sy0, sy1)
            for px in range(max(_floor(sx0), left), min(_ceil(sx1), right)):
                ox = overlap(float(px), float(px + 1), sx0, sx1)
                scaled = trunc(f32(alpha * f32(ox * oy)))
                if scaled > 0:
                    pic.blend(px, py, (colour & 0xFFFFFF) | (min(scaled, 255) << 24))

    if abs(dy) >= abs(dx):
        inverse = f32(dx / dy)
        t, end = min(y0, y1), max(y0, y1)
        while t < end:
            stamp(f32(x0 + f32(f32(t - y0) * inverse)), t)
            t = f32(t + 1.0)
    else:
        m = f32(dy / dx)
        t, end = min(x0, x1), max(x0, x1)
        while t < end:
            stamp(t, f32(y0 + f32(f32(t - x0) * m)))
            t = f32(t + 1.0)


def _floor(v):
    i = int(v)
    return i - 1 if v < i else i


def _ceil(v):
    i = int(v)
    return i + 1 if v > i else i


# ---- the curve and line routines ----------------------------------------------------------------------


def draw_curve(pic, gen, mapping, left, region, secondary):
    """The curve through the columns' mapped rows, each neighbouring pair joined by a segment.

    Every segment is drawn for every rectangle of the region, limited to the rectangle's pixels: a
    segment from a column outside the rectangle still reaches into it by its square's half-width, and
    leaving such segments out would draw a partial repaint differently from a whole one (seams at the
    rectangles' edges). Segments and rows that cannot reach the rectangle change nothing."""
    colour = SECONDARY if secondary else CURVE
    for clip in region:
        previous = mapping.line_y(gen.value(0))
        for x in range(left + 1, left + gen.w + 1):
            y = mapping.line_y(gen.value(x - left))
            # Column c's ideal point lies at the middle of its pixel, c + 0.5.
            segment(pic, x - 0.5, previous, x + 0.5, y, clip, colour)
            previous = y


def fill_under_curve(pic, gen, mapping, left, region):
    for clip in region:
        if not mapping.meets(clip, True):
            continue
        for x in range(max(left, clip[0]), min(left + gen.w, clip[2] - 1) + 1):
            pic.vertical(x, mapping.fill_y(gen.value(x - left)), mapping.bottom_y, FILL, clip)


def fill_under_line(pic, x0, y0, x1, y1, bottom, region):
    for clip in region:
        left, top, right, cbottom = clip
        if bottom <= top or x1 < left or x0 >= right:
            continue
        ax, ay, bx, by = x0, y0, x1, y1
        m = f32(f32(by - ay) / f32(bx - ax)) if bx != ax else 0.0
        if ax < left:
            ay += trunc(f32((left - ax) * m))
            ax = left
        if bx >= right:
            by += trunc(f32((right - bx - 1) * m))
            bx = right - 1
        if ay >= cbottom and by >= cbottom:
            continue
        slope = f32(f32(by - ay) / f32(bx - ax)) if bx != ax else 0.0
        limit = min(bottom, cbottom)
        for x in range(ax, bx + 1):
            y = ay + rnd(f32(f32((x - ax) * slope) + f32(0.5)))
            if y < limit:
                pic.vertical(x, max(y, top), limit - 1, FILL, clip)


def draw_line(pic, x0, y0, x1, y1, region, secondary):
    colour = SECONDARY if secondary else CURVE
    x0, y0, x1, y1 = f32(x0), f32(y0), f32(x1), f32(y1)
    dx, dy = f32(x1 - x0), f32(y1 - y0)
    for clip in region:
        # Clipped to the rectangle's four edges, then drawn.
        t0, t1 = 0.0, 1.0
        ok = True
        for p, q in ((-dx, f32(x0 - clip[0])), (dx, f32(clip[2] - x0)), (-dy, f32(y0 - clip[1])),
                     (dy, f32(clip[3] - y0))):
            if p == 0.0:
                ok = ok and q >= 0.0
                continue
            r = f32(q / p)
            if p < 0.0:
                if r > t1:
                    ok = False
                t0 = max(t0, r)
            else:
                if r < t0:
                    ok = False
                t1 = min(t1, r)
        if not ok:
            continue
        segment(pic, f32(x0 + f32(t0 * dx)), f32(y0 + f32(t0 * dy)), f32(x0 + f32(t1 * dx)),
                f32(y0 + f32(t1 * dy)), clip, colour)


def fill_region_rect(pic, x, y, width, bottom, region):
    if width <= 0 or bottom <= y:
        return
    for clip in region:
        pic.rect(x, y, width, bottom - y, FILL, clip)


# ---- the three controls -------------------------------------------------------------------------------


def paint_shape_control(pic, case):
    left, top, right, bottom = case["rect"]
    samples = [f32(v) for v in case["samples"]]
    gen = Buffered(right - left - 1, samples)
    mapping = Mapping(0.0, case["level"], bottom - 1, top + 1, bottom - top - 1)
    fill_under_curve(pic, gen, mapping, left, case["region"])
    draw_curve(pic, gen, mapping, left, case["region"], False)


def paint_shape_switch(pic, case):
    left, top, right, bottom = case["rect"]
    region = case["region"]
    samples = [f32(v) for v in case["samples"]]
    if not samples:
        return
    gen = Buffered(right - left - 1, samples)
    fill_under_curve(pic, gen, Mapping(0.0, 1.0, bottom - 1, top - 1, bottom - top + 1), left, region)
    draw_curve(pic, gen, Mapping(0.0, 1.0, bottom - 2, top + 1, bottom - top - 2), left + 1, region, False)
    if case["on"]:
        # The outline (left, top, width, height - 1): its top and bottom rows, then its sides between.
        width, height = right - left, bottom - top - 1
        for clip in region:
            for x in range(left, left + width):
                pic.vertical(x, top, top, CURVE, clip)
                pic.vertical(x, top + height - 1, top + height - 1, CURVE, clip)
            pic.vertical(left, top + 1, top + height - 2, CURVE, clip)
            pic.vertical(left + width - 1, top + 1, top + height - 2, CURVE, clip)


def paint_step_amount(pic, case):
    left, top, right, bottom = case["rect"]
    region = case["region"]
    y = f32(float(bottom - 1) - f32(f32(case["value"]) * float(bottom - top - 2)))
    fill_region_rect(pic, left, trunc(y) + 1, right - left - 1, bottom, region)
    # The line's clip: the region's bounding rectangle reaching one row higher.
    bounds = (min(c[0] for c in region), min(c[1] for c in region) - 1, max(c[2] for c in region),
              max(c[3] for c in region))
    draw_line(pic, left + 1, y, right - 1, y, [bounds], False)


def paint_ad_shape(pic, case):
    """The attack/decay graph, in its rectangle and clipped to it."""
    left, top, right, bottom = case["rect"]
    region = [r for r in (intersect(c, (left, top, right, bottom)) for c in case["region"]) if r]
    if not region:
        return
    w = right - left - 1
    full = f32(5.0)

    def vertical(x, y_from, y_to):
        for clip in region:
            pic.vertical(x, y_from, y_to, CURVE, clip)

    x_a = left + 1 + trunc(f32(f32(f32(case["attack"]) / full) * w))
    if x_a == left + 1:
        vertical(left, top, bottom - 2)
    else:
        fill_under_line(pic, left, bottom - 1, x_a, top + 1, bottom, region)
        draw_line(pic, left + 1, bottom - 1, x_a, top + 1, region, False)
    if x_a >= left + (right - left):
        return
    decay = f32(case["decay"])
    if decay >= 0.0:
        u = trunc(f32(f32(decay / full) * w))
        if u == 0:
            vertical(x_a, top + 1, bottom - 2)
        else:
            fill_under_line(pic, x_a, top + 1, x_a + u, bottom - 1, bottom, region)
            draw_line(pic, x_a, top + 1, x_a + u, bottom - 1, region, False)
    else:
        fill_region_rect(pic, x_a, top, right - x_a, bottom, region)
        for clip in region:
            for x in range(x_a, right):
                pic.vertical(x, top, top, CURVE, clip)


def envelope_layout(case):
    left, top, right, bottom = case["rect"]
    times = [f32(t) for t in case["times"]]
    levels = [0.0] + [f32(v) for v in case["levels"]] + [0.0]
    n = 4 if case["loopActive"] else 3
    sums, s = [], 0.0
    for k in range(n):
        s = f32(s + times[k])
        sums.append(s)
    total = f32(sums[n - 1] + times[4])
    width = float(right - left)
    edges = [trunc(f32(f32(f32(1.0 / total) * sums[k]) * width)) for k in range(n)] + [0] * (5 - n)
    edges[4] = right - left
    h = (bottom - top) - 2
    level_y = [h - rnd(f32(f32(h * levels[k]) - f32(0.5))) for k in range(n)] + [0] * (5 - n)
    level_y[4] = h
    if not case["loopActive"]:
        levels[3], level_y[3], edges[3] = levels[2], level_y[2], edges[2]
    widths = [edges[k] - (edges[k - 1] if k > 0 else 0) for k in range(5)]
    widths[4] = edges[4] - edges[3]
    return edges, widths, levels, level_y


def paint_envelope(pic, case):
    left, top, right, bottom = case["rect"]
    region = case["region"]
    edges, widths, levels, level_y = envelope_layout(case)
    case["modelEdges"], case["modelLevelY"] = edges, level_y

    def mapping(start, end):
        return Mapping(start, f32(end - start), bottom - 2, top + 1, bottom - top - 2)

    # Every stage is drawn, limited to the region: a stage whose columns and line miss every rectangle
    # draws nothing there, which is all that skipping it saves.
    # Attack: a straight line.
    fill_under_line(pic, left + edges[0], bottom - 1, left + edges[1], top + level_y[1], bottom - 1, region)
    draw_line(pic, left + edges[0], bottom - 2, left + edges[1], top + level_y[1], region, False)
    # Decay: exponential or linear.
    gen = Affine(widths[2]) if case["linear"] else Exponential(widths[2])
    m = mapping(levels[1], levels[2])
    fill_under_curve(pic, gen, m, left + edges[1], region)
    draw_curve(pic, gen, m, left + edges[1], region, False)
    # Sustain loop: the mix of the two shapes, with both shapes behind it.
    if case["loopActive"]:
        w = widths[3]

        def loop_buffer(values):
            values = [f32(v) for v in values]
            if len(values) != w + 1:
                raise ValueError(f"a loop shape of {len(values)} values for a stage {w} pixels wide")
            values[-1] = 1.0
            return values

        b1, b2 = loop_buffer(case["shape1"]), loop_buffer(case["shape2"])
        amount = f32(case["loopMorph"])
        if amount <= 0.0:
            mix = list(b1)
        elif amount >= 1.0:
            mix = list(b2)
        else:
            mix = [f32(f32(f32(1.0 - amount) * p) + f32(amount * q)) for p, q in zip(b1, b2)]
        m = mapping(levels[2], levels[3])
        fill_under_curve(pic, Buffered(w, mix), m, left + edges[2], region)
        draw_curve(pic, Buffered(w, b1), m, left + edges[2], region, True)
        draw_curve(pic, Buffered(w, b2), m, left + edges[2], region, True)
        draw_curve(pic, Buffered(w, mix), m, left + edges[2], region, False)
    # Release: exponential, down to 0.
    gen = Exponential(widths[4])
    m = mapping(levels[3], 0.0)
    fill_under_curve(pic, gen, m, left + edges[3], region)
    draw_curve(pic, gen, m, left + edges[3], region, False)


def paint_key_tracking(pic, case):
    left, top, right, bottom = case["rect"]
    region = case["region"]
    mx, my = case["marginX"], case["marginY"]
    x0, y0 = left + mx, top + my
    w, h = right - 2 * mx - left, bottom - 2 * my - top
    mode = case["mode"]

    def pixel(p):
        return x0 + trunc(f32(w * f32(p[0]))), y0 + trunc(f32(f32(1.0 - f32(p[1])) * h))

    a = [pixel(p) for p in case["curveA"]] if case.get("curveA") else None
    b = [pixel(p) for p in case["curveB"]] if case.get("curveB") else None
    off_y = y0 + trunc(f32(f32(1.0 - f32(case["offLevel"])) * h))

    def fill(where):
        if mode == 3 and a:
            for p, q in zip(a, a[1:]):
                fill_under_line(pic, p[0], p[1], q[0], q[1], y0 + h, where)
        elif mode == 2:
            fill_under_line(pic, x0, y0 + h, x0 + w, y0, y0 + h, where)
        elif mode in (0, 1):
            fill_region_rect(pic, x0, off_y, w, y0 + h, where)

    fill(region)
    edge, middle, zone = case["edgeColour"], case["middleColour"], case["endZoneWidth"]
    for clip in region:
        if edge:
            pic.rect(left, top, zone, bottom - top, edge, clip)
            pic.rect(right - zone, top, zone, bottom - top, edge, clip)
        if middle:
            pic.rect(left + zone, top, right - left - 2 * zone, bottom - top, middle, clip)
    fill(region)
    # The plot area holds its border columns and rows: the point at x = 1 lies on x0 + W, y = 0 on y0 + H.
    plot = [r for r in (intersect(c, (x0, y0, x0 + w + 1, y0 + h + 1)) for c in region) if r]
    if mode == 3 and a:
        for points, secondary in ((b, True), (a, False)):
            for p, q in zip(points or [], (points or [])[1:]):
                draw_line(pic, p[0], p[1], q[0], q[1], plot, secondary)
    elif mode == 2:
        draw_line(pic, x0, y0 + h, x0 + w, y0, plot, False)
    elif mode in (0, 1):
        draw_line(pic, x0, off_y, x0 + w, off_y, plot, True)
    key = f32(case["keyPosition"])
    if key >= 0.0:
        kx = x0 + trunc(f32(w * key))
        for clip in region:
            pic.vertical(kx, top, bottom - 1, CURVE, clip)


PAINTERS = {
    "shape": paint_shape_control,
    "switch": paint_shape_switch,
    "step": paint_step_amount,
    "adshape": paint_ad_shape,
    "envelope": paint_envelope,
    "keytracking": paint_key_tracking,
}


# ---- command line -------------------------------------------------------------------------------------


def model(case_path):
    with open(case_path) as f:
        case = json.load(f)
    folder = os.path.dirname(os.path.abspath(case_path))
    case["region"] = [tuple(r) for r in case["region"]]
    pic = Picture(pngio.read(os.path.join(folder, case["before"])), case["opaque"])
    PAINTERS[case["control"]](pic, case)
    return case, folder, pic


def compare(case_path):
    case, folder, pic = model(case_path)
    drawn = pngio.read(os.path.join(folder, case["drawn"]))
    stem = os.path.splitext(case_path)[0]
    pngio.write(stem + "-model.png", pic.rows)
    if len(drawn) != pic.height or any(len(r) != pic.width for r in drawn):
        print(f"{case_path}: the drawn picture has another size than the model's")
        return 1
    # An opaque picture keeps no alpha: only the colour channels count there, and they match exactly.
    # On a picture with alpha the alpha matches exactly, and each colour channel within one step for
    # every fill composited over the pixel (see Picture.fill_blend).
    mask = 0x00FFFFFF if case["opaque"] else 0xFFFFFFFF
    differences, rounded = [], 0
    for y in range(pic.height):
        for x in range(pic.width):
            m, d = pic.rows[y][x] & mask, drawn[y][x] & mask
            if m == d:
                continue
            steps = max(abs(((m >> s) & 0xFF) - ((d >> s) & 0xFF)) for s in (0, 8, 16))
            if (m >> 24) == (d >> 24) and steps <= pic.slack[y][x]:
                rounded += 1
            else:
                differences.append((x, y, m, d))
    if not differences:
        within = f" ({rounded} within the fills' rounding)" if rounded else ""
        print(f"{case_path}: every pixel as the model draws it{within}")
        return 0
    print(f"{case_path}: {len(differences)} pixels differ from the model (model {stem}-model.png)")
    if "modelEdges" in case:
        print(f"  model layout: edges {case['modelEdges']} level rows {case['modelLevelY']}")
    for x, y, m, d in differences[:20]:
        print(f"  ({x}, {y}): model {m:08X}, drawn {d:08X}")
    return 1


def main(argv):
    if len(argv) == 3 and argv[1] == "compare":
        return compare(argv[2])
    if len(argv) == 4 and argv[1] == "render":
        _, _, pic = model(argv[2])
        pngio.write(argv[3], pic.rows)
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))

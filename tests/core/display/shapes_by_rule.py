#!/usr/bin/python3
"""Draws shapes on the core's memory display and compares every pixel with the shapes worked out here, step by step
from the rules of the drawing routines: single-precision thick lines, midpoint corners and rings, edge-table
triangles, stretched outlines and the arc band. A saved and restored triangle must leave the picture as it was.

usage: shapes_by_rule.py RUN_CORE
"""
import math
import struct
import subprocess
import sys
import tempfile

WIDTH, HEIGHT = 320, 240
SCANNED = (0, 0, 290, 190)  # left, top, right, bottom of what the program prints
WHITE, RED = "#", "o"


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def round_away(value):
    return int(math.floor(abs(value) + 0.5)) * (1 if value >= 0 else -1)


class Screen:
    def __init__(self):
        self.rows = [["."] * WIDTH for _ in range(HEIGHT)]

    def pixel(self, x, y, colour):
        if 0 <= x < WIDTH and 0 <= y < HEIGHT:
            self.rows[y][x] = colour

    def rectangle(self, x1, y1, x2, y2, colour):
        for y in range(min(y1, y2), max(y1, y2) + 1):
            for x in range(min(x1, x2), max(x1, x2) + 1):
                self.pixel(x, y, colour)

    def thin_line(self, x, y, x2, y2, colour):
        dx, sx = abs(x2 - x), 1 if x < x2 else -1
        dy, sy = -abs(y2 - y), 1 if y < y2 else -1
        err = dx + dy
        while True:
            self.pixel(x, y, colour)
            e2 = 2 * err
            if e2 >= dy:
                if x == x2:
                    break
                err += dy
                x += sx
            if e2 <= dx:
                if y == y2:
                    break
                err += dx
                y += sy

    def line(self, x1, y1, x2, y2, w, colour):
        if y1 == y2 and w > 0:
            return self.rectangle(x1, y1, x2, y1 + w - 1, colour)
        if x1 == x2 and w > 0:
            return self.rectangle(x1, y1, x1 + w - 1, y2, colour)
        if w in (1, -1):
            return self.thin_line(x1, y1, x2, y2, colour)
        dx, dy = f32(x2 - x1), f32(y2 - y1)
        length = f32(math.sqrt(f32(f32(dx * dx) + f32(dy * dy))))
        ux, uy = f32(dx / length), f32(dy / length)
        t0, t1 = (f32(-(abs(w) * 0.5)), f32(abs(w) * 0.5)) if w < 0 else (0.0, f32(w))
        i = 0
        while i <= length:
            along_x, along_y = f32(x1 + f32(i * ux)), f32(y1 + f32(i * uy))
            t = t0
            while t <= t1:
                self.pixel(round_away(f32(along_x - f32(t * uy))), round_away(f32(along_y + f32(t * ux))), colour)
                t = f32(t + 0.25)
            i += 1

    def rbox(self, x1, y1, x2, y2, r, colour, fill):
        left, right, top, bottom = min(x1, x2), max(x1, x2), min(y1, y2), max(y1, y2)
        r = min(max(r, 0), (right - left) // 2, (bottom - top) // 2)
        xl, xr, yt, yb = left + r, right - r, top + r, bottom - r
        x, y, f, ddy = 0, r, 1 - r, -2 * r
        if fill is not None:
            self.rectangle(left + 1, yt, right - 1, yb, fill)
        while True:
            if f >= 0:
                ddy += 2
                y -= 1
                f += ddy
            x += 1
            f += 2 * x + 1
            if fill is None:
                for px, py in ((xr + x, yb + y), (xr + y, yb + x), (xl - x, yb + y), (xl - y, yb + x),
                               (xr + x, yt - y), (xr + y, yt - x), (xl - x, yt - y), (xl - y, yt - x)):
                    self.pixel(px, py, colour)
            else:
                for row, half in ((yb + y, x), (yb + x, y), (yt - y, x), (yt - x, y)):
                    self.rectangle(xl - half + 1, row, xr + half - 1, row, fill)
            if not x < y:
                break
        if fill is None:
            self.rectangle(xl - 1, top, xr + 1, top, colour)
            self.rectangle(xl - 1, bottom, xr + 1, bottom, colour)
            self.rectangle(left, yt, left, yb, colour)
            self.rectangle(right, yt, right, yb, colour)
        else:
            self.rbox(x1, y1, x2, y2, r, colour, None)

    def triangle(self, points, colour, fill):
        top, middle, bottom = sorted(points, key=lambda p: p[1])
        first, last = max(top[1], 0), min(bottom[1], HEIGHT - 1)
        if first > last:
            return
        xmin, xmax = {}, {}

        def record(x, y):
            if 0 <= y < HEIGHT:
                xmin[y] = min(xmin.get(y, 32767), x)
                xmax[y] = max(xmax.get(y, -32768), x)

        def edge(a, b):
            (x1, y1), (x2, y2) = a, b
            if y1 == y2:
                return record(min(x1, x2), y1) or record(max(x1, x2), y1)
            if x1 == x2:
                y1, y2 = sorted((min(max(y1, 0), HEIGHT - 1), min(max(y2, 0), HEIGHT - 1)))
                for y in range(y1, y2 + 1):
                    record(x1, y)
                return None
            (x, y), (xend, yend) = (a, b) if y1 > y2 else (b, a)
            dx, dy, sx, sy = abs(xend - x), abs(yend - y), 1 if xend > x else -1, -1
            record(x, y)
            if dx > dy:
                err = dx >> 1
                while x != xend:
                    err -= dy
                    if err < 0:
                        y += sy
                        err += dx
                    x += sx
                    record(x, y)
            else:
                err = dy >> 1
                while y != yend:
                    err -= dx
                    if err < 0:
                        x += sx
                        err += dy
                    y += sy
                    record(x, y)
            return None

        for a, b in ((top, middle), (middle, bottom), (bottom, top)):
            edge(a, b)
        for row in range(first, last + 1):
            if row in xmin and xmax[row] >= xmin[row]:
                self.rectangle(xmin[row], row, xmax[row], row, fill)
        for a, b in ((top, middle), (middle, bottom), (bottom, top)):
            self.line(*a, *b, 1, colour)


def midpoint(radius, aspect):
    """The (xx, yy, xa, ya) of each step."""
    xx, yy, f = 0, radius, 1 - radius
    if radius <= 0:
        yield 0, radius, 0, (radius * aspect) >> 10
        return
    while xx <= yy:
        yield xx, yy, (xx * aspect) >> 10, (yy * aspect) >> 10
        if f < 0:
            f += 2 * xx + 3
        else:
            f += 2 * (xx - yy) + 5
            yy -= 1
        xx += 1


def ring(screen, x, y, r, w, colour, aspect=1.0):
    ri, ai = r - w, (r * aspect - w) / (r - w)
    xc = int(r * aspect)
    words = ((xc if aspect > 1 else r) * 2 + 32) >> 5
    bits = words * 32
    for i in range(2 * r + 1):
        row = [False] * bits

        def span(first, last, value):
            if last < first or last < 0:
                return
            first = max(first, 0)
            if first > bits - 1:
                return
            for p in range(first, min(last, bits - 1) + 1):
                row[p] = value

        for radius, a, value in ((r, int(aspect * 1024), True), (ri, int(ai * 1024), False)):
            for xx, yy, xa, ya in midpoint(radius, a):
                for centre_offset, half in ((yy, xa), (-yy, xa), (xx, ya), (-xx, ya)):
                    if r + centre_offset == i:
                        span(xc - half, xc + half, value)
        for p in range(bits):
            if row[p]:
                screen.pixel(x - xc + p, y - r + i, colour)


def stretched_outline(screen, x, y, r, aspect, colour):
    a = int(aspect * 1024)
    pxa, pya = 0, (r * a) >> 10
    for xx, yy, xa, ya in midpoint(r, a):
        for row in (y + yy, y - yy):
            screen.rectangle(x + pxa, row, x + xa, row, colour)
            screen.rectangle(x - xa, row, x - pxa, row, colour)
        for row in (y + xx, y - xx):
            screen.rectangle(x + ya, row, x + pya, row, colour)
            screen.rectangle(x - pya, row, x - ya, row, colour)
        pxa, pya = xa, ya
    for row in (y + yy, y - yy):
        screen.rectangle(x + xa, row, x + ya, row, colour)
        screen.rectangle(x - ya, row, x - xa, row, colour)


def arc(screen, x, y, ri, ro, a1, a2, colour):
    if a2 < a1:
        a2 += 360
    for yy in range(y - ro, y + ro + 1):
        dy = yy - y
        xo = int(f32(math.sqrt(ro * ro - dy * dy)))
        xi = int(f32(math.sqrt(ri * ri - dy * dy))) if ri * ri > dy * dy else 0
        for first, last in ((x - xo, x - xi), (x + xi, x + xo)):
            for px in range(first, last + 1):
                inside = px == x and yy == y
                if not inside:
                    g = f32(f32(math.atan2(px - x, y - yy)) * f32(57.29578))
                    g = int(f32(g + 360) if g < 0 else g)
                    inside = a1 <= g <= a2 or (g < a1 and a1 <= g + 360 <= a2)
                if inside:
                    screen.pixel(px, yy, colour)


PROGRAM = """CLS
LINE 10, 10, 60, 30, 5, RGB(WHITE)
LINE 10, 60, 60, 90, -4, RGB(WHITE)
RBOX 80, 10, 50, 30, 8, RGB(WHITE), RGB(RED)
TRIANGLE 150, 10, 200, 40, 140, 60, RGB(WHITE), RGB(RED)
CIRCLE 250, 40, 30, 6, 1, RGB(WHITE)
CIRCLE 80, 150, 20, 1, 2, RGB(WHITE)
ARC 200, 150, 20, 30, 330, 30, RGB(WHITE)
TRIANGLE SAVE #1, 240, 100, 400, 180, 150, 250
TRIANGLE 240, 100, 400, 180, 150, 250, RGB(RED), RGB(WHITE)
TRIANGLE RESTORE #1
FOR y = {top} TO {bottom}
  FOR x = {left} TO {right}
    p = PIXEL(x, y)
    PRINT MID$(".#o?", 1 + (p = RGB(WHITE)) + 2 * (p = RGB(RED)) + 3 * (p <> 0 AND p <> RGB(WHITE) AND p <> RGB(RED)), 1);
  NEXT
  PRINT
NEXT
"""


def expected():
    screen = Screen()
    screen.line(10, 10, 60, 30, 5, WHITE)
    screen.line(10, 60, 60, 90, -4, WHITE)
    screen.rbox(80, 10, 129, 39, 8, WHITE, RED)
    screen.triangle([(150, 10), (200, 40), (140, 60)], WHITE, RED)
    ring(screen, 250, 40, 30, 6, WHITE)
    stretched_outline(screen, 80, 150, 20, 2.0, WHITE)
    arc(screen, 200, 150, 20, 30, 330, 30, WHITE)
    left, top, right, bottom = SCANNED
    return ["".join(row[left:right + 1]) for row in screen.rows[top:bottom + 1]]


def main(run_core):
    left, top, right, bottom = SCANNED
    program = PROGRAM.format(left=left, top=top, right=right, bottom=bottom)
    with tempfile.NamedTemporaryFile("w", suffix=".bas") as file:
        file.write(program)
        file.flush()
        result = subprocess.run([run_core, "--setup", "OPTION LCDPANEL VIRTUAL_C", file.name], capture_output=True,
                                text=True)
    shown = [line for line in result.stdout.splitlines() if len(line) == right - left + 1]
    wanted = expected()
    if shown == wanted:
        print(f"{len(wanted)} rows as worked out")
        return 0
    print(result.stdout[-2000:], result.stderr[-2000:])
    for y, (got, want) in enumerate(zip(shown, wanted)):
        if got != want:
            columns = [left + x for x, (g, w) in enumerate(zip(got, want)) if g != w]
            print(f"row {top + y}: columns {columns[:12]} differ")
    print(f"{len(shown)} rows shown, {len(wanted)} worked out")
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

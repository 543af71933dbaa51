"""The seven pictograms, drawn as soft-edged masks from a few rounded shapes on a unit square."""

import math

from PIL import ImageDraw

from .paint import SUPER, big_mask, shrink


class Pen:
    """Draws on a supersampled mask in unit coordinates (0..1 across the picture)."""

    def __init__(self, size):
        self.size = size
        self.mask = big_mask((size, size))
        self.draw = ImageDraw.Draw(self.mask)
        self.scale = size * SUPER

    def _p(self, x, y):
        return x * self.scale, y * self.scale

    def _box(self, x0, y0, x1, y1):
        return (*self._p(x0, y0), *self._p(x1, y1))

    def round_rect(self, box, radius, fill=255):
        self.draw.rounded_rectangle(self._box(*box), radius * self.scale, fill=fill)

    def ellipse(self, box, fill=255):
        self.draw.ellipse(self._box(*box), fill=fill)

    def ring(self, box, width, fill=255):
        self.draw.ellipse(self._box(*box), outline=fill, width=int(width * self.scale))

    def polygon(self, points, fill=255):
        self.draw.polygon([self._p(x, y) for x, y in points], fill=fill)

    def line(self, points, width, fill=255):
        """A polyline with round caps and joins."""
        self.draw.line([self._p(x, y) for x, y in points], fill=fill, width=int(width * self.scale),
                       joint="curve")
        r = width / 2
        for x, y in (points[0], points[-1]):
            self.ellipse((x - r, y - r, x + r, y + r), fill)

    def arc(self, box, start, end, width, fill=255):
        self.draw.arc(self._box(*box), start, end, fill=fill, width=int(width * self.scale))

    def done(self):
        return shrink(self.mask, (self.size, self.size))


def shop(size):
    pen = Pen(size)
    pen.arc((0.33, 0.10, 0.67, 0.46), 180, 360, 0.07)
    pen.line([(0.335, 0.28), (0.335, 0.36)], 0.07)
    pen.line([(0.665, 0.28), (0.665, 0.36)], 0.07)
    pen.round_rect((0.16, 0.30, 0.84, 0.90), 0.12)
    pen.round_rect((0.26, 0.40, 0.74, 0.47), 0.035, fill=0)
    return pen.done()


def contacts(size):
    pen = Pen(size)
    pen.ellipse((0.34, 0.12, 0.66, 0.44))
    pen.draw.chord(pen._box(0.16, 0.50, 0.84, 1.18), 180, 360, fill=255)
    pen.round_rect((0.16, 0.78, 0.84, 0.86), 0.04)
    return pen.done()


def messages(size):
    pen = Pen(size)
    pen.round_rect((0.10, 0.16, 0.90, 0.72), 0.22)
    pen.polygon([(0.24, 0.62), (0.44, 0.68), (0.20, 0.88)])
    for x in (0.32, 0.50, 0.68):
        pen.ellipse((x - 0.055, 0.39, x + 0.055, 0.50), fill=0)
    return pen.done()


def gallery(size):
    pen = Pen(size)
    pen.round_rect((0.10, 0.16, 0.90, 0.84), 0.12)
    pen.round_rect((0.17, 0.23, 0.83, 0.77), 0.07, fill=0)
    pen.ellipse((0.56, 0.30, 0.72, 0.46))
    pen.polygon([(0.17, 0.77), (0.40, 0.46), (0.58, 0.70), (0.66, 0.60), (0.83, 0.77)])
    return pen.done()


def settings(size):
    pen = Pen(size)
    teeth = 8
    for k in range(teeth):
        a = 2 * math.pi * k / teeth
        dx, dy = math.cos(a), math.sin(a)
        pen.line([(0.5 + 0.24 * dx, 0.5 + 0.24 * dy), (0.5 + 0.36 * dx, 0.5 + 0.36 * dy)], 0.13)
    pen.ellipse((0.19, 0.19, 0.81, 0.81))
    pen.ellipse((0.38, 0.38, 0.62, 0.62), fill=0)
    return pen.done()


def videos(size):
    pen = Pen(size)
    pen.round_rect((0.08, 0.20, 0.92, 0.80), 0.16)
    pen.polygon([(0.42, 0.36), (0.42, 0.64), (0.66, 0.50)], fill=0)
    return pen.done()


def games(size):
    pen = Pen(size)
    pen.round_rect((0.08, 0.30, 0.92, 0.72), 0.21)
    pen.ellipse((0.10, 0.46, 0.42, 0.84))
    pen.ellipse((0.58, 0.46, 0.90, 0.84))
    pen.round_rect((0.22, 0.455, 0.36, 0.505), 0.02, fill=0)
    pen.round_rect((0.265, 0.41, 0.315, 0.55), 0.02, fill=0)
    pen.ellipse((0.62, 0.40, 0.69, 0.47), fill=0)
    pen.ellipse((0.70, 0.48, 0.77, 0.55), fill=0)
    return pen.done()


DRAWINGS = {"shop": shop, "contacts": contacts, "messages": messages, "gallery": gallery,
            "settings": settings, "videos": videos, "games": games}


def draw(kind, size):
    return DRAWINGS[kind](size)


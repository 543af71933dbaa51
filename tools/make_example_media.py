#!/usr/bin/env python3
"""Draws the picture and makes the sound that examples/new-banner.input puts in a new banner: a smiling
sun on a transparent square and a short two-note chime.

Run with Debian's Python (python3-pil):
    /usr/bin/python3 tools/make_example_media.py
It writes examples/new-banner-sun.png and examples/new-banner-chime.wav, the same bytes on every run.
"""

import math
import struct
import wave
from pathlib import Path

from PIL import Image, ImageDraw

OUT = Path(__file__).resolve().parent.parent / "examples"
SUPER = 4
SIZE = 320
RATE = 22050


def sun():
    s = SUPER
    size = SIZE * s
    picture = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(picture)
    centre = size / 2
    for ray in range(12):
        angle = ray * math.pi / 6
        inner, outer, half = 0.33 * size, 0.47 * size, 0.055
        points = [
            (centre + inner * math.cos(angle - half * 2), centre + inner * math.sin(angle - half * 2)),
            (centre + outer * math.cos(angle), centre + outer * math.sin(angle)),
            (centre + inner * math.cos(angle + half * 2), centre + inner * math.sin(angle + half * 2)),
        ]
        draw.polygon(points, fill=(255, 176, 46, 255))
    radius = 0.3 * size
    draw.ellipse((centre - radius, centre - radius, centre + radius, centre + radius), fill=(255, 206, 64, 255))
    eye = 0.035 * size
    for x in (centre - 0.1 * size, centre + 0.1 * size):
        draw.ellipse((x - eye, centre - 0.09 * size - eye, x + eye, centre - 0.09 * size + eye), fill=(92, 52, 20, 255))
    smile = 0.15 * size
    draw.arc((centre - smile, centre - smile * 0.6, centre + smile, centre + smile * 1.2), 20, 160,
             fill=(92, 52, 20, 255), width=int(0.025 * size))
    return picture.resize((SIZE, SIZE), Image.LANCZOS)


def chime():
    """Two bell notes, E6 then A6, each fading out."""
    samples = []
    for start, frequency in ((0.0, 1318.5), (0.18, 1760.0)):
        for i in range(int(0.5 * RATE)):
            t = i / RATE
            value = math.sin(2 * math.pi * frequency * t) + 0.3 * math.sin(2 * math.pi * frequency * 2.01 * t)
            at = int(start * RATE) + i
            while len(samples) <= at:
                samples.append(0.0)
            samples[at] += 0.35 * value * math.exp(-6 * t)
    return b"".join(struct.pack("<h", max(-32767, min(32767, round(v * 32767)))) for v in samples)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    sun().save(OUT / "new-banner-sun.png", optimize=True)
    with wave.open(str(OUT / "new-banner-chime.wav"), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(chime())
    print(OUT / "new-banner-sun.png")
    print(OUT / "new-banner-chime.wav")


if __name__ == "__main__":
    main()

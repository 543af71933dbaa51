"""Drawing helpers for the default channels' pictures: soft fields that tile seamlessly (so a scroll
effect can drift them forever), glows, rounded plates, glyph fills and titles in Open Sans."""

import math
from pathlib import Path

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT_FOLDER = Path("/usr/share/fonts/truetype/open-sans")
# Shapes are drawn this many times larger and scaled down, for smooth edges.
SUPER = 4


def rgba(array):
    return Image.fromarray(np.clip(np.round(array), 0, 255).astype(np.uint8), "RGBA")


def mix(a, b, t):
    return np.asarray(a, float) + (np.asarray(b, float) - np.asarray(a, float)) * t


def periodic_field(size, seed, waves=6):
    """Values in 0..1 made of waves with whole periods across the picture, so its edges meet."""
    rng = np.random.default_rng(seed)
    w, h = size
    x = np.arange(w)[None, :] / w * 2 * math.pi
    y = np.arange(h)[:, None] / h * 2 * math.pi
    field = np.zeros((h, w))
    for _ in range(waves):
        fx, fy = rng.integers(-2, 3), rng.integers(1, 3)
        phase = rng.uniform(0, 2 * math.pi)
        field += rng.uniform(0.5, 1.0) * np.cos(fx * x + fy * y + phase)
    field -= field.min()
    return field / max(field.max(), 1e-9)


def aurora(size, seed, deep, accent, light):
    """An opaque, seamlessly tiling wash of three colours, darkest most of the time."""
    a = periodic_field(size, seed)[..., None]
    b = periodic_field(size, seed + 101, waves=4)[..., None]
    colour = mix(deep, accent, np.clip(a * 1.2 - 0.15, 0, 1) ** 1.6)
    colour = mix(colour, light, np.clip(b - 0.55, 0, 1) * 0.9)
    alpha = np.full(a.shape, 255.0)
    return rgba(np.concatenate([colour, alpha], axis=2))


def bokeh(size, seed, tint, count=26, radius=(14, 70)):
    """Soft translucent discs scattered over a transparent picture that tiles (discs wrap at the edges)."""
    rng = np.random.default_rng(seed)
    w, h = size
    alpha = Image.new("L", (w, h), 0)
    draw = ImageDraw.Draw(alpha)
    for _ in range(count):
        r = rng.uniform(*radius)
        cx, cy = rng.uniform(0, w), rng.uniform(0, h)
        shade = int(rng.uniform(24, 80))
        for ox in (-w, 0, w):
            for oy in (-h, 0, h):
                x, y = cx + ox, cy + oy
                draw.ellipse((x - r, y - r, x + r, y + r), fill=shade)
    blurred = np.asarray(_wrapped_blur(alpha, 6), float)
    colour = np.broadcast_to(np.asarray(tint, float), (h, w, 3))
    return rgba(np.concatenate([colour, blurred[..., None]], axis=2))


def _wrapped_blur(picture, radius):
    """A blur that treats the picture as tiling, so the seam stays invisible."""
    w, h = picture.size
    tiled = Image.new(picture.mode, (w * 3, h * 3))
    for i in range(3):
        for j in range(3):
            tiled.paste(picture, (i * w, j * h))
    return tiled.filter(ImageFilter.GaussianBlur(radius)).crop((w, h, 2 * w, 2 * h))


def radial_glow(diameter, tint, strength=1.0, falloff=2.2):
    """A round glow, brightest at its centre and gone at its edge."""
    c = (diameter - 1) / 2
    y, x = np.mgrid[0:diameter, 0:diameter]
    d = np.sqrt((x - c) ** 2 + (y - c) ** 2) / c
    alpha = np.clip(1 - d, 0, 1) ** falloff * 255 * strength
    colour = np.broadcast_to(np.asarray(tint, float), (diameter, diameter, 3))
    return rgba(np.concatenate([colour, alpha[..., None]], axis=2))


def big_mask(size):
    return Image.new("L", (size[0] * SUPER, size[1] * SUPER), 0)


def shrink(mask, size):
    return mask.resize(size, Image.LANCZOS)


def rounded_plate(size, radius, top, bottom, rim=(255, 255, 255), rim_alpha=70):
    """A rounded rectangle filled top to bottom with a gradient, a soft sheen on its upper half and a thin
    light rim."""
    w, h = size
    mask = big_mask(size)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, w * SUPER - 1, h * SUPER - 1), radius * SUPER, fill=255)
    alpha = np.asarray(shrink(mask, size), float)
    t = np.linspace(0, 1, h)[:, None, None]
    colour = np.broadcast_to(mix(top, bottom, t), (h, w, 3)).copy()
    sheen = np.clip(1 - np.linspace(0, 2.2, h), 0, 1)[:, None, None] * 0.18
    colour = mix(colour, (255, 255, 255), sheen)
    inner = big_mask(size)
    inset = 3 * SUPER
    ImageDraw.Draw(inner).rounded_rectangle(
        (inset, inset, w * SUPER - 1 - inset, h * SUPER - 1 - inset), (radius - 3) * SUPER, fill=255)
    rim_band = np.clip(alpha - np.asarray(shrink(inner, size), float), 0, 255)[..., None] / 255
    colour = mix(colour, rim, rim_band * rim_alpha / 255)
    return rgba(np.concatenate([colour, alpha[..., None]], axis=2))


def glyph(mask, top=(255, 255, 255), bottom=(214, 226, 255)):
    """A pictogram's mask filled with a gentle vertical gradient."""
    w, h = mask.size
    t = np.linspace(0, 1, h)[:, None, None]
    colour = np.broadcast_to(mix(top, bottom, t), (h, w, 3))
    return rgba(np.concatenate([colour, np.asarray(mask, float)[..., None]], axis=2))


def soft_shadow_under(picture, blur, offset, opacity):
    """The picture over its own soft shadow, in a frame large enough for the blur."""
    pad = blur * 3 + max(abs(offset[0]), abs(offset[1]))
    w, h = picture.size
    frame = Image.new("RGBA", (w + 2 * pad, h + 2 * pad), (0, 0, 0, 0))
    alpha = Image.new("L", frame.size, 0)
    alpha.paste(picture.getchannel("A"), (pad + offset[0], pad + offset[1]))
    alpha = alpha.filter(ImageFilter.GaussianBlur(blur)).point(lambda v: int(v * opacity))
    frame.putalpha(alpha)
    frame.alpha_composite(picture, (pad, pad))
    return frame


def font(weight, px):
    return ImageFont.truetype(str(FONT_FOLDER / f"OpenSans-{weight}.ttf"), px)


def text_mask(text, face, size, tracking=0):
    """The text centred in a mask of the given size, drawn large and scaled down."""
    big = ImageFont.truetype(face.path, face.size * SUPER)
    mask = big_mask(size)
    draw = ImageDraw.Draw(mask)
    widths = [draw.textlength(c, font=big) for c in text]
    total = sum(widths) + tracking * SUPER * (len(text) - 1)
    x = (size[0] * SUPER - total) / 2
    for c, advance in zip(text, widths):
        draw.text((x, size[1] * SUPER / 2), c, font=big, fill=255, anchor="lm")
        x += advance + tracking * SUPER
    return shrink(mask, size)


def ribbon(size, title, top, bottom, weight="Bold", px=96):
    """The title on a rounded pill: the banner's sliding name plate."""
    plate = rounded_plate(size, size[1] // 2, top, bottom, rim_alpha=90)
    words = text_mask(title, font(weight, px), size, tracking=2)
    shade = words.filter(ImageFilter.GaussianBlur(4)).point(lambda v: int(v * 0.45))
    dark = Image.new("RGBA", size, (0, 0, 0, 0))
    dark.putalpha(Image.fromarray(np.roll(np.asarray(shade), 3, axis=0)))
    plate.alpha_composite(dark)
    plate.alpha_composite(glyph(words, (255, 255, 255), (236, 242, 255)))
    return plate


def caption(text, size, tint=(226, 232, 246), weight="Semibold", px=44):
    words = text_mask(text, font(weight, px), size, tracking=1)
    return glyph(words, tint, tint)


def halo(diameter, tint, arcs, width, seed):
    """A ring of soft arcs of different lengths, so that turning it shows."""
    rng = np.random.default_rng(seed)
    size = (diameter, diameter)
    mask = big_mask(size)
    draw = ImageDraw.Draw(mask)
    inset = (width + 12) * SUPER
    box = (inset, inset, diameter * SUPER - inset, diameter * SUPER - inset)
    start = 0.0
    for _ in range(arcs):
        length = rng.uniform(18, 70)
        draw.arc(box, start, start + length, fill=int(rng.uniform(150, 255)), width=width * SUPER)
        start += length + rng.uniform(8, 26)
        if start > 350:
            break
    ring = shrink(mask, size)
    glow_alpha = ring.filter(ImageFilter.GaussianBlur(10))
    alpha = np.maximum(np.asarray(ring, float), np.asarray(glow_alpha, float) * 0.8)
    colour = np.broadcast_to(np.asarray(tint, float), (diameter, diameter, 3))
    return rgba(np.concatenate([colour, alpha[..., None]], axis=2))


def sparkle_frames(size, seed, tint, count=9, frames=12):
    """Frames of four-pointed stars twinkling in turn, as palette pictures with one transparent index."""
    rng = np.random.default_rng(seed)
    stars = [(rng.uniform(0.08, 0.92) * size[0], rng.uniform(0.08, 0.92) * size[1], rng.uniform(7, 16),
              rng.integers(0, frames)) for _ in range(count)]
    palette = [0, 0, 0]
    for k in range(1, 256):
        palette += [int(v) for v in mix((90, 90, 120), tint, k / 255)]
    out = []
    for f in range(frames):
        mask = big_mask(size)
        draw = ImageDraw.Draw(mask)
        for x, y, r, phase in stars:
            s = math.sin(math.pi * ((f - phase) % frames) / frames) ** 2
            if s < 0.08:
                continue
            reach, waist = r * s * SUPER, r * 0.22 * s * SUPER
            x, y = x * SUPER, y * SUPER
            draw.polygon([(x, y - reach), (x + waist, y - waist), (x + reach, y), (x + waist, y + waist),
                          (x, y + reach), (x - waist, y + waist), (x - reach, y), (x - waist, y - waist)],
                         fill=int(160 + 95 * s))
        small = np.asarray(shrink(mask, size))
        index = np.where(small > 70, np.maximum(small, 1), 0).astype(np.uint8)
        frame = Image.fromarray(index, "P")
        frame.putpalette(palette)
        out.append(frame)
    return out

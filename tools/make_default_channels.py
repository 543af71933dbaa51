#!/usr/bin/env python3
"""Makes the default channels: one channel file per special target, each with an icon and a banner
package drawn here from code. Icons: a drifting aurora, a breathing glow, a rounded badge and its
pictogram; banners: the aurora and a bokeh layer drifting at two speeds, a turning halo, the pictogram
popping in and floating, the title sliding in on a ribbon, a caption and a short chime.

Run with Debian's Python (python3-pil, python3-numpy) and sox:
    /usr/bin/python3 tools/make_default_channels.py
It writes assets/defaults/Channels/*.json and assets/defaults/Animations/{Icons,Banners}/*.zip and makes
the same bytes on every run.
"""

import json
import subprocess
import sys
import tempfile
import wave
from dataclasses import dataclass
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))
from defaults import paint, pictograms, stored  # noqa: E402
from defaults.package import gif_bytes, png_bytes, zip_bytes  # noqa: E402
from sound.synth import RATE, Track, gain_to_peak, glass, midi_hz, pad, reverb, seconds, soft_end  # noqa: E402

OUT = Path(__file__).resolve().parent.parent / "assets" / "defaults"
ICON_STAGE = (1024.0, 1024.0)
BANNER_STAGE = (1080.0, 1920.0)
# 2024-01-01 10:00 UTC; channel and document ids count up from here.
FIRST_ID = 1704103200000
LAST_EDITED = "2024-01-01T10:00:00+00:00"
CHIME_PEAK_DB = -8.0


@dataclass
class Target:
    name: str
    package: str
    pictogram: str
    caption: str
    deep: tuple
    accent: tuple
    light: tuple
    notes: tuple
    sparkles: bool = False


TARGETS = [
    Target("Shop", "quilby.market", "shop", "New apps, every day", (14, 20, 44), (58, 110, 240), (150, 120, 255),
           (74, 78, 81, 86), sparkles=True),
    Target("Contacts", "quilby.contacts", "contacts", "Everyone you know", (10, 32, 34), (32, 176, 140),
           (120, 226, 190), (69, 73, 76, 81)),
    Target("Messages", "quilby.messaging", "messages", "Say hello", (12, 26, 46), (40, 150, 230),
           (110, 220, 255), (72, 76, 79, 84)),
    Target("Gallery", "quilby.gallery", "gallery", "Your moments", (40, 16, 38), (236, 96, 150),
           (255, 186, 120), (70, 74, 77, 82)),
    Target("Videos", "quilby.youtube", "videos", "Press play", (40, 12, 18), (232, 64, 76), (255, 150, 110),
           (67, 71, 74, 79)),
    Target("Games", "quilby.disc", "games", "Ready, player one", (24, 14, 48), (136, 84, 240), (90, 200, 255),
           (75, 79, 82, 87), sparkles=True),
    Target("Settings", "quilby.settings", "settings", "Make it yours", (18, 22, 30), (110, 126, 156),
           (190, 204, 228), (65, 69, 72, 77)),
]


def shade(rgb, k):
    return tuple(int(min(255, v * k)) for v in rgb)


def unit(rgb, alpha=1.0):
    return tuple(round(v / 255, 3) for v in rgb) + (alpha,)


# An icon's clock wraps at its duration, so a window to the end of the loop lasts for ever; a banner's
# runs on, so its endless scrolls repeat a long window with no pause between.
ICON_LOOP = 5.0
BANNER_SCROLL_WINDOW = 60.0


def icon_scroll(dx, dy, speed):
    return stored.scroll(dx, dy, speed, 0.0, ICON_LOOP)


def banner_scroll(dx, dy, speed):
    return stored.scroll(dx, dy, speed, 0.0, BANNER_SCROLL_WINDOW, loops=True)


def appearing(image_name, order, fade, effects=(), **options):
    """A layer that fades in as it appears. A fade-in rises from transparent only when its layer comes on
    screen inside the fade's window, so the layer starts with the fade."""
    start, end = fade
    return stored.layer(image_name, order, [stored.fade_in(start, end), *effects], start=start, **options)


# ---------------------------------------------------------------- icons (1024 x 1024 stage)

def icon_layers(target, seed):
    badge_top, badge_bottom = shade(target.light, 1.0), shade(target.accent, 0.85)
    files = {
        "aurora.png": paint.aurora((512, 512), seed, target.deep, target.accent, target.light),
        "glow.png": paint.radial_glow(640, target.light, strength=0.55),
        "badge.png": paint.soft_shadow_under(paint.rounded_plate((560, 560), 150, badge_top, badge_bottom),
                                             14, (0, 10), 0.5),
        "symbol.png": paint.glyph(pictograms.draw(target.pictogram, 340)),
    }
    layers = [
        # Not rebuilt at each loop, so that it drifts on instead of jumping back.
        stored.layer("aurora.png", 0, [icon_scroll(1, 0.35, 0.08)], scale=2.0, refresh_after_end=False),
        appearing("glow.png", 1, (0.0, 0.8), [stored.size(1.12, 0.8, 2.5, "InOutSine"),
                                              stored.size(0.96, 2.5, 4.2, "InOutSine")], scale=1.0),
        stored.layer("badge.png", 2, [stored.size(1.0, 0.0, 0.7, "OutBack")], scale=0.86),
        stored.layer("symbol.png", 3, [
            stored.size(1.0, 0.15, 0.85, "OutBack"),
            stored.rotate(360, 3.6, 4.6, "InOutCubic"),
            stored.shadow((0, 0, 0, 0.35), (0, -10), 0.6, start=0.2),
            stored.glow(unit(target.light, 0.55), 6, 1.2, start=0.9),
        ], scale=0.7, tint=(1, 1, 1, 1)),
    ]
    if target.sparkles:
        files["sparkles.gif"] = paint.sparkle_frames((560, 560), seed + 7, (255, 250, 230))
        layers.append(appearing("sparkles.gif", 4, (0.4, 1.0), is_gif=True))
    return files, layers


# ---------------------------------------------------------------- banners (1080 x 1920 design, taller safe)

def banner_layers(target, seed):
    ribbon_top, ribbon_bottom = shade(target.accent, 1.15), shade(target.accent, 0.7)
    files = {
        "sky.png": paint.aurora((540, 1200), seed, target.deep, shade(target.accent, 0.75), target.light),
        "bokeh.png": paint.bokeh((540, 960), seed + 3, target.light, count=30),
        "halo.png": paint.halo(820, target.light, 14, 10, seed + 5),
        "glow.png": paint.radial_glow(900, target.light, strength=0.5),
        "symbol.png": paint.soft_shadow_under(paint.glyph(pictograms.draw(target.pictogram, 420)), 16, (0, 12),
                                              0.45),
        "ribbon.png": paint.ribbon((760, 170), target.name, ribbon_top, ribbon_bottom),
        "caption.png": paint.caption(target.caption, (900, 80)),
    }
    symbol_y = 230.0
    layers = [
        appearing("sky.png", 0, (0.0, 0.6), [banner_scroll(0.2, 1, 0.025)], scale=2.0),
        appearing("bokeh.png", 1, (0.2, 1.2), [banner_scroll(-0.3, 1, 0.06)], scale=2.0),
        appearing("glow.png", 2, (0.3, 1.3), [stored.size(1.15, 1.3, 3.3, "InOutSine"),
                                              stored.size(1.0, 3.3, 5.3, "InOutSine")], position=(0, symbol_y)),
        appearing("halo.png", 3, (0.4, 1.4), [stored.size(1.0, 0.4, 1.4, "OutCubic"),
                                              stored.rotate(-360, 0.4, 24.4, "Linear", loops=True)],
                  position=(0, symbol_y), scale=0.8),
        appearing("symbol.png", 4, (0.2, 0.6), [
            stored.size(1.0, 0.2, 1.0, "OutBack"),
            stored.path([(0, symbol_y + 18), (0, symbol_y - 12), (0, symbol_y)], 1.2, 5.2, "InOutSine",
                        loops=True, loop_delay=0.4),
            stored.glow(unit(target.light, 0.6), 8, 1.0, start=1.0),
        ], position=(0, symbol_y), scale=0.55),
        stored.layer("ribbon.png", 5, [
            stored.move((0, -330), 0.7, 1.5, "OutCubic"),
            stored.shadow((0, 0, 0, 0.4), (0, -12), 0.5, start=1.3),
        ], position=(-1300, -330)),
        appearing("caption.png", 5, (1.5, 2.3), [stored.move((0, -470), 1.5, 2.3, "OutQuad")],
                  position=(0, -500), tint=(1, 1, 1, 0.9)),
    ]
    if target.sparkles:
        files["sparkles.gif"] = paint.sparkle_frames((900, 900), seed + 9, (255, 250, 230), count=16)
        layers.append(appearing("sparkles.gif", 6, (1.0, 1.8), position=(0, symbol_y), is_gif=True))
    return files, layers


# ---------------------------------------------------------------- the banners' chimes

def chime(notes, seed):
    """A rising four-note arpeggio over a soft pad: a pleasant hello of under three seconds."""
    length = 2.8
    track = Track(length, stereo=True)
    for k, note in enumerate(notes):
        track.add(glass(midi_hz(note), ring=1.6, seed=seed + k), 0.02 + 0.13 * k, 0.8, pan=-0.4 + 0.27 * k)
    track.add(glass(midi_hz(notes[-1] + 12), ring=1.2, bright=0.6, seed=seed + 9), 0.58, 0.35, pan=0.3)
    track.add(pad(midi_hz(notes[0] - 12), 2.4, attack=0.3, release=1.0, seed=seed), 0.0, 0.18)
    reverb(track, 0.3, rt60=1.6, length=1.8, seed=seed)
    track.data *= soft_end(seconds(length), length, 0.5)
    return track.data * gain_to_peak(track.data, CHIME_PEAK_DB)


def ogg_bytes(data, scratch, name):
    wav = Path(scratch) / (name + ".wav")
    ogg = Path(scratch) / (name + ".ogg")
    frames = np.clip(np.round(data.T * 32767), -32768, 32767).astype("<i2")
    with wave.open(str(wav), "wb") as out:
        out.setnchannels(data.shape[0])
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames.tobytes())
    # -R: repeatable mode, so the stream serial number and every other choice are the same each run.
    subprocess.run(["sox", "-R", str(wav), "-C", "3", str(ogg)], check=True)
    return ogg.read_bytes()


# ---------------------------------------------------------------- packages and channel files

def media_bytes(name, picture):
    return gif_bytes(picture, 90) if name.endswith(".gif") else png_bytes(picture)


def package(document, files, audio=None):
    entries = [("animation.json", stored.dumps(document).encode())]
    entries += [(name, media_bytes(name, picture)) for name, picture in files.items()]
    if audio is not None:
        entries.append(("audio.ogg", audio))
    return zip_bytes(entries)


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)
    print(f"{path.relative_to(OUT)}  {len(data) / 1024:7.1f} KiB")


def make_channel(index, target, scratch):
    seed = 1000 + 17 * index
    icon_id, banner_id, channel_id = FIRST_ID + 100 + index, FIRST_ID + 200 + index, FIRST_ID + index

    files, layers = icon_layers(target, seed)
    icon = stored.document("ICON", target.name, layers, stored.background(unit(target.deep)[:3], ICON_STAGE),
                           icon_id, LAST_EDITED, duration=ICON_LOOP)
    icon_name = stored.package_name("ICON", target.name, icon_id)
    write(OUT / "Animations" / "Icons" / icon_name, package(icon, files))

    files, layers = banner_layers(target, seed)
    banner = stored.document("BANNER", target.name, layers,
                             stored.background(unit(target.deep)[:3], BANNER_STAGE), banner_id, LAST_EDITED)
    banner_name = stored.package_name("BANNER", target.name, banner_id)
    audio = ogg_bytes(chime(target.notes, seed), scratch, target.pictogram)
    write(OUT / "Animations" / "Banners" / banner_name, package(banner, files, audio))

    record = stored.channel(target.name, target.package, 0, index % 2, index // 2, channel_id, icon_name,
                            banner_name)
    channel_name = stored.channel_file_name(target.package, channel_id)
    write(OUT / "Channels" / channel_name, stored.dumps(record).encode())
    return {"channel": Path(channel_name).stem, "icon": Path(icon_name).stem, "banner": Path(banner_name).stem}


def main():
    with tempfile.TemporaryDirectory() as scratch:
        listing = [make_channel(index, target, scratch) for index, target in enumerate(TARGETS)]
    # The first run copies what this list names: an app package cannot be listed as a folder can.
    write(OUT / "defaults.json", (json.dumps(listing, indent=1) + "\n").encode())


if __name__ == "__main__":
    main()

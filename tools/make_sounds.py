#!/usr/bin/env python3
"""Makes the launcher's sounds: the interface effects, the menu and shop music (each an intro that runs
straight into a seamless loop) and the shop's loading loop. A calm, glassy palette in D major for the
menu, a brighter plucked one in A major for the shop.

Run with Debian's Python (python3-numpy) and sox:
    /usr/bin/python3 tools/make_sounds.py
It writes assets/sounds/*.ogg (44.1 kHz; effects mono, music stereo), makes the same bytes on every run,
and prints each clip's peak level and, for the loops, how well the seams join after encoding.
"""

import math
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))
from sound.synth import (  # noqa: E402
    RATE, Track, bass, echo, gain_to_peak, glass, glide, midi_hz, noise_band, pad, peak_db, pluck, reverb,
    seconds, soft_attack, soft_end, sweep)

OUT = Path(__file__).resolve().parent.parent / "assets" / "sounds"
EFFECT_PEAK_DB = -6.0
QUIET_EFFECT_PEAK_DB = -9.0
MUSIC_PEAK_DB = -11.0
VORBIS_QUALITY = "3"


# ---------------------------------------------------------------- interface effects (mono, one-off)

def effect(length, build, peak_db_target=EFFECT_PEAK_DB, wet=0.18, rt60=0.9):
    track = Track(length)
    build(track)
    reverb(track, wet, rt60=rt60, length=min(1.2, length), seed=11)
    t = seconds(length)
    track.data *= soft_end(t, length, min(0.08, length / 3))
    return track.data * gain_to_peak(track.data, peak_db_target)


def hover_button():
    def build(track):
        track.add(glass(midi_hz(88), ring=0.16, bright=0.5, seed=1), 0.0)  # E6, barely a touch
        track.add(glass(midi_hz(100), ring=0.08, bright=0.3, seed=2), 0.0, gain=0.25)
    return effect(0.22, build, QUIET_EFFECT_PEAK_DB, wet=0.12)


def click_button():
    def build(track):
        track.add(glass(midi_hz(81), ring=0.25, seed=3), 0.0)  # A5
        track.add(glass(midi_hz(88), ring=0.35, seed=4), 0.045, gain=0.8)  # E6
        track.add(glide(0.05, 520, 260, 0.02), 0.0, gain=0.35)
    return effect(0.45, build)


def click_button_back():
    def build(track):
        track.add(glass(midi_hz(88), ring=0.25, seed=5), 0.0, gain=0.8)  # E6
        track.add(glass(midi_hz(81), ring=0.35, seed=6), 0.045)  # A5
        track.add(glide(0.05, 460, 230, 0.02), 0.0, gain=0.35)
    return effect(0.45, build)


def click_plusless():
    def build(track):
        track.add(glide(0.09, 900, 420, 0.035), 0.0, gain=0.9)  # a soft round pop
        track.add(glass(midi_hz(86), ring=0.2, bright=0.4, seed=7), 0.008, gain=0.45)  # D6
    return effect(0.3, build)


def click_warning():
    def build(track):
        for i, note in enumerate((74, 78, 81, 86)):  # D5 F#5 A5 D6, a bright open chord
            track.add(glass(midi_hz(note), ring=1.1, seed=20 + i), 0.035 * i, gain=0.7)
        track.add(glass(midi_hz(93), ring=0.6, bright=0.3, seed=30), 0.14, gain=0.25)  # A6 sparkle
    return effect(1.3, build, wet=0.25, rt60=1.2)


def hover_channel():
    def build(track):
        air = noise_band(0.35, 2500, 9000, seed=40) * soft_attack(seconds(0.35), 0.15) * soft_end(
            seconds(0.35), 0.35, 0.2)
        track.add(air, 0.0, gain=0.12)
        track.add(glass(midi_hz(93), ring=0.5, bright=0.4, seed=41), 0.08, gain=0.55)  # A6
        track.add(glass(midi_hz(86), ring=0.5, bright=0.3, seed=42), 0.08, gain=0.35)  # D6
    return effect(0.7, build, QUIET_EFFECT_PEAK_DB, wet=0.22)


def click_channel():
    def build(track):
        track.add(glide(0.12, 220, 110, 0.06), 0.0, gain=0.8)  # a little body under the tap
        track.add(glass(midi_hz(74), ring=0.35, seed=50), 0.0, gain=0.7)  # D5
        track.add(glass(midi_hz(81), ring=0.3, bright=0.6, seed=51), 0.0, gain=0.5)  # A5
    return effect(0.45, build)


def open_channel():
    def build(track):
        whoosh = sweep(0.8, 400, 5000, q=1.6, seed=60)
        t = seconds(0.8)
        track.add(whoosh * soft_attack(t, 0.5) * soft_end(t, 0.8, 0.3), 0.0, gain=0.22)
        for i, note in enumerate((74, 78, 81, 86, 90)):  # D5 up to F#6
            track.add(glass(midi_hz(note), ring=0.8, seed=61 + i), 0.05 * i, gain=0.55)
    return effect(1.3, build, wet=0.3, rt60=1.3)


def leave_channel():
    def build(track):
        whoosh = sweep(0.6, 3500, 350, q=1.6, seed=70)
        t = seconds(0.6)
        track.add(whoosh * soft_attack(t, 0.2) * soft_end(t, 0.6, 0.35), 0.0, gain=0.2)
        for i, note in enumerate((90, 86, 81, 78)):  # F#6 down to F#5
            track.add(glass(midi_hz(note), ring=0.6, bright=0.6, seed=71 + i), 0.055 * i, gain=0.5)
    return effect(1.0, build, wet=0.28, rt60=1.1)


def menu_start_jingle():
    def build(track):
        for i, note in enumerate((69, 74, 78, 81)):  # A4 D5 F#5 A5, rising into the music's first chord
            track.add(glass(midi_hz(note), ring=1.4, seed=80 + i), 0.11 * i, gain=0.6)
        for i, note in enumerate((74, 78, 81, 86)):
            track.add(glass(midi_hz(note), ring=1.6, bright=0.6, seed=90 + i), 0.48, gain=0.35)
        track.add(glass(midi_hz(93), ring=1.0, bright=0.3, seed=99), 0.52, gain=0.2)
    return effect(2.2, build, wet=0.3, rt60=1.6)


# ---------------------------------------------------------------- loops and music

def finish_loop(track, wet, rt60, delay=None, feedback=0.0):
    if delay:
        echo(track, delay, feedback)
    reverb(track, wet, rt60=rt60, length=rt60 * 1.3, seed=21)


def shop_loading():
    """A 4 s mono loop of soft ticks climbing a chord, to wait on."""
    beat = 0.25
    track = Track(16 * beat, looped=True)
    notes = (81, 85, 88, 93, 88, 85, 81, 76, 78, 81, 85, 90, 85, 81, 78, 73)
    for i, note in enumerate(notes):
        track.add(glass(midi_hz(note), ring=0.5, bright=0.5, seed=100 + i), i * beat,
                  gain=0.9 if i % 4 == 0 else 0.6)
    track.add(pad(midi_hz(57), 1.6, seed=120), 0.0, gain=0.5)
    track.add(pad(midi_hz(54), 1.6, seed=121), 2.0, gain=0.5)
    finish_loop(track, 0.3, 1.4, delay=3 * beat / 2, feedback=0.25)
    return track.data * gain_to_peak(track.data, -10.0)


class Song:
    """Bars of chords, a bass line, an arpeggio and a tune, rendered as one stereo loop."""

    def __init__(self, tempo, bars):
        self.beat = 60.0 / tempo
        self.bar = 4 * self.beat
        self.track = Track(bars * self.bar, stereo=True, looped=True)

    def at(self, bar, beat):
        return bar * self.bar + beat * self.beat

    def chords(self, chords, gain, seed):
        for bar, (notes, root) in enumerate(chords):
            halves = notes if isinstance(notes[0], tuple) else (notes,)
            length = self.bar / len(halves)
            for h, voicing in enumerate(halves):
                for k, note in enumerate(voicing):
                    self.track.add(pad(midi_hz(note), length, seed=seed + 10 * bar + k),
                                   bar * self.bar + h * length, gain=gain, pan=(k - 1.5) * 0.35)
            self.track.add(bass(midi_hz(root), self.bar * 0.9, seed=seed + 500 + bar), bar * self.bar,
                           gain=gain * 2.2)

    def tune(self, phrases, voice, gain, pan, seed):
        for bar, notes in enumerate(phrases):
            for i, (beat, note, beats) in enumerate(notes):
                sound = voice(midi_hz(note), beats * self.beat, seed + 40 * bar + i)
                self.track.add(sound, self.at(bar, beat), gain=gain, pan=pan)

    def arpeggio(self, chords, voice, gain, step, pattern, seed):
        steps = int(round(self.bar / (step * self.beat)))
        for bar, (notes, _) in enumerate(chords):
            halves = notes if isinstance(notes[0], tuple) else (notes,)
            for s in range(steps):
                voicing = halves[min(len(halves) - 1, s * len(halves) // steps)]
                note = voicing[pattern[s % len(pattern)] % len(voicing)] + 12
                accent = 1.0 if s % 4 == 0 else 0.7
                self.track.add(voice(midi_hz(note), seed + 100 * bar + s), self.at(bar, s * step),
                               gain=gain * accent, pan=0.45 if s % 2 else -0.45)


def with_intro(loop, head, intro_length, fade_from, fade_to):
    """The intro: its own opening, cross-faded into the loop's last intro_length seconds, so that it ends
    exactly where the loop ends and runs on into the loop's start without a seam."""
    n = int(round(intro_length * RATE))
    t = seconds(intro_length)
    x = np.clip((t - fade_from) / (fade_to - fade_from), 0, 1)
    rise, fall = np.sin(x * math.pi / 2), np.cos(x * math.pi / 2)
    return head[:, :n] * fall + loop[:, -n:] * rise


# D major, 100 beats a minute: Dmaj9 Bm9 Gmaj7 Asus4 | D/F# Em9 Gmaj9 Asus4-A, back to D.
MENU_CHORDS = [
    ((57, 61, 64, 66), 50), ((57, 61, 62, 66), 47), ((54, 57, 59, 62), 43), ((57, 62, 64, 69), 45),
    ((57, 61, 62, 66), 42), ((55, 59, 62, 66), 40), ((54, 57, 59, 62), 43),
    (((57, 62, 64, 69), (57, 61, 64, 69)), 45),
]
MENU_TUNE = [
    [(0, 78, 1.5), (1.5, 76, 0.5), (2, 74, 2)],
    [(0, 81, 3), (3, 78, 1)],
    [(0, 83, 1.5), (1.5, 81, 0.5), (2, 78, 2)],
    [(0, 76, 4)],
    [(0, 78, 1.5), (1.5, 81, 0.5), (2, 86, 2)],
    [(0, 83, 2), (2, 81, 1), (3, 78, 1)],
    [(0, 83, 1), (1, 81, 1), (2, 78, 2)],
    [(0, 76, 2), (2, 76, 1), (3, 73, 1)],
]


def menu_music():
    song = Song(100, len(MENU_CHORDS))
    song.chords(MENU_CHORDS, 0.16, seed=200)
    song.arpeggio(MENU_CHORDS, lambda f, s: glass(f, ring=0.9, bright=0.5, seed=s), 0.10, 0.5,
                  (0, 1, 2, 3, 2, 1, 3, 1), seed=300)
    song.tune(MENU_TUNE, lambda f, length, s: glass(f, ring=max(1.2, length + 0.6), seed=s), 0.32, 0.1,
              seed=400)
    finish_loop(song.track, 0.35, 2.0, delay=song.beat * 0.75, feedback=0.28)
    loop = song.track.data

    # The opening: the Gmaj9 of the seventh bar swells in under a rising run, then gives way to the
    # loop's last two bars (Gmaj9, Asus4-A), which turn back into its first chord.
    head = Track(2 * song.bar, stereo=True)
    for k, note in enumerate((43, 54, 57, 59, 62)):
        head.add(pad(midi_hz(note), song.bar * 1.6, attack=1.2, release=1.0, seed=600 + k), 0.0,
                 gain=0.2 if k else 0.3, pan=(k - 2) * 0.3)
    for i, note in enumerate((67, 71, 74, 78, 81, 83, 86)):
        head.add(glass(midi_hz(note), ring=1.4, seed=620 + i), 0.35 + i * song.beat / 3, gain=0.22,
                 pan=-0.5 + i / 6)
    reverb(head, 0.45, rt60=2.0, length=2.6, seed=21)
    intro = with_intro(loop, head.data, 2 * song.bar, fade_from=song.bar * 0.7, fade_to=song.bar * 1.35)

    gain = gain_to_peak(np.concatenate([intro, loop], axis=1), MUSIC_PEAK_DB)
    return intro * gain, loop * gain


# A major, 120 beats a minute: Amaj7 F#m7 Dmaj7 E6 | Amaj7 C#m7 Dmaj9 Esus4-E.
SHOP_CHORDS = [
    ((61, 64, 68, 69), 45), ((61, 64, 66, 69), 42), ((62, 66, 69, 73), 50), ((61, 64, 68, 71), 52),
    ((61, 64, 68, 69), 45), ((61, 64, 68, 71), 49), ((62, 64, 66, 69), 50),
    (((64, 69, 71, 76), (64, 68, 71, 74)), 52),
]
SHOP_TUNE = [
    [(0, 81, 0.5), (0.5, 85, 0.5), (1, 88, 1), (2.5, 85, 0.5), (3, 83, 1)],
    [(0, 81, 1.5), (1.5, 78, 0.5), (2, 81, 2)],
    [(0, 85, 0.5), (0.5, 86, 0.5), (1, 88, 1), (2.5, 90, 0.5), (3, 88, 1)],
    [(0, 83, 3), (3, 80, 1)],
    [(0, 81, 0.5), (0.5, 85, 0.5), (1, 88, 1), (2.5, 93, 0.5), (3, 92, 1)],
    [(0, 88, 1.5), (1.5, 85, 0.5), (2, 83, 2)],
    [(0, 85, 1), (1, 86, 1), (2, 88, 1), (3, 85, 1)],
    [(0, 83, 2), (2, 80, 1), (3, 76, 1)],
]


def shop_music():
    song = Song(120, len(SHOP_CHORDS))
    song.chords(SHOP_CHORDS, 0.11, seed=700)
    song.arpeggio(SHOP_CHORDS, lambda f, s: pluck(f, ring=0.45, seed=s), 0.22, 0.5,
                  (0, 2, 1, 3, 0, 2, 3, 1), seed=800)
    song.tune(SHOP_TUNE, lambda f, length, s: glass(f, ring=max(0.8, length + 0.4), bright=1.2, seed=s),
              0.3, -0.1, seed=900)
    for bar in range(len(SHOP_CHORDS)):  # a light shaker on the off-beats
        for beat in (0.5, 1.5, 2.5, 3.5):
            tick = noise_band(0.05, 6000, 14000, seed=1000 + bar * 8 + int(beat * 2))
            tick *= np.exp(-seconds(0.05) / 0.012) * soft_end(seconds(0.05), 0.05, 0.02)
            song.track.add(tick, song.at(bar, beat), gain=0.05, pan=0.3)
    finish_loop(song.track, 0.25, 1.5, delay=song.beat * 0.75, feedback=0.22)
    loop = song.track.data

    # The opening: a quick plucked run up the A major scale, landing on the loop's last two bars.
    head = Track(2 * song.bar, stereo=True)
    for i, note in enumerate((57, 59, 61, 64, 66, 68, 69, 71, 73, 76, 78, 80, 81)):
        head.add(pluck(midi_hz(note), ring=0.6, seed=1100 + i), i * song.beat / 4, gain=0.3,
                 pan=-0.6 + i / 10)
    head.add(glass(midi_hz(93), ring=1.5, seed=1150), 13 * song.beat / 4, gain=0.3)
    for k, note in enumerate((45, 61, 64, 69)):
        head.add(pad(midi_hz(note), song.bar, attack=0.8, seed=1160 + k), 0.0, gain=0.15)
    reverb(head, 0.35, rt60=1.5, length=2.0, seed=21)
    intro = with_intro(loop, head.data, 2 * song.bar, fade_from=song.bar * 0.8, fade_to=song.bar * 1.4)

    gain = gain_to_peak(np.concatenate([intro, loop], axis=1), MUSIC_PEAK_DB)
    return intro * gain, loop * gain


# ---------------------------------------------------------------- files and checks

def write_wav(path, data):
    frames = np.clip(np.round(data.T * 32767), -32768, 32767).astype("<i2")
    with wave.open(str(path), "wb") as out:
        out.setnchannels(data.shape[0])
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames.tobytes())


def read_ogg(path, scratch):
    decoded = Path(scratch) / (path.stem + ".decoded.wav")
    subprocess.run(["sox", "-R", str(path), "-b", "16", str(decoded)], check=True)
    with wave.open(str(decoded), "rb") as inp:
        raw = np.frombuffer(inp.readframes(inp.getnframes()), dtype="<i2").astype(float) / 32768
        return raw.reshape(-1, inp.getnchannels()).T


def encode(name, data, scratch):
    wav = Path(scratch) / (name + ".wav")
    write_wav(wav, data)
    ogg = OUT / (name + ".ogg")
    # -R: repeatable mode, so the stream serial number and every other choice are the same each run.
    subprocess.run(["sox", "-R", str(wav), "-C", VORBIS_QUALITY, str(ogg)], check=True)
    return ogg


def seam_report(before, after):
    """How far the step across a seam (last sample to first) is from the loop's ordinary steps."""
    step = np.abs(after[:, 0] - before[:, -1]).max()
    slope_change = np.abs((after[:, 1] - after[:, 0]) - (before[:, -1] - before[:, -2])).max()
    typical = np.percentile(np.abs(np.diff(after, axis=1)), 99.9)
    return step, slope_change, typical


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    effects = {
        "hover_button": hover_button(), "click_button": click_button(),
        "click_button_back": click_button_back(), "click_plusless": click_plusless(),
        "click_warning": click_warning(), "hover_channel": hover_channel(), "click_channel": click_channel(),
        "open_channel": open_channel(), "leave_channel": leave_channel(),
        "menu_start_jingle": menu_start_jingle(), "shop_loading": shop_loading(),
    }
    menu_intro, menu_loop = menu_music()
    shop_intro, shop_loop = shop_music()
    music = {"music_menu_start": menu_intro, "music_menu_loop": menu_loop,
             "music_shop_start": shop_intro, "music_shop_loop": shop_loop}
    seams = [("shop_loading", "shop_loading"), ("music_menu_loop", "music_menu_loop"),
             ("music_menu_start", "music_menu_loop"), ("music_shop_loop", "music_shop_loop"),
             ("music_shop_start", "music_shop_loop")]

    with tempfile.TemporaryDirectory() as scratch:
        decoded = {}
        for name, data in {**effects, **music}.items():
            ogg = encode(name, data, scratch)
            decoded[name] = read_ogg(ogg, scratch)
            print(f"{ogg.name:24s} {data.shape[1] / RATE:6.2f} s  {data.shape[0]} ch  "
                  f"peak {peak_db(data):6.1f} dBFS  decoded {peak_db(decoded[name]):6.1f} dBFS  "
                  f"{ogg.stat().st_size / 1024:6.1f} KiB")
        for first, second in seams:
            for label, sounds in (("made", {**effects, **music}), ("decoded", decoded)):
                step, slope, typical = seam_report(sounds[first], sounds[second])
                print(f"seam {first} -> {second} ({label}): step {step:.5f}, slope change {slope:.5f}, "
                      f"ordinary steps up to {typical:.5f}")
    total = sum(f.stat().st_size for f in OUT.glob("*.ogg"))
    print(f"total {total / 1024:.0f} KiB")


if __name__ == "__main__":
    main()

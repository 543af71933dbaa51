"""Small additive synthesiser: glassy bells, soft pads, plucks, bass, filtered noise, a reverb and an echo.

Every voice is rendered into a track, either straight (a one-off sound) or wrapped around its end (a loop,
so that tails ringing over the end come back in at the start and the seam cannot click).
"""

import math

import numpy as np

RATE = 44100
TAU = 2 * math.pi


def midi_hz(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def seconds(n):
    return np.arange(int(round(n * RATE))) / RATE


def soft_attack(t, attack):
    """A raised-cosine rise over attack seconds, flat after it."""
    if attack <= 0:
        return np.ones_like(t)
    x = np.clip(t / attack, 0, 1)
    return 0.5 - 0.5 * np.cos(math.pi * x)


def soft_end(t, length, fade):
    """Flat, then a raised-cosine fall to exactly 0 over the last fade seconds of length."""
    x = np.clip((length - t) / fade, 0, 1)
    return 0.5 - 0.5 * np.cos(math.pi * x)


def decay(t, t60):
    """Exponential decay that is 60 dB down after t60 seconds."""
    return np.exp(-6.9078 * t / t60)


def partials(freq, length, parts, attack=0.004, detune_cents=0.0, phase_seed=0):
    """Sum of sine partials (ratio, gain, t60) with a soft attack and a clean end.

    With detune_cents each partial is a pair of slightly detuned sines, which gives a gentle chorus."""
    t = seconds(length)
    rng = np.random.default_rng(phase_seed)
    out = np.zeros_like(t)
    for ratio, gain, t60 in parts:
        f = freq * ratio
        if f >= RATE / 2 * 0.9:
            continue
        env = gain * decay(t, t60)
        if detune_cents:
            spread = 2 ** (detune_cents / 1200)
            for k in (spread, 1 / spread):
                out += 0.5 * env * np.sin(TAU * f * k * t + rng.uniform(0, TAU))
        else:
            out += env * np.sin(TAU * f * t + rng.uniform(0, TAU))
    return out * soft_attack(t, attack) * soft_end(t, length, min(0.05, length / 4))


def glass(freq, ring=1.2, bright=1.0, seed=0):
    """A struck glass or celesta-like tone: a strong fundamental, a few quickly fading upper partials."""
    parts = [
        (1.0, 1.0, ring),
        (2.0, 0.30 * bright, ring * 0.45),
        (3.0, 0.10 * bright, ring * 0.30),
        (4.17, 0.07 * bright, ring * 0.18),
        (5.43, 0.035 * bright, ring * 0.10),
    ]
    return partials(freq, ring, parts, attack=0.003, detune_cents=2.5, phase_seed=seed)


def pluck(freq, ring=0.5, seed=0):
    """A soft mallet pluck (marimba-like: the partials at 1, 4 and 10 times the fundamental)."""
    parts = [(1.0, 1.0, ring), (3.93, 0.22, ring * 0.25), (9.9, 0.06, ring * 0.08)]
    return partials(freq, ring, parts, attack=0.002, phase_seed=seed)


def bass(freq, length, seed=0):
    parts = [(1.0, 1.0, length * 2.5), (2.0, 0.18, length), (3.0, 0.05, length * 0.5)]
    return partials(freq, length, parts, attack=0.02, phase_seed=seed)


def pad(freq, length, attack=0.6, release=0.9, seed=0):
    """A warm sustained tone: soft harmonics, each a detuned pair, rising and falling slowly."""
    total = length + release
    t = seconds(total)
    rng = np.random.default_rng(seed)
    out = np.zeros_like(t)
    for n in range(1, 7):
        f = freq * n
        if f >= 9000:
            break
        gain = 1.0 / n ** 1.6
        for cents in (-7, 7):
            k = 2 ** (cents / 1200)
            out += gain * np.sin(TAU * f * k * t + rng.uniform(0, TAU))
    shimmer = 1 + 0.08 * np.sin(TAU * 0.35 * t + rng.uniform(0, TAU))
    return out * shimmer * soft_attack(t, attack) * soft_end(t, total, release) / 3.0


def noise_band(length, low, high, seed=0):
    """White noise kept between low and high Hz (shaped in the frequency domain)."""
    n = int(round(length * RATE))
    rng = np.random.default_rng(seed)
    spectrum = np.fft.rfft(rng.standard_normal(n))
    freqs = np.fft.rfftfreq(n, 1 / RATE)
    centre, width = math.sqrt(low * high), math.log(high / low) / 2
    spectrum *= np.exp(-0.5 * (np.log(np.maximum(freqs, 1) / centre) / width) ** 2)
    out = np.fft.irfft(spectrum, n)
    return out / (np.max(np.abs(out)) + 1e-12)


def sweep(length, start_hz, end_hz, q=2.0, seed=0):
    """Noise through a band-pass whose centre glides from start_hz to end_hz (a soft whoosh)."""
    n = int(round(length * RATE))
    rng = np.random.default_rng(seed)
    source = rng.standard_normal(n)
    centres = start_hz * (end_hz / start_hz) ** (np.arange(n) / max(n - 1, 1))
    coefficients = 2 * np.sin(math.pi * centres / RATE)
    damping = 1 / q
    low = band = 0.0
    out = np.empty(n)
    for i in range(n):
        f = coefficients[i]
        low += f * band
        high = source[i] - low - damping * band
        band += f * high
        out[i] = band
    return out / (np.max(np.abs(out)) + 1e-12)


def glide(length, start_hz, end_hz, t60):
    """A sine whose pitch falls or rises exponentially (a soft pop or thump)."""
    t = seconds(length)
    freqs = start_hz * (end_hz / start_hz) ** (t / length)
    phase = TAU * np.cumsum(freqs) / RATE
    return np.sin(phase) * decay(t, t60) * soft_attack(t, 0.002) * soft_end(t, length, length / 4)


class Track:
    """A mono or stereo buffer that voices are added into; looped tracks wrap voices around their end."""

    def __init__(self, length, stereo=False, looped=False):
        self.n = int(round(length * RATE))
        self.looped = looped
        self.data = np.zeros((2 if stereo else 1, self.n))

    @property
    def stereo(self):
        return self.data.shape[0] == 2

    def add(self, voice, at, gain=1.0, pan=0.0):
        """Adds voice at `at` seconds; pan from -1 (left) to 1 (right), equal power."""
        start = int(round(at * RATE))
        gains = [gain]
        if self.stereo:
            angle = (pan + 1) * math.pi / 4
            gains = [gain * math.cos(angle) * math.sqrt(2), gain * math.sin(angle) * math.sqrt(2)]
        if self.looped:
            index = (start + np.arange(len(voice))) % self.n
            for channel, g in enumerate(gains):
                np.add.at(self.data[channel], index, g * voice)
            return
        end = min(self.n, start + len(voice))
        if end <= start:
            return
        for channel, g in enumerate(gains):
            self.data[channel, start:end] += g * voice[: end - start]


def impulse_response(length, rt60, seed, damping_hz=4500.0):
    """A diffuse room: decaying noise, darker as it fades, ending smoothly at length seconds."""
    t = seconds(length)
    rng = np.random.default_rng(seed)
    noise = rng.standard_normal(len(t))
    spectrum = np.fft.rfft(noise * decay(t, rt60))
    freqs = np.fft.rfftfreq(len(t), 1 / RATE)
    spectrum /= 1 + (freqs / damping_hz) ** 2
    ir = np.fft.irfft(spectrum, len(t)) * soft_end(t, length, length / 3) * soft_attack(t, 0.01)
    return ir / math.sqrt(np.sum(ir**2))


def convolve(signal, ir, looped):
    """Linear convolution (cut to the signal's length), or circular for a loop."""
    n = len(signal)
    if looped:
        size = n
        if len(ir) > n:
            raise ValueError("a loop must be longer than its reverb")
    else:
        size = 1 << (n + len(ir) - 1).bit_length()
    out = np.fft.irfft(np.fft.rfft(signal, size) * np.fft.rfft(ir, size), size)
    return out[:n]


def reverb(track, wet, rt60=1.8, length=2.2, seed=7):
    """Mixes a room into the track; each channel gets its own room, for width."""
    out = np.empty_like(track.data)
    for channel in range(track.data.shape[0]):
        ir = impulse_response(length, rt60, seed + channel)
        out[channel] = track.data[channel] + wet * convolve(track.data[channel], ir, track.looped)
    track.data = out


def echo(track, delay, feedback, repeats=4, cross=True):
    """Adds fading repeats of the track; in stereo they bounce between the sides."""
    shift = int(round(delay * RATE))
    source = track.data.copy()
    for k in range(1, repeats + 1):
        moved = np.zeros_like(source)
        if track.looped:
            moved = np.roll(source, shift * k, axis=1)
        elif shift * k < track.n:
            moved[:, shift * k :] = source[:, : track.n - shift * k]
        if cross and track.stereo and k % 2:
            moved = moved[::-1]
        track.data += feedback**k * moved


def peak_db(data):
    peak = float(np.max(np.abs(data)))
    return 20 * math.log10(peak) if peak > 0 else -math.inf


def gain_to_peak(data, target_db):
    return 10 ** (target_db / 20) / (np.max(np.abs(data)) + 1e-12)

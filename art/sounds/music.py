"""The menu music: a bouncy 16-bar loop in F major at 120 BPM (exactly 32 s).

Rendered note by note into a circular buffer, so every release that runs
past the end of bar 16 lands at the start of bar 1: the loop point is
seamless by construction. Only the standard library; the noise comes from a
seeded generator, so the output is the same on every run.

usage: music.py OUT.wav
"""

import math
import random
import struct
import sys
import wave

RATE = 44100
BPM = 120
BEAT = 60.0 / BPM
BARS = 16
LENGTH = int(round(BARS * 4 * BEAT * RATE))

CHORDS = ["F", "Dm", "Bb", "C", "F", "Dm", "Bb", "C", "Dm", "Am", "Bb", "F", "Gm", "Am", "Bb", "C"]
CHORD_NOTES = {"F": (53, 57, 60), "Dm": (50, 53, 57), "Bb": (46, 50, 53), "C": (48, 52, 55),
               "Am": (45, 48, 52), "Gm": (43, 46, 50)}
# melody: (midi note or 0 for a rest, length in eighths), eight eighths a bar
MELODY = [
    [(72, 1), (0, 1), (69, 1), (72, 1), (77, 2), (76, 1), (74, 1)],
    [(74, 3), (72, 1), (69, 2), (65, 2)],
    [(70, 1), (0, 1), (74, 1), (77, 1), (79, 2), (77, 1), (74, 1)],
    [(76, 3), (74, 1), (72, 4)],
    [(72, 1), (0, 1), (69, 1), (72, 1), (77, 2), (79, 1), (81, 1)],
    [(77, 3), (76, 1), (74, 2), (69, 2)],
    [(70, 1), (74, 1), (77, 1), (74, 1), (79, 1), (77, 1), (74, 1), (70, 1)],
    [(72, 2), (76, 2), (79, 4)],
    [(77, 2), (76, 1), (74, 1), (69, 4)],
    [(72, 2), (69, 1), (72, 1), (76, 4)],
    [(74, 2), (72, 1), (70, 1), (74, 2), (77, 2)],
    [(72, 6), (0, 2)],
    [(70, 1), (0, 1), (74, 1), (70, 1), (79, 2), (77, 1), (74, 1)],
    [(76, 2), (72, 1), (76, 1), (81, 4)],
    [(79, 1), (77, 1), (74, 1), (77, 1), (79, 2), (81, 1), (79, 1)],
    [(76, 2), (74, 2), (72, 2), (67, 2)],
]


def hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


class Mix:
    def __init__(self):
        self.l = [0.0] * LENGTH
        self.r = [0.0] * LENGTH

    def add(self, start_s, samples, pan=0.0):
        """Adds mono samples at start_s, wrapping round the loop; pan -1..1."""
        gl = math.cos((pan + 1) * math.pi / 4)
        gr = math.sin((pan + 1) * math.pi / 4)
        i0 = int(round(start_s * RATE))
        l, r = self.l, self.r
        for k, v in enumerate(samples):
            i = (i0 + k) % LENGTH
            l[i] += v * gl
            r[i] += v * gr


def envelope(n, attack, decay, sustain, release, gate):
    """ADSR over n samples; the gate closes at `gate` samples."""
    out = []
    a, d, rl = max(1, int(attack * RATE)), max(1, int(decay * RATE)), max(1, int(release * RATE))
    level = 0.0
    for i in range(n):
        if i < gate:
            if i < a:
                level = i / a
            elif i < a + d:
                level = 1.0 - (1.0 - sustain) * (i - a) / d
            else:
                level = sustain
            held = level
        else:
            level = held * max(0.0, 1.0 - (i - gate) / rl)
        out.append(level)
    return out


def lowpass(samples, cutoff):
    k = 1.0 - math.exp(-2 * math.pi * cutoff / RATE)
    y, out = 0.0, []
    for v in samples:
        y += k * (v - y)
        out.append(y)
    return out


def lead(freq, dur):
    gate = int(dur * RATE * 0.92)
    n = gate + int(0.08 * RATE)
    env = envelope(n, 0.008, 0.12, 0.55, 0.08, gate)
    out, ph = [], 0.0
    for i in range(n):
        vib = 1.0 + 0.004 * math.sin(2 * math.pi * 5.5 * i / RATE) * min(1.0, i / (0.2 * RATE))
        ph = (ph + freq * vib / RATE) % 1.0
        pulse = 1.0 if ph < 0.3 else -0.43
        tri = 4 * abs(ph - 0.5) - 1
        out.append((0.45 * pulse + 0.55 * tri) * env[i])
    return lowpass(out, 3200)


def stab(freqs, dur):
    n = int(dur * RATE)
    out = [0.0] * n
    for fq in freqs:
        for det in (0.997, 1.003):
            ph = 0.0
            for i in range(n):
                ph = (ph + fq * det / RATE) % 1.0
                out[i] += (2 * ph - 1) * math.exp(-i / (0.07 * RATE))
    return lowpass(out, 2400)


def bass(freq, dur):
    gate = int(dur * RATE * 0.8)
    n = gate + int(0.03 * RATE)
    env = envelope(n, 0.004, 0.1, 0.6, 0.03, gate)
    out, ph = [], 0.0
    for i in range(n):
        ph = (ph + freq / RATE) % 1.0
        out.append((0.6 * (2 * ph - 1) + 0.4 * math.sin(2 * math.pi * ph)) * env[i])
    return lowpass(out, 700)


def kick():
    n = int(0.32 * RATE)
    out, ph = [], 0.0
    for i in range(n):
        t = i / RATE
        fq = 48 + 110 * math.exp(-t / 0.035)
        ph += fq / RATE
        out.append(math.sin(2 * math.pi * ph) * math.exp(-t / 0.11))
    return out


def snare(rng):
    n = int(0.2 * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        noise = rng.uniform(-1, 1) * math.exp(-t / 0.06)
        tone = math.sin(2 * math.pi * 190 * t) * math.exp(-t / 0.04)
        out.append(0.7 * noise + 0.5 * tone)
    return lowpass(out, 6000)


def hat(rng, length):
    n = int(length * RATE)
    out, prev = [], 0.0
    for i in range(n):
        v = rng.uniform(-1, 1)
        out.append((v - prev) * 0.5 * math.exp(-i / (0.018 * RATE)))
        prev = v
    return out


def render():
    rng = random.Random(20240917)
    mix = Mix()
    eighth = BEAT / 2
    k = kick()
    for bar in range(BARS):
        t0 = bar * 4 * BEAT
        chord = CHORD_NOTES[CHORDS[bar]]
        root = chord[0]
        # drums
        for beat in range(4):
            mix.add(t0 + beat * BEAT, [v * 0.6 for v in k])
            if beat in (1, 3):
                mix.add(t0 + beat * BEAT, [v * 0.45 for v in snare(rng)], 0.1)
        if bar % 4 == 3:
            mix.add(t0 + 3.5 * BEAT, [v * 0.4 for v in k])
        for e in range(8):
            accent = 0.28 if e % 2 else 0.16
            mix.add(t0 + e * eighth, [v * accent for v in hat(rng, 0.06)], 0.45)
        # bass: root, root, octave, root on eighths
        for e in range(8):
            note = root - 12 + (12 if e in (2, 6) else 0) + (7 if e == 5 else 0)
            mix.add(t0 + e * eighth, [v * 0.32 for v in bass(hz(note), eighth)], 0.0)
        # chord stabs on the off-beats
        freqs = [hz(n + 12) for n in chord]
        for beat in range(4):
            mix.add(t0 + beat * BEAT + eighth, [v * 0.1 for v in stab(freqs, 0.2)], -0.4)
        # melody
        t = t0
        for note, length in MELODY[bar]:
            if note:
                mix.add(t, [v * 0.38 for v in lead(hz(note), length * eighth)], 0.15)
                # a soft echo an eighth behind, on the other side
                mix.add(t + eighth * 1.5, [v * 0.08 for v in lead(hz(note), length * eighth)], -0.5)
            t += length * eighth
    return mix


def main():
    mix = render()
    peak = max(max(abs(v) for v in mix.l), max(abs(v) for v in mix.r), 1e-9)
    scale = 0.5 / peak    # leave headroom: sox normalises after the reverb
    with wave.open(sys.argv[1], "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = bytearray()
        for a, b in zip(mix.l, mix.r):
            frames += struct.pack("<hh", int(round(a * scale * 32767)), int(round(b * scale * 32767)))
        w.writeframes(bytes(frames))


if __name__ == "__main__":
    main()

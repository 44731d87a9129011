#!/usr/bin/env python3
"""Makes the game's sound clips (assets/audio/*.wav) and their clip assets
(assets/data/audio/*.json): 16-bit mono at 22050 Hz, synthesised, the same bytes every run.

    python3 tools/make_sounds.py
"""
import json
import math
import os
import random
import struct
import wave

RATE = 22050  # samples per second
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")


def envelope(t, attack, length):
    """Rises over `attack` seconds, then falls to 0 at `length` (s)."""
    if t < attack:
        return t / attack
    return max(0.0, 1.0 - (t - attack) / max(1e-6, length - attack))


def click():
    n = int(0.03 * RATE)
    return [math.sin(2 * math.pi * 2000 * i / RATE) * math.exp(-i / (0.004 * RATE)) for i in range(n)]


def notification():
    out = []
    for freq, start in ((880.0, 0.0), (1320.0, 0.15)):
        for i in range(int(0.5 * RATE)):
            t = i / RATE - start
            if len(out) <= i:
                out.append(0.0)
            if t >= 0:
                out[i] += 0.5 * math.sin(2 * math.pi * freq * t) * math.exp(-t / 0.12)
    return out


def footstep():
    rng = random.Random(7)
    n = int(0.09 * RATE)
    out, low = [], 0.0
    for i in range(n):
        low += (rng.uniform(-1, 1) - low) * 0.15  # a soft low-pass on noise: a thud, not a hiss
        out.append(3.0 * low * math.exp(-i / (0.02 * RATE)))
    return out


def door():
    rng = random.Random(11)
    n = int(0.7 * RATE)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        freq = 180 + 90 * math.sin(2 * math.pi * 3 * t)  # the creak wobbles
        phase += freq / RATE
        creak = 0.3 * ((phase % 1.0) * 2 - 1) * envelope(t, 0.05, 0.55)
        thud = 0.8 * math.sin(2 * math.pi * 70 * t) * math.exp(-(t - 0.55) / 0.05) if t >= 0.55 else 0.0
        out.append(creak + thud + 0.02 * rng.uniform(-1, 1))
    return out


def engine():
    # Exactly 60 periods of 60 Hz in one second, so that the loop joins without a click.
    n = RATE
    return [0.35 * math.sin(2 * math.pi * 60 * i / RATE) + 0.2 * math.sin(2 * math.pi * 120 * i / RATE)
            + 0.1 * math.sin(2 * math.pi * 180 * i / RATE) for i in range(n)]


def horn():
    n = int(0.6 * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        tone = sum(math.copysign(1.0, math.sin(2 * math.pi * f * t)) for f in (400.0, 500.0)) * 0.2
        out.append(tone * envelope(t, 0.02, 0.6))
    return out


def voice(seed, syllables):
    """A phone voice: syllables of a buzzing tone through two moving formants, band-limited as
    a phone line is. Not words, but it sounds like someone talking."""
    rng = random.Random(seed)
    out = []
    pitch = 130.0 + 40 * rng.random()
    for _ in range(syllables):
        length = rng.uniform(0.12, 0.24)
        f1, f2 = rng.uniform(300, 800), rng.uniform(900, 2200)
        phase = 0.0
        for i in range(int(length * RATE)):
            t = i / RATE
            phase += pitch * (1 + 0.05 * math.sin(2 * math.pi * 5 * t)) / RATE
            buzz = (phase % 1.0) * 2 - 1
            tone = 0.6 * math.sin(2 * math.pi * f1 * t) + 0.3 * math.sin(2 * math.pi * f2 * t)
            out.append(buzz * tone * envelope(t, 0.02, length))
        out.extend([0.0] * int(rng.uniform(0.03, 0.09) * RATE))
    return out


# The boss's three lines of the story's phone call.
VOICES = {"voice-boss-0": (21, 6), "voice-boss-1": (22, 9), "voice-boss-2": (23, 12)}

CLIPS = {"click": click, "notification": notification, "footstep": footstep, "door": door, "engine": engine,
         "horn": horn}
CLIPS.update({name: (lambda seed=seed, n=n: voice(seed, n)) for name, (seed, n) in VOICES.items()})


# ---- the garage's background music: short loops whose notes have died away by the loop point

def music(notes, beat):
    """One note per beat (Hz, 0 = rest), plucked, over a soft bass an octave below the first."""
    n = int(len(notes) * beat * RATE)
    out = [0.0] * n
    for k, freq in enumerate(notes):
        if not freq:
            continue
        start = int(k * beat * RATE)
        for i in range(int(beat * RATE)):
            t = i / RATE
            out[start + i] += 0.4 * math.sin(2 * math.pi * freq * t) * math.exp(-t / 0.12)
    bass = notes[0] / 2
    for i in range(n):
        t = i / RATE
        # Whole periods over the loop, so the bass also joins cleanly.
        out[i] += 0.15 * math.sin(2 * math.pi * bass * t) * (0.6 + 0.4 * math.cos(2 * math.pi * t / beat))
    return out


def music_a():
    return music([220.0, 277.2, 329.6, 440.0, 329.6, 277.2, 246.9, 0], 0.25)


def music_b():
    return music([196.0, 246.9, 293.7, 246.9, 196.0, 0, 293.7, 392.0], 0.25)


CLIPS.update({"music-a": music_a, "music-b": music_b})


def write(name, samples):
    peak = max(1e-6, max(abs(s) for s in samples))
    scale = min(1.0, 0.9 / peak)
    path = os.path.join(ROOT, "audio", name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(s * scale * 32767))) for s in samples))
    asset = {"class": "AudioClip", "length": round(len(samples) / RATE, 4), "sound": "audio/" + name + ".wav"}
    with open(os.path.join(ROOT, "data", "audio", name + ".json"), "w") as f:
        f.write(json.dumps(asset) + "\n")


def main():
    os.makedirs(os.path.join(ROOT, "audio"), exist_ok=True)
    os.makedirs(os.path.join(ROOT, "data", "audio"), exist_ok=True)
    for name, make in CLIPS.items():
        write(name, make())


if __name__ == "__main__":
    main()

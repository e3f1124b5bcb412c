#!/usr/bin/env python3
"""Writes the application's two short sounds (8 kHz mono 8-bit WAV) into
sounds/: a low buzz for a mistyped key and a rising chime for a finished run."""
import math
import os
import struct
import sys

RATE = 8000


def tone(parts):
    samples = bytearray()
    for freq, seconds in parts:
        n = int(RATE * seconds)
        for i in range(n):
            fade = min(1.0, i / 80, (n - i) / 80)  # no clicks at the edges
            samples.append(int(128 + 90 * fade * math.sin(2 * math.pi * freq * i / RATE)))
    return samples


def wav(samples):
    header = b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVE"
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE, 1, 8)
    return header + fmt + b"data" + struct.pack("<I", len(samples)) + bytes(samples)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "webapp", "sounds")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "error.wav"), "wb") as f:
        f.write(wav(tone([(220, 0.12)])))
    with open(os.path.join(out, "done.wav"), "wb") as f:
        f.write(wav(tone([(660, 0.1), (880, 0.1), (1320, 0.16)])))


if __name__ == "__main__":
    main()

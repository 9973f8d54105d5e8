#!/usr/bin/env python3
"""Checks of what the audio engine played or recorded, read with soundfile and numpy.

usage: wavecheck.py peaks WAV       spans "FROM TO" (frames) on standard input; prints the peak of
                                    each span of the first channel in dB ("-inf" for silence)
       wavecheck.py equals WAV RAW  RAW holds float32 samples; prints how many frames of the first
                                    channel differ, or the two lengths when they differ
Exit 77 when a module is missing.
"""
import sys

try:
    import numpy as np
    import soundfile as sf
except ImportError as e:
    print(e, file=sys.stderr)
    sys.exit(77)


def main():
    mode, path = sys.argv[1], sys.argv[2]
    data, _ = sf.read(path, dtype="float64", always_2d=True)
    first = data[:, 0]
    if mode == "peaks":
        for line in sys.stdin:
            a, b = (int(x) for x in line.split())
            span = np.abs(first[max(a, 0):max(b, 0)])
            peak = span.max() if span.size else 0.0
            print("-inf" if peak == 0 else "%.6f" % (20 * np.log10(peak)))
    elif mode == "equals":
        want = np.fromfile(sys.argv[3], dtype=np.float32).astype(np.float64)
        if want.size != first.size:
            print("lengths %d %d" % (first.size, want.size))
        else:
            print(int(np.count_nonzero(first != want)))
    else:
        sys.exit(2)


if __name__ == "__main__":
    main()

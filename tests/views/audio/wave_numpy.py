#!/usr/bin/env python3
"""What the audio view's tests compare against, read with soundfile and computed with numpy.

usage: wave_numpy.py columns WAV CH  spans "FROM TO" (frames, TO excluded) on standard input; prints
                                     the lowest and highest value of channel CH (-1: the channels'
                                     mean) over each span, full scale 2^31, as integers (floor)
       wave_numpy.py ramp WAV RAW AT nodes "OFFSET VALUE CURVE" of a volume envelope on standard
                                     input (curves 0 Jump, 1 Linear); RAW holds float32 frames
                                     captured, the clip's first frame at AT; prints how many frames
                                     of the first channel are more than one 16-bit step from the
                                     file's samples times the envelope, and the largest difference
Exit 77 when a module is missing.
"""
import sys

try:
    import numpy as np
    import soundfile as sf
except ImportError as e:
    print(e, file=sys.stderr)
    sys.exit(77)


def envelope(nodes, length):
    """The gain at each frame: the first value before the first node, the last after the last."""
    gain = np.empty(length)
    offsets = [n[0] for n in nodes]
    gain[: max(0, min(length, offsets[0]))] = nodes[0][1]
    for i, (offset, value, curve) in enumerate(nodes):
        end = nodes[i + 1][0] if i + 1 < len(nodes) else length
        a, b = max(0, offset), min(length, end)
        if a >= b:
            continue
        if i + 1 < len(nodes) and curve == 1:
            t = (np.arange(a, b) - offset) / float(end - offset)
            gain[a:b] = value + (nodes[i + 1][1] - value) * t
        elif curve in (0, 1):
            gain[a:b] = value
        else:
            raise SystemExit("curve %d is not computed here" % curve)
    return gain


def main():
    mode, path = sys.argv[1], sys.argv[2]
    data, _ = sf.read(path, dtype="float64", always_2d=True)
    if mode == "columns":
        channel = int(sys.argv[3])
        mean = (data.mean(axis=1) if channel < 0 else data[:, channel]) * 2.0**31
        for line in sys.stdin:
            a, b = (int(x) for x in line.split())
            span = mean[max(a, 0):max(b, 0)]
            if span.size == 0:
                print("none")
            else:
                print("%d %d" % (int(np.floor(span.min())), int(np.floor(span.max()))))
    elif mode == "ramp":
        captured = np.fromfile(sys.argv[3], dtype=np.float32).astype(np.float64)
        at = int(sys.argv[4])
        nodes = []
        for line in sys.stdin:
            offset, value, curve = line.split()
            nodes.append((int(offset), float(value), int(curve)))
        first = data[:, 0]
        want = first * envelope(nodes, first.size)
        got = captured[at:at + first.size]
        if got.size < want.size:
            print("short %d %d" % (got.size, want.size))
            return
        diff = np.abs(got - want)
        print("%d %.9f" % (int(np.count_nonzero(diff > 1.0 / 32768)), float(diff.max())))
    else:
        sys.exit(2)


if __name__ == "__main__":
    main()

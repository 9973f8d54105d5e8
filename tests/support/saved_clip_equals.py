# The audio clips of a saved project (songdump's JSON), their frame runs read from the store files
# their segments name, must equal wave files sample for sample (16-bit), one file per clip in the
# order songdump lists the clips: with STEPS and MARGIN, as many frames, and within STEPS 16-bit
# steps of it away from MARGIN frames at each end.
# Usage: saved_clip_equals.py DUMP.json EXPECTED.wav [EXPECTED.wav ...] [STEPS MARGIN]
import json, sys
import numpy as np, soundfile as sf
args = sys.argv[2:]
tolerance = None
if len(args) >= 3 and args[-1].isdigit() and args[-2].isdigit():
    tolerance = int(args[-2]), int(args[-1])
    args = args[:-2]
song = json.load(open(sys.argv[1]))
clips = [e for t in song['tracks'] for c in t['clips'] for e in c['events'] if e.get('segments')]
if len(clips) != len(args):
    sys.exit(f"{len(clips)} audio clips saved, {len(args)} expected")
for clip, wave in zip(clips, args):
    expected, rate = sf.read(wave, dtype='int16', always_2d=True)
    parts = []
    for path, channel, first, count in clip['segments']:
        data, _ = sf.read(path, dtype='int16', always_2d=True, start=first, frames=count)
        parts.append(data if channel < 0 else data[:, [channel]])
    saved = np.concatenate(parts)
    if tolerance:
        steps, margin = tolerance
        if saved.shape != expected.shape:
            sys.exit(f"the saved clip has {saved.shape} frames, {wave} {expected.shape}")
        worst = int(np.max(np.abs(saved[margin:-margin].astype(int) - expected[margin:-margin].astype(int))))
        if worst > steps:
            sys.exit(f"the saved clip differs from {wave} by up to {worst} steps")
        print(f"the saved clip is {wave} within {worst} steps: {len(saved)} frames")
        continue
    if saved.shape != expected.shape or not np.array_equal(saved, expected):
        differing = np.count_nonzero(saved != expected) if saved.shape == expected.shape else 'n/a'
        sys.exit(f"the saved clip differs from {wave}: {saved.shape} vs {expected.shape}, {differing} samples")
    print(f"the saved clip equals {wave}: {len(saved)} frames")

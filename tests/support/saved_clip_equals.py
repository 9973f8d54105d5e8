# The one audio clip of a saved project (songdump's JSON), its frame runs read from the store
# files its segments name, must equal a wave file sample for sample (16-bit): with STEPS and
# MARGIN, as many frames, and within STEPS 16-bit steps of it away from MARGIN frames at each end.
# Usage: saved_clip_equals.py DUMP.json EXPECTED.wav [STEPS MARGIN]
import json, sys
import numpy as np, soundfile as sf
song = json.load(open(sys.argv[1]))
expected, rate = sf.read(sys.argv[2], dtype='int16', always_2d=True)
clips = [e for t in song['tracks'] for c in t['clips'] for e in c['events'] if e.get('segments')]
if len(clips) != 1:
    sys.exit(f"{len(clips)} audio clips saved")
parts = []
for path, channel, first, count in clips[0]['segments']:
    data, _ = sf.read(path, dtype='int16', always_2d=True, start=first, frames=count)
    parts.append(data if channel < 0 else data[:, [channel]])
saved = np.concatenate(parts)
if len(sys.argv) > 3:
    steps, margin = int(sys.argv[3]), int(sys.argv[4])
    if saved.shape != expected.shape:
        sys.exit(f"the saved clip has {saved.shape} frames, {sys.argv[2]} {expected.shape}")
    worst = int(np.max(np.abs(saved[margin:-margin].astype(int) - expected[margin:-margin].astype(int))))
    if worst > steps:
        sys.exit(f"the saved clip differs from {sys.argv[2]} by up to {worst} steps")
    print(f"the saved clip is {sys.argv[2]} within {worst} steps: {len(saved)} frames")
    sys.exit(0)
if saved.shape != expected.shape or not np.array_equal(saved, expected):
    differing = np.count_nonzero(saved != expected) if saved.shape == expected.shape else 'n/a'
    sys.exit(f"the saved clip differs from {sys.argv[2]}: {saved.shape} vs {expected.shape}, {differing} samples")
print(f"the saved clip equals {sys.argv[2]}: {len(saved)} frames")

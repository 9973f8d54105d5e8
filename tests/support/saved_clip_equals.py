# The one audio clip of a saved project (songdump's JSON), its frame runs read from the store
# files its segments name, must equal a wave file sample for sample (16-bit).
# Usage: saved_clip_equals.py DUMP.json EXPECTED.wav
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
if saved.shape != expected.shape or not np.array_equal(saved, expected):
    differing = np.count_nonzero(saved != expected) if saved.shape == expected.shape else 'n/a'
    sys.exit(f"the saved clip differs from {sys.argv[2]}: {saved.shape} vs {expected.shape}, {differing} samples")
print(f"the saved clip equals {sys.argv[2]}: {len(saved)} frames")

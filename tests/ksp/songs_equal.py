#!/usr/bin/python3
# Two MIDI files hold the same song: per track, the same messages at the same absolute ticks (note
# offs counted as well as note ons). Prints what differs and exits 1 when they do not.
import sys

import mido


def tracks(path):
    song = mido.MidiFile(path)
    out = []
    for track in song.tracks:
        now, messages = 0, []
        for message in track:
            now += message.time
            messages.append((now, str(message.copy(time=0))))
        out.append(messages)
    return song.ticks_per_beat, out


a_tpb, a = tracks(sys.argv[1])
b_tpb, b = tracks(sys.argv[2])
if a_tpb != b_tpb or len(a) != len(b):
    print(f"ticks per beat {a_tpb} and {b_tpb}, {len(a)} and {len(b)} tracks")
    sys.exit(1)
for number, (x, y) in enumerate(zip(a, b)):
    if x != y:
        where = next((i for i, (p, q) in enumerate(zip(x, y)) if p != q), min(len(x), len(y)))
        print(f"track {number}: {len(x)} and {len(y)} messages, first difference at {where}:",
              x[where] if where < len(x) else None, y[where] if where < len(y) else None)
        sys.exit(1)
ons = sum(1 for t in a for _, m in t if m.startswith('note_on') and 'velocity=0' not in m)
offs = sum(1 for t in a for _, m in t if m.startswith('note_off') or (m.startswith('note_on') and 'velocity=0' in m))
print(f"equal: {len(a)} tracks, {ons} note-ons, {offs} note-offs")
sys.exit(0 if ons == offs and ons > 0 else 1)

#!/usr/bin/python3
"""What python3-mido reads of a MIDI effect's work, for the offline MIDI effect tests.

  transpose BEFORE AFTER TRACK FROM THRU SEMITONES
      Reads both files; in BEFORE, the notes of file track TRACK whose note-on lies in [FROM, THRU]
      (ticks) are moved by SEMITONES (their note-offs with them). Prints "equal" when every track
      then holds the same messages as AFTER (as multisets of absolute tick and message), else the
      first difference; then the counts of note-ons and note-offs of both files.
"""
import sys
from collections import Counter

import mido


def is_on(m):
    return m.type == 'note_on' and m.velocity > 0


def is_off(m):
    return m.type == 'note_off' or (m.type == 'note_on' and m.velocity == 0)


def rows(track, moved_track, lo, hi, shift):
    out = []
    t = 0
    open_notes = {}
    for m in track:
        t += m.time
        if m.is_meta and m.type == 'end_of_track':
            continue
        key = None
        if is_on(m) or is_off(m):
            note = m.note
            if is_on(m):
                move = moved_track and lo <= t <= hi
                open_notes.setdefault((m.channel, note), []).append(move)
            else:
                pending = open_notes.get((m.channel, note))
                move = pending.pop(0) if pending else False
            if move:
                note += shift
            key = (t, 'on' if is_on(m) else 'off', m.channel, note, m.velocity if is_on(m) else 0)
        else:
            key = (t, str(m.copy(time=0)))
        out.append(key)
    return Counter(out)


def counts(mid):
    ons = sum(1 for tr in mid.tracks for m in tr if is_on(m))
    offs = sum(1 for tr in mid.tracks for m in tr if is_off(m))
    return ons, offs


def transpose(before, after, track, lo, hi, shift):
    a = mido.MidiFile(before)
    b = mido.MidiFile(after)
    result = 'equal'
    if len(a.tracks) != len(b.tracks):
        result = 'tracks %d %d' % (len(a.tracks), len(b.tracks))
    else:
        for i, (ta, tb) in enumerate(zip(a.tracks, b.tracks)):
            expect = rows(ta, i == track, lo, hi, shift)
            got = rows(tb, False, 0, -1, 0)
            if expect != got:
                missing = list((expect - got).elements())[:3]
                extra = list((got - expect).elements())[:3]
                result = 'track %d missing %s extra %s' % (i, missing, extra)
                break
    print(result)
    print('before %d %d' % counts(a))
    print('after %d %d' % counts(b))


if __name__ == '__main__':
    if sys.argv[1] == 'transpose':
        transpose(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]), int(sys.argv[7]))

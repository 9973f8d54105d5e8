#!/usr/bin/python3
"""MIDI files for the clip editing tests, written and read by python3-mido.

  make DIR     writes split.mid (one note a measure for 30 measures on one track) and
               source.mid / target.mid (two songs to drag clips between) into DIR
  notes FILE   prints every note-on and note-off as "on|off CHANNEL TICK KEY", in time order, with
               the file's ticks per beat first
"""
import sys

import mido

TPB = 120
MEASURE = 4 * TPB


def song(tracks):
    mid = mido.MidiFile(type=1, ticks_per_beat=TPB)
    meta = mido.MidiTrack()
    meta.append(mido.MetaMessage('time_signature', numerator=4, denominator=4, time=0))
    meta.append(mido.MetaMessage('set_tempo', tempo=500000, time=0))
    mid.tracks.append(meta)
    for channel, notes in tracks:
        events = []
        for tick, key, length in notes:
            events.append((tick, 1, mido.Message('note_on', channel=channel, note=key, velocity=100)))
            events.append((tick + length, 0, mido.Message('note_off', channel=channel, note=key, velocity=0)))
        events.sort(key=lambda e: (e[0], e[1]))
        t = mido.MidiTrack()
        now = 0
        for tick, _, msg in events:
            t.append(msg.copy(time=tick - now))
            now = tick
        mid.tracks.append(t)
    return mid


def make(directory):
    song([(0, [(m * MEASURE + 10, 60 + m % 12, 60) for m in range(30)])]).save(directory + '/split.mid')
    # The source: two parts in measures 1 to 2; the target: one part in measures 1 to 4.
    song([(0, [(0, 60, 100), (240, 62, 100), (480, 64, 100)]),
          (1, [(120, 48, 200), (600, 50, 200)])]).save(directory + '/source.mid')
    song([(2, [(m * MEASURE, 72, 240) for m in range(4)])]).save(directory + '/target.mid')
    print('split.mid source.mid target.mid')


def notes(path):
    mid = mido.MidiFile(path)
    print('tpb', mid.ticks_per_beat)
    out = []
    for track in mid.tracks:
        now = 0
        for msg in track:
            now += msg.time
            if msg.type == 'note_on' and msg.velocity > 0:
                out.append((now, 'on', msg.channel, msg.note))
            elif msg.type == 'note_off' or (msg.type == 'note_on' and msg.velocity == 0):
                out.append((now, 'off', msg.channel, msg.note))
    for now, kind, channel, key in sorted(out):
        print(kind, channel, now, key)


if __name__ == '__main__':
    {'make': make, 'notes': notes}[sys.argv[1]](sys.argv[2])

#!/usr/bin/python3
"""Meter, key and marker fixtures written and read by python3-mido, for the meter/key and markers
views' tests.

  write PATH      a type-1 file at 120 ticks per quarter: 4/4 in C at 0, 6/8 in E flat at measure
                  12 (tick 5280), 3/4 at measure 20 (tick 8160); markers "Intro" at 0, "Verse" at
                  960 and "Chorus" at 2400; a second track of notes to tick 9600
  markers N PATH  the same tempo and meter with N markers "M1".."MN", one a beat
  read PATH       one line per meta event: "meter TICK NUM DEN", "key TICK NAME",
                  "marker TICK TEXT" or "cue TICK TEXT" (a marker locked to SMPTE time)
"""
import sys

import mido


def meta_track(extra):
    events = [
        (0, mido.MetaMessage('set_tempo', tempo=500000)),
        (0, mido.MetaMessage('time_signature', numerator=4, denominator=4)),
        (0, mido.MetaMessage('key_signature', key='C')),
        (5280, mido.MetaMessage('time_signature', numerator=6, denominator=8)),
        (5280, mido.MetaMessage('key_signature', key='Eb')),
        (8160, mido.MetaMessage('time_signature', numerator=3, denominator=4)),
    ] + extra
    events.sort(key=lambda e: e[0])
    track = mido.MidiTrack()
    now = 0
    for tick, msg in events:
        track.append(msg.copy(time=tick - now))
        now = tick
    track.append(mido.MetaMessage('end_of_track', time=0))
    return track


def note_track(end):
    track = mido.MidiTrack()
    for i in range(0, end, 480):
        track.append(mido.Message('note_on', note=60, velocity=90, time=0 if i == 0 else 360))
        track.append(mido.Message('note_off', note=60, velocity=0, time=120))
    track.append(mido.MetaMessage('end_of_track', time=0))
    return track


def save(path, markers, end):
    mid = mido.MidiFile(type=1, ticks_per_beat=120)
    mid.tracks.append(meta_track([(t, mido.MetaMessage('marker', text=s)) for t, s in markers]))
    mid.tracks.append(note_track(end))
    mid.save(path)


def read(path):
    mid = mido.MidiFile(path)
    out = []
    for track in mid.tracks:
        t = 0
        for msg in track:
            t += msg.time
            if msg.type == 'time_signature':
                out.append((t, 'meter %d %d %d' % (t, msg.numerator, msg.denominator)))
            elif msg.type == 'key_signature':
                out.append((t, 'key %d %s' % (t, msg.key)))
            elif msg.type == 'marker':
                out.append((t, 'marker %d %s' % (t, msg.text)))
            elif msg.type == 'cue_marker':
                out.append((t, 'cue %d %s' % (t, msg.text)))
    for _, line in sorted(out, key=lambda e: e[0]):
        print(line)


def main():
    if sys.argv[1] == 'write':
        save(sys.argv[2], [(0, 'Intro'), (960, 'Verse'), (2400, 'Chorus')], 9600)
    elif sys.argv[1] == 'markers':
        n = int(sys.argv[2])
        save(sys.argv[3], [(120 * i, 'M%d' % (i + 1)) for i in range(n)], 120 * n + 480)
    elif sys.argv[1] == 'read':
        read(sys.argv[2])


if __name__ == '__main__':
    main()

#!/usr/bin/python3
"""Writes a Standard MIDI File (480 ticks a quarter, 4/4) whose tracks show every notation symbol a
staff can draw from a file: ledger lines above and below, every rest value, dotted values, a triplet,
ties, accidentals, lyrics with hyphens, the sustain pedal, drums on channel 10 and a one-drum track.
Usage: every_symbol.py OUT.mid"""
import sys
import mido

Q = 480
mid = mido.MidiFile(type=1, ticks_per_beat=Q)


def track(name, events, channel=0, meter=False):
    """events: (tick, kind, value, length) with kind 'n' note, 'l' lyric, 'p' pedal value."""
    t = mido.MidiTrack()
    mid.tracks.append(t)
    t.append(mido.MetaMessage('track_name', name=name, time=0))
    if meter:
        t.append(mido.MetaMessage('time_signature', numerator=4, denominator=4, time=0))
        t.append(mido.MetaMessage('key_signature', key='D', time=0))
    timed = []
    for tick, kind, value, length in events:
        if kind == 'n':
            timed.append((tick, 1, mido.Message('note_on', channel=channel, note=value, velocity=90 if value != 40 else 20)))
            timed.append((tick + length, 0, mido.Message('note_off', channel=channel, note=value, velocity=0)))
        elif kind == 'l':
            timed.append((tick, 1, mido.MetaMessage('lyrics', text=value)))
        elif kind == 'p':
            timed.append((tick, 1, mido.Message('control_change', channel=channel, control=64, value=value)))
    timed.sort(key=lambda e: (e[0], e[1]))
    now = 0
    for tick, _, msg in timed:
        msg.time = tick - now
        now = tick
        t.append(msg)


E, S, T32 = Q // 2, Q // 4, Q // 8
# Treble melody: ledger lines above (C6 .. A6), an accidental outside the key, a dotted quarter, a
# tie over the bar, a triplet of eighths; lyrics with a hyphen and an extender.
melody = [(0, 'n', 84, Q), (Q, 'n', 88, Q), (2 * Q, 'n', 93, Q + E), (3 * Q + E, 'n', 77, E + Q),
          (4 * Q + E, 'n', 74, Q // 3 * 1), (4 * Q + E + Q // 3, 'n', 76, Q // 3), (4 * Q + E + 2 * Q // 3, 'n', 78, Q // 3),
          (5 * Q + E, 'n', 79, E), (6 * Q, 'n', 81, 2 * Q)]
# A lyric without a trailing blank continues its word (the loader adds the hyphen).
lyrics = [(0, 'l', 'Hap', 0), (Q, 'l', 'py ', 0), (2 * Q, 'l', 'day ', 0), (6 * Q, 'l', 'sing ', 0)]
track('Every symbol', [], 0, meter=True)
track('Melody', melody + lyrics, 0)
# Bass: ledger lines below, a chord, the sustain pedal down and up.
track('Bass', [(0, 'n', 36, 2 * Q), (0, 'n', 43, 2 * Q), (2 * Q, 'n', 28, 2 * Q), (4 * Q, 'n', 40, 4 * Q),
               (0, 'p', 127, 0), (3 * Q, 'p', 0, 0), (4 * Q, 'p', 100, 0), (7 * Q, 'p', 0, 0)], 1)
# Every rest: a thirty-second note, then the rests up to a half; a whole-measure rest after it.
track('Rests', [(0, 'n', 60, T32)], 2)
track('Tenor', [(0, 'n', 55, E + S), (E + S, 'n', 57, S), (Q, 'n', 59, S), (Q + S, 'n', 60, S + E), (2 * Q, 'n', 62, 2 * Q)], 3)
track('Octave', [(0, 'n', 55, Q), (Q, 'n', 59, Q), (2 * Q, 'n', 62, 2 * Q), (4 * Q, 'n', 67, 4 * Q)], 4)
# Drums on channel 10: bass drum, snare, closed and open hi-hat, crash, a ghost note.
track('Drums', [(0, 'n', 36, E), (E, 'n', 42, E), (Q, 'n', 38, E), (Q + E, 'n', 46, E), (2 * Q, 'n', 49, Q),
                (3 * Q, 'n', 40, E), (3 * Q + E, 'n', 51, E)], 9)
track('Cowbell', [(0, 'n', 56, Q), (2 * Q, 'n', 56, Q)], 9)
mid.save(sys.argv[1])

#!/usr/bin/python3
"""MIDI files for the live-panel tests, written and read by mido rather than by the program.

  panel_midi.py ramps OUT.mid   two tracks (after a tempo track) of CC 7 and CC 10 ramps on
                                channels 1 and 2, 480 ticks a quarter
  panel_midi.py controllers IN.mid
                                one line per control change: track time number value, the
                                tracks numbered from 0 after the first chunk, in file order
"""
import sys

import mido


def ramps(path):
    song = mido.MidiFile(type=1, ticks_per_beat=480)
    tempo = mido.MidiTrack()
    tempo.append(mido.MetaMessage('set_tempo', tempo=500000, time=0))
    song.tracks.append(tempo)
    for channel, (start, step) in enumerate(((100, 50), (90, 70))):
        events = []
        for i in range(40):
            events.append((start + i * step, 7, (i * 3 + channel * 11) % 128))
            events.append((start + i * step + step // 2, 10, 127 - (i * 3) % 128))
        track = mido.MidiTrack()
        track.append(mido.MetaMessage('track_name', name='Ramp %d' % (channel + 1), time=0))
        track.append(mido.Message('note_on', channel=channel, note=60, velocity=90, time=0))
        last = 0
        for time, number, value in sorted(events):
            track.append(mido.Message('control_change', channel=channel, control=number, value=value,
                                      time=time - last))
            last = time
        track.append(mido.Message('note_off', channel=channel, note=60, velocity=0, time=10))
        song.tracks.append(track)
    song.save(path)


def controllers(path):
    song = mido.MidiFile(path)
    for number, track in enumerate(song.tracks[1:]):
        now = 0
        for message in track:
            now += message.time
            if message.type == 'control_change':
                print(number, now, message.control, message.value)


if __name__ == '__main__':
    if len(sys.argv) != 3 or sys.argv[1] not in ('ramps', 'controllers'):
        sys.exit(__doc__)
    {'ramps': ramps, 'controllers': controllers}[sys.argv[1]](sys.argv[2])

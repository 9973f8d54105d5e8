#!/usr/bin/python3
"""The controller pane's test song, written and read by python3-mido.

  make FILE   a format-1 file, 480 ticks a quarter: a conductor, then one track "Ctl" on channel 1
              with 16 quarter notes (key 60, velocity 64), controller 7 on channel 1 and on
              channel 2 every eighth, controller 1 on channel 1 every eighth
  read FILE   every channel message of the file, one a line: "TICK KIND CHANNEL A B" with ticks
              counted from the file's start in quarters x 480 (KIND note, cc, pitchwheel,
              aftertouch; pitchwheel A is mido's -8192..8191); note-offs are left out
"""
import sys

import mido


def make(path):
    mid = mido.MidiFile(type=1, ticks_per_beat=480)
    conductor = mido.MidiTrack()
    conductor += [mido.MetaMessage('set_tempo', tempo=500000, time=0),
                  mido.MetaMessage('time_signature', numerator=4, denominator=4, time=0)]
    mid.tracks.append(conductor)
    events = []
    for q in range(16):
        events.append((q * 480, 1, mido.Message('note_on', channel=0, note=60, velocity=64)))
        events.append((q * 480 + 240, 0, mido.Message('note_off', channel=0, note=60, velocity=0)))
    for e in range(32):
        t = e * 240
        events.append((t, 2, mido.Message('control_change', channel=0, control=7, value=(e * 4) % 128)))
        events.append((t, 3, mido.Message('control_change', channel=1, control=7, value=100)))
        events.append((t, 4, mido.Message('control_change', channel=0, control=1, value=e)))
    events.sort(key=lambda x: (x[0], x[1]))
    track = mido.MidiTrack()
    track.append(mido.MetaMessage('track_name', name='Ctl', time=0))
    now = 0
    for t, _, msg in events:
        track.append(msg.copy(time=t - now))
        now = t
    track.append(mido.MetaMessage('end_of_track', time=0))
    mid.tracks.append(track)
    mid.save(path)


def read(path):
    mid = mido.MidiFile(path)
    scale = 480 / mid.ticks_per_beat
    rows = []
    for track in mid.tracks:
        now = 0
        for msg in track:
            now += msg.time
            t = round(now * scale)
            if msg.type == 'note_on' and msg.velocity > 0:
                rows.append((t, 'note', msg.channel, msg.note, msg.velocity))
            elif msg.type == 'control_change':
                rows.append((t, 'cc', msg.channel, msg.control, msg.value))
            elif msg.type == 'pitchwheel':
                rows.append((t, 'pitchwheel', msg.channel, msg.pitch, 0))
            elif msg.type == 'aftertouch':
                rows.append((t, 'aftertouch', msg.channel, msg.value, 0))
    rows.sort(key=lambda r: r[0])
    for r in rows:
        print(*r)


if __name__ == '__main__':
    {'make': make, 'read': read}[sys.argv[1]](sys.argv[2])

#!/usr/bin/env python3
# What the end-to-end runs that move a track's volume from outside share (python3-mido): a file's
# own volume events written into a track, the controller values a capture client got, runs of
# equal values and a run found in a sequence, and a track's volume events read back from a file.
#   volume_checks.py add FILE TRACK NAME VALUE FIRST LAST STEP
# gives track TRACK (its name checked) controller 7 = VALUE on its first channel at every STEP
# ticks from FIRST to LAST, after its own events.
import sys


def runs(values):
    out = []
    for v in values:
        if not out or out[-1] != v:
            out.append(v)
    return out


def find_run(seq, sub):
    for i in range(len(seq) - len(sub) + 1):
        if seq[i:i + len(sub)] == sub:
            return i
    return -1


def captured_volumes(path, status=0xB0):
    # Controller 7 values with the status byte given (channel 1's by default), in arrival order.
    out = []
    for line in open(path):
        p = line.split()
        if p and p[0] == 'lost':
            sys.exit('the capture client lost messages')
        if len(p) == 4 and int(p[1], 16) == status and int(p[2], 16) == 7:
            out.append(int(p[3], 16))
    return out


def volume_events(path, name):
    # (tick, channel, value) of the named track's controller 7 events.
    import mido
    for track in mido.MidiFile(path).tracks:
        if track.name == name:
            t, out = 0, []
            for msg in track:
                t += msg.time
                if msg.type == 'control_change' and msg.control == 7:
                    out.append((t, msg.channel, msg.value))
            return out
    sys.exit('no track %s in %s' % (name, path))


def add_volume_events(path, index, name, value, first, last, step):
    import mido
    song = mido.MidiFile(path)
    track = song.tracks[index]
    assert track.name == name, track.name
    events, t, channel = [], 0, None
    for msg in track:
        t += msg.time
        events.append((t, msg))
        if channel is None and hasattr(msg, 'channel'):
            channel = msg.channel
    for tick in range(first, last + 1, step):
        events.append((tick, mido.Message('control_change', channel=channel or 0, control=7, value=value)))
    events.sort(key=lambda e: (e[0], e[1].type == 'end_of_track'))
    rebuilt, previous = mido.MidiTrack(), 0
    for tick, msg in events:
        rebuilt.append(msg.copy(time=tick - previous))
        previous = tick
    song.tracks[index] = rebuilt
    song.save(path)


if __name__ == '__main__' and len(sys.argv) == 9 and sys.argv[1] == 'add':
    add_volume_events(sys.argv[2], int(sys.argv[3]), sys.argv[4], *map(int, sys.argv[5:9]))
elif __name__ == '__main__':
    sys.exit('usage: volume_checks.py add FILE TRACK NAME VALUE FIRST LAST STEP')

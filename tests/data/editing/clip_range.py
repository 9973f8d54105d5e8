#!/usr/bin/python3
"""Checks a rendered clipboard against the song it was copied from, both read by python3-mido.

  clip_range.py SONG.mid CLIP.mid FROM THRU

Every channel event of SONG's tracks that starts in [FROM, THRU] must be in CLIP (in the track of
the same name where there is one), FROM ticks earlier, with each note's note-off as far after its note-on as in SONG;
The tracks' set-up at time 0 (patch, volume, pan, bank) is left out on both sides. Prints what differs and exits 1.
"""
import sys

import mido

SETUP = {'program_change'}
SETUP_CONTROLS = {0, 7, 10, 32}


def tracks(path):
    out = {}
    for t in mido.MidiFile(path).tracks:
        name, now, events, open_notes = None, 0, [], {}
        for msg in t:
            now += msg.time
            if msg.type == 'track_name':
                name = msg.name
            if not hasattr(msg, 'channel'):
                continue
            off = msg.type == 'note_off' or (msg.type == 'note_on' and msg.velocity == 0)
            if off:
                key = (msg.channel, msg.note)
                if open_notes.get(key):
                    start, index = open_notes[key].pop(0)
                    events[index] = events[index][:-1] + (now - start,)
                continue
            d = msg.dict()
            d.pop('time')
            item = (now, tuple(sorted(d.items())), None)
            if msg.type == 'note_on':
                open_notes.setdefault((msg.channel, msg.note), []).append((now, len(events)))
            events.append(item)
        if name is not None and events:
            out.setdefault(name, []).extend(events)
    return out


def is_setup(event):
    d = dict(event[1])
    return event[0] == 0 and (d['type'] in SETUP or (d['type'] == 'control_change' and d['control'] in SETUP_CONTROLS))


def main():
    song, clip = tracks(sys.argv[1]), tracks(sys.argv[2])
    first, last = int(sys.argv[3]), int(sys.argv[4])
    bad = 0
    if not clip:
        print('the clip holds no events')
        return 1
    # Tracks match by name; a format 0 song comes back split by channel, so all tracks together
    # are compared as well.
    pairs = [(name, events, song[name]) for name, events in clip.items() if name in song]
    sources = [song[name] for name, _, _ in pairs] or list(song.values())
    pairs.append(('all tracks', [e for ev in clip.values() for e in ev], [e for ev in sources for e in ev]))
    for name, events, source in pairs:
        got = sorted(e for e in events if not is_setup(e))
        want = sorted(e for e in ((t - first, d, dur) for t, d, dur in source if first <= t <= last)
                      if not is_setup(e))
        unmatched = [e for e in got if e[2] is None and dict(e[1])['type'] == 'note_on']
        if unmatched:
            print(f'{name}: note-ons without note-off: {unmatched[:3]}')
            bad += 1
        if got != want:
            print(f'{name}: {len(got)} events, expected {len(want)}')
            for a, b in zip(got, want):
                if a != b:
                    print(f'  got {a}\n  want {b}')
                    break
            bad += 1
    print('OK' if not bad else 'DIFFERENT')
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())

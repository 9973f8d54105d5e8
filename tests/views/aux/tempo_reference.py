#!/usr/bin/python3
"""The tempo changes of a MIDI file as python3-mido reads them, for the tempo view's tests.

  tempos FILE   one line per tempo change: tick (on the file's timebase), tempo in hundredths of
                BPM as our reader rounds it, measure:beat:tick from the file's time signatures,
                and the microseconds per quarter note as stored
"""
import sys

import mido


def us_to_tempo(us):
    if us == 0:
        return 25000
    q, rem = divmod(3000000000, us)
    r = 1
    if 4 * rem < us:
        r = 0
    elif 4 * rem >= 3 * us:
        r = 2
    return 2 * q + r


def events(mid):
    out = []
    for track in mid.tracks:
        t = 0
        for i, msg in enumerate(track):
            t += msg.time
            if msg.type in ('set_tempo', 'time_signature'):
                out.append((t, msg))
    out.sort(key=lambda e: e[0])
    return out


def mbt(tick, signatures, tpb):
    # signatures: (tick, numerator, denominator) sorted; measures counted from each change.
    measure, start, num, den = 1, 0, 4, 4
    for at, n, d in signatures:
        if at > tick:
            break
        beat_len = tpb * 4 // den
        measure += (at - start) // (beat_len * num)
        start, num, den = at, n, d
    beat_len = tpb * 4 // den
    rel = tick - start
    measure += rel // (beat_len * num)
    rel %= beat_len * num
    return '%d:%02d:%03d' % (measure, rel // beat_len + 1, rel % beat_len)


def tempos(path):
    mid = mido.MidiFile(path)
    evs = events(mid)
    signatures = []
    for t, msg in evs:
        if msg.type == 'time_signature':
            if signatures and signatures[-1][0] == t:
                signatures.pop()
            signatures.append((t, msg.numerator, msg.denominator))
    for t, msg in evs:
        if msg.type == 'set_tempo':
            print(t, us_to_tempo(msg.tempo), mbt(t, signatures, mid.ticks_per_beat), msg.tempo)


if __name__ == '__main__':
    if sys.argv[1] == 'tempos':
        tempos(sys.argv[2])

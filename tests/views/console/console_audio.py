#!/usr/bin/python3
"""The console's JACK tests' outside views of 16-bit wave files.

  peaks WAVE WINDOWS PERIOD
      WINDOWS holds "first end" frame pairs, one a line. For each, prints the peak in dB of the
      left and the right side (a mono file's one side for both) three ways: over [first, end),
      over the window one PERIOD wider at both ends and one PERIOD narrower ("left left_wide
      left_narrow right right_wide right_narrow"); -1000 where no frame is inside.
  play NAME WAVE...
      A JACK client NAME with one output port per wave ("NAME:out_1", ...), each playing its wave
      over and over from the first cycle until standard input ends.
"""
import sys
import wave

import numpy as np


def read(path):
    with wave.open(path) as w:
        if w.getsampwidth() != 2:
            raise SystemExit(path + ': not 16-bit')
        data = np.frombuffer(w.readframes(w.getnframes()), dtype='<i2').astype(np.float64) / 32768.0
        return data.reshape(-1, w.getnchannels()), w.getframerate()


def peak_db(side, first, end):
    first, end = max(first, 0), min(end, len(side))
    if end <= first:
        return -1000.0
    return 20.0 * np.log10(max(np.abs(side[first:end]).max(), 1e-12))


def peaks(path, windows, period):
    data, _ = read(path)
    sides = [data[:, 0], data[:, min(1, data.shape[1] - 1)]]
    with open(windows) as f:
        for line in f:
            first, end = (int(v) for v in line.split())
            row = []
            for side in sides:
                row += [peak_db(side, first, end), peak_db(side, first - period, end + period),
                        peak_db(side, first + period, end - period)]
            print(' '.join('%.4f' % v for v in row))


def play(name, paths):
    import jack
    import threading
    sources = [read(p)[0][:, 0].astype(np.float32) for p in paths]
    places = [0] * len(sources)
    client = jack.Client(name, no_start_server=True)
    ports = [client.outports.register('out_%d' % (i + 1)) for i in range(len(sources))]

    @client.set_process_callback
    def process(frames):
        for i, port in enumerate(ports):
            out, src, at = port.get_array(), sources[i], places[i]
            done = 0
            while done < frames:
                n = min(frames - done, len(src) - at)
                out[done:done + n] = src[at:at + n]
                done += n
                at = (at + n) % len(src)
            places[i] = at

    ended = threading.Event()
    client.set_shutdown_callback(lambda status, reason: ended.set())
    with client:
        print('ready', flush=True)
        sys.stdin.read()


def main():
    if len(sys.argv) == 5 and sys.argv[1] == 'peaks':
        peaks(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    elif len(sys.argv) >= 4 and sys.argv[1] == 'play':
        play(sys.argv[2], sys.argv[3:])
    else:
        raise SystemExit(__doc__)


main()

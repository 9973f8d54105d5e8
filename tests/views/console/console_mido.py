#!/usr/bin/python3
"""For each track of a MIDI file (numbered as the program numbers the tracks of an imported file:
from 0, in file order, over the tracks that hold channel messages), and each tick given on the command line, the
last value of controllers 7, 10, 91 and 93 at or before the tick, any channel; -1 when none.
Prints "track tick volume pan reverb chorus" per line."""
import sys

import mido


def main():
    path = sys.argv[1]
    ticks = [int(t) for t in sys.argv[2:]]
    midi = mido.MidiFile(path)
    index = -1
    for track in midi.tracks:
        if not any(not message.is_meta and hasattr(message, 'channel') for message in track):
            continue
        index += 1
        now = 0
        events = []
        for message in track:
            now += message.time
            if message.type == 'control_change' and message.control in (7, 10, 91, 93):
                events.append((now, message.control, message.value))
        for tick in ticks:
            last = {7: -1, 10: -1, 91: -1, 93: -1}
            for time, control, value in events:
                if time <= tick:
                    last[control] = value
            print(index, tick, last[7], last[10], last[91], last[93])


main()

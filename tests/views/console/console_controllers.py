#!/usr/bin/python3
"""Every controller message of a MIDI file, read with mido: "track channel control value" a line,
tracks numbered from 0 in file order, messages in time order within each."""
import sys

import mido

for index, track in enumerate(mido.MidiFile(sys.argv[1]).tracks):
    for message in track:
        if message.type == 'control_change':
            print(index, message.channel, message.control, message.value)

#!/usr/bin/python3
"""A JACK client (name in argv[1]) with one MIDI input "capture", for the sysx sending tests.

Prints "ready" once active; when its standard input closes, prints every message it got, in the
order it got them, one a line, as hexadecimal bytes.
"""
import sys

import jack

client = jack.Client(sys.argv[1], no_start_server=True)
port = client.midi_inports.register("capture")
got = []


@client.set_process_callback
def process(frames):
    for _offset, data in port.incoming_midi_events():
        got.append(bytes(data))


client.activate()
print("ready", flush=True)
sys.stdin.read()
client.deactivate()
for message in got:
    print(message.hex())
client.close()

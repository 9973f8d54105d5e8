#!/usr/bin/python3
"""A JACK client (name in argv[1]) with five MIDI inputs "in1".."in5", for the "MIDI Ports" tests.

Prints "ready" once active; when its standard input closes, prints one line per port: its short
name and how many note-ons it got.
"""
import sys

import jack

client = jack.Client(sys.argv[1], no_start_server=True)
ports = [client.midi_inports.register("in%d" % (i + 1)) for i in range(5)]
counts = {p.shortname: 0 for p in ports}


@client.set_process_callback
def process(frames):
    for p in ports:
        for _offset, data in p.incoming_midi_events():
            b = bytes(data)
            if len(b) == 3 and b[0] & 0xF0 == 0x90 and b[2] > 0:
                counts[p.shortname] += 1


client.activate()
print("ready", flush=True)
sys.stdin.read()
client.deactivate()
for p in ports:
    print(p.shortname, counts[p.shortname])
client.close()

#!/usr/bin/env python3
"""A MIDI file that mido writes (notes, a 3-second rest, notes) played by songplay through the
built-in SoundFont synth, recorded from the synth's audio outputs by a JACK client of our own.

usage: synth_audible.py SONGPLAY WORKDIR
Runs on the JACK server that JACK_DEFAULT_SERVER names. Exit 0 when every 50-ms window is above
-50 dBFS wherever mido says a note sounds and below -90 dBFS before the first note and in the last
1.5 s of the rest; 77 when a module is missing; 1 otherwise (with the windows that failed).
"""
import os
import subprocess
import sys
import threading
import time

try:
    import jack
    import mido
    import numpy as np
except ImportError as e:
    print('SKIP:', e)
    sys.exit(77)

songplay, work = sys.argv[1], sys.argv[2]
WINDOW = 0.05
REST = 3.0

# The song: a lead-in of silence, a phrase on an organ and a piano, the rest, a second phrase.
mid = mido.MidiFile(ticks_per_beat=480)
track = mido.MidiTrack()
mid.tracks.append(track)
track.append(mido.MetaMessage('set_tempo', tempo=500000, time=0))  # 120 BPM: 960 ticks a second
events = [(0, mido.Message('program_change', channel=0, program=16)),
          (0, mido.Message('program_change', channel=1, program=0))]
def note(start, length, key, channel=0, velocity=100):
    events.append((start, mido.Message('note_on', channel=channel, note=key, velocity=velocity)))
    events.append((start + length, mido.Message('note_off', channel=channel, note=key, velocity=0)))
lead = 960
phrase = [(0, 480, 60), (480, 480, 64), (960, 480, 67), (1440, 960, 72)]
for start, length, key in phrase:
    note(lead + start, length, key)
    note(lead + start, length // 2, key - 12, channel=1)
second = lead + 2400 + int(REST * 960)
for start, length, key in phrase:
    note(second + start, length, key + 2)
now = 0
for tick, msg in sorted(events, key=lambda e: (e[0], e[1].type != 'note_off')):
    track.append(msg.copy(time=tick - now))
    now = tick
path = os.path.join(work, 'synth.mid')
mid.save(path)

# Where mido says notes sound, in seconds from the first note-on.
back = mido.MidiFile(path)
t, sounding, intervals, first = 0.0, {}, [], None
for msg in back:  # iterating a file gives times in seconds
    t += msg.time
    if msg.type == 'note_on' and msg.velocity > 0:
        first = t if first is None else first
        sounding[(msg.channel, msg.note)] = t
    elif msg.type in ('note_off', 'note_on'):
        intervals.append((sounding.pop((msg.channel, msg.note)), t))
intervals = [(a - first, b - first) for a, b in intervals]
rest_end = min(a for a, b in intervals if a > 2.0)
rest_start = max(b for a, b in intervals if b < rest_end)
assert abs(rest_end - rest_start - REST) < 1e-6, (rest_start, rest_end)

# The recorder: both outputs of the synth, whenever its client appears.
client = jack.Client('hdsynthrec%d' % os.getpid(), no_start_server=True)
rate = client.samplerate
ins = [client.inports.register('in_%d' % i) for i in (1, 2)]
# As long as songplay may run: a slow start (a sanitizer build on a loaded machine) must not
# push the song past the end of the recording.
capacity = int(rate * 120)
buf = np.zeros((2, capacity), dtype=np.float32)
written = [0]
@client.set_process_callback
def process(frames):
    n = min(frames, capacity - written[0])
    if n > 0:
        for c in range(2):
            buf[c, written[0]:written[0] + n] = ins[c].get_array()[:n]
        written[0] += n
client.activate()

stop = threading.Event()
def connect():
    while not stop.is_set():
        outs = [p for p in client.get_ports(is_audio=True, is_output=True) if '-synth:' in p.name]
        if len(outs) >= 2:
            try:
                for port, mine in zip(sorted(outs, key=lambda p: p.name), ins):
                    if not mine.is_connected_to(port):
                        client.connect(port, mine)
                return
            except jack.JackError:
                pass  # its client is not active yet
        time.sleep(0.005)
linker = threading.Thread(target=connect)
linker.start()
env = dict(os.environ, HEARTHDESK_HOME=os.path.join(work, 'home'))
os.makedirs(env['HEARTHDESK_HOME'], exist_ok=True)
run = subprocess.run([songplay, path, '--port', 'SoundFont synth'], env=env, capture_output=True, text=True,
                     timeout=120)
stop.set()
linker.join()
client.deactivate()
client.close()
print(run.stdout, end='')
if run.returncode != 0:
    print('songplay failed:', run.stderr)
    sys.exit(1)

audio = buf[:, :written[0]].astype(np.float64)
level = np.abs(audio).max(axis=0)
heard = np.nonzero(level > 10 ** (-90 / 20))[0]
if len(heard) == 0:
    print('the synth made no sound at all')
    sys.exit(1)
origin = heard[0]  # the first note's onset in the recording

def rms_db(start_s, end_s):
    a, b = origin + int(round(start_s * rate)), origin + int(round(end_s * rate))
    if a < 0 or b > audio.shape[1] or b <= a:
        return None
    return 10 * np.log10(max(np.mean(audio[:, a:b] ** 2), 1e-30))

failures, checked = [], 0
def windows(a, b):
    t = a
    while t + WINDOW <= b + 1e-9:
        yield t
        t += WINDOW
# Wherever a note sounds (its first window starts at the note-on, so the attack counts too).
for a, b in intervals:
    for w in windows(a, b):
        db = rms_db(w, w + WINDOW)
        checked += 1
        if db is None or db <= -50:
            failures.append('note %.2f-%.2f s: window at %.2f s is %s dBFS' % (a, b, w, db))
# Before the first note: everything recorded before it.
for w in windows(-origin / rate, -WINDOW):
    db = rms_db(w, w + WINDOW)
    checked += 1
    if db is not None and db >= -90:
        failures.append('before the first note: window at %.2f s is %.1f dBFS' % (w, db))
# The last 1.5 s of the rest: release and reverb tails must have died away.
for w in windows(rest_end - 1.5, rest_end):
    db = rms_db(w, w + WINDOW)
    checked += 1
    if db is None or db >= -90:
        failures.append('rest: window at %.2f s is %s dBFS' % (w, db))
# The second phrase starts where mido says, one window either way.
onset = np.nonzero(level[origin + int((rest_end - 1.0) * rate):] > 10 ** (-60 / 20))[0]
late = (onset[0] / rate + rest_end - 1.0 - rest_end) if len(onset) else None
if late is None or abs(late) > WINDOW:
    failures.append('the second phrase starts %s s off mido\'s time' % late)
print('%d windows checked over %.1f s of recording; second phrase %+.3f s off mido\'s time'
      % (checked, audio.shape[1] / rate, late if late is not None else float('nan')))
for f in failures[:20]:
    print(f)
sys.exit(1 if failures else 0)

#!/usr/bin/env bash
# End to end under Xvfb: a project songcmd made holds a 10 s wave of sine bursts on a half-second
# grid and a MIDI track of notes on the same grid on the program's own port. The real program plays
# it (Space) on an asynchronous private server at 256 frames a period while another client holds
# the graph up 30 ms every 1.5 s, so the server passes cycles by. A capture client records the
# program's audio and MIDI with their frame times: every note-on must come within one period of its
# burst's onset to the end of the song, as a user hears them together.
# Usage: e2e_drift.sh HEARTHDESK SONGCMD OUTPUT_DIR
set -euo pipefail
program=$1
songcmd=$2
out=$3
source "$(dirname "$0")/../support/e2e.sh"
e2e_require Xvfb xdotool jackd jack_connect jack_lsp jack_wait sox
/usr/bin/python3 -c 'import jack, numpy, mido' 2>/dev/null || { echo "SKIP: python3-jack-client, numpy or mido is not available"; exit 77; }
e2e_workdir
period=256
mkdir -p "$work/files" "$out"
# The song goes to the program's own port, as where no synthesizer is picked at the first start.
mkdir -p "$HEARTHDESK_HOME"
printf '[Options]\nAutoConfigureMidi=0\n' >"$HEARTHDESK_HOME/RODOVI.INI"

# Twenty bursts of 50 ms of 1 kHz, one every 0.5 s; the song's rate is the wave's.
wave="$work/files/bursts.wav"
sox -D -n -r 48000 -c 1 -b 16 "$work/files/burst.wav" synth 0.05 sine 1000 vol 0.5 pad 0 0.45
sox -D "$work/files/burst.wav" "$wave" repeat 19
# A note on every burst: 120 ticks a beat at 120 beats a minute is 120 ticks to half a second.
/usr/bin/python3 - "$work/files/notes.mid" <<'MID'
import sys, mido
song = mido.MidiFile(type=1, ticks_per_beat=120)
track = mido.MidiTrack()
for k in range(20):
    track.append(mido.Message('note_on', note=60, velocity=100, time=0 if k == 0 else 60))
    track.append(mido.Message('note_off', note=60, velocity=0, time=60))
track.append(mido.MetaMessage('end_of_track', time=0))
song.tracks.append(track)
song.save(sys.argv[1])
MID
file="$work/files/song.sqp"
"$songcmd" "$work/files/notes.mid" --audio-folder "$work/audio" --import-wave "1:0:$wave" --save "$file"

# Asynchronous, as a user's server usually is: a synchronous one waits for a late client and
# passes no cycle by.
e2e_start_async_jackd hd-e2e-drift "$period" -t 1000

# The capture client: the audio by its frame (cycles the server passed by stay silent) and every
# note message with its frame, written out on SIGTERM.
cat >"$work/capture.py" <<'PY'
import sys, signal, threading, numpy as np, jack
out = sys.argv[1]
client = jack.Client('hddriftcap', no_start_server=True)
audio = client.inports.register('audio')
midi = client.midi_inports.register('midi')
frames_kept = 48000 * 120
kept = np.zeros(frames_kept, np.float32)
state = {'base': None, 'xruns': 0}
notes = []
cycles = []
@client.set_process_callback
def process(n):
    now = client.last_frame_time
    if state['base'] is None:
        state['base'] = now
    at = now - state['base']
    cycles.append(at)
    if 0 <= at and at + n <= frames_kept:
        kept[at:at + n] = audio.get_array()
    for offset, data in midi.incoming_midi_events():
        b = bytes(data)
        if len(b) == 3 and b[0] & 0xE0 == 0x80:
            notes.append((int(b[0] & 0xF0 == 0x90 and b[2] > 0), now + offset - state['base']))
@client.set_xrun_callback
def xrun(delay):
    state['xruns'] += 1
done = threading.Event()
signal.signal(signal.SIGTERM, lambda *a: done.set())
with client:
    open(out + '.ready', 'w').close()
    done.wait()
    client.deactivate()
np.save(out + '.npy', kept)
np.save(out + '.cycles.npy', np.array(cycles))
with open(out + '.txt', 'w') as f:
    f.write('xruns %d\n' % state['xruns'])
    for on, frame in notes:
        f.write('%d %d\n' % (on, frame))
PY
# The staller: its process cycle sleeps 30 ms every 1.5 s of the frame clock.
cat >"$work/staller.py" <<'PY'
import sys, signal, threading, time, jack
client = jack.Client('hddriftstall', no_start_server=True)
state = {'last': None, 'stalls': 0}
@client.set_process_callback
def process(n):
    now = client.last_frame_time
    if state['last'] is None:
        state['last'] = now
    if now - state['last'] >= 72000:
        state['last'] = now
        state['stalls'] += 1
        time.sleep(0.03)
done = threading.Event()
signal.signal(signal.SIGTERM, lambda *a: done.set())
with client:
    done.wait()
open(sys.argv[1], 'w').write('%d\n' % state['stalls'])
PY

stop_helper() {  # pid-file: SIGTERM, then waited for (it writes what it kept)
  [ -f "$1" ] || return 0
  local p
  p=$(cat "$1")
  rm -f "$1"
  kill "$p" 2>/dev/null || true
  for _ in $(seq 1 100); do kill -0 "$p" 2>/dev/null || return 0; sleep 0.1; done
  kill -9 "$p" 2>/dev/null || true
}
drift_cleanup() {
  stop_helper "$work/capture.pid"
  stop_helper "$work/staller.pid"
  e2e_cleanup
}
trap drift_cleanup EXIT

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_quit e2e_launch e2e_activate_main stop_helper)
work="$work"
e2e_launch "$program" "$file"
port() {  # the program's port whose name ends as \$1
  for _ in \$(seq 1 100); do
    p=\$(jack_lsp 2>/dev/null | grep -E "^hearthdesk[^:]*:\$1\\\$" | head -1 || true)
    [ -n "\$p" ] && { echo "\$p"; return 0; }
    sleep 0.1
  done
  echo "the program registered no port \$1" >&2; jack_lsp >&2 || true; return 1
}
midi=\$(port out_1)
left=\$(port audio_out_1_L)
/usr/bin/python3 "\$work/capture.py" "\$work/captured" 2>"\$work/capture.log" &
echo \$! >"\$work/capture.pid"
for _ in \$(seq 1 100); do [ -f "\$work/captured.ready" ] && break; sleep 0.1; done
[ -f "\$work/captured.ready" ] || { echo "the capture client did not come up"; cat "\$work/capture.log"; exit 1; }
jack_connect "\$midi" hddriftcap:midi
jack_connect "\$left" hddriftcap:audio
/usr/bin/python3 "\$work/staller.py" "\$work/stalls.txt" 2>"\$work/staller.log" &
echo \$! >"\$work/staller.pid"
sleep 1
e2e_activate_main
xdotool key space
for _ in \$(seq 1 50); do grep -q '^command 32797 ' "\$work/trace" && break; sleep 0.1; done
grep -q '^command 32797 ' "\$work/trace" || { echo "Space did not play"; tail -20 "\$work/trace"; exit 1; }
# The song stops at its end by itself (a Space then would play it again).
sleep 11.5
stop_helper "\$work/staller.pid"
stop_helper "\$work/capture.pid"
e2e_quit
INSIDE
e2e_xvfb 1280 800 "$work/inside.sh"

/usr/bin/python3 - "$work/captured" "$work/stalls.txt" "$period" <<'CHECK'
import sys, numpy as np
base, stalls_file, period = sys.argv[1], sys.argv[2], int(sys.argv[3])
audio = np.abs(np.load(base + '.npy'))
cycles = np.sort(np.load(base + '.cycles.npy'))
lines = open(base + '.txt').read().split('\n')
xruns = int(lines[0].split()[1])
notes = [tuple(map(int, l.split())) for l in lines[1:] if l.strip()]
stalls = int(open(stalls_file).read())
# A cycle the server started while the program's was still running can show the capture client
# the program's last buffer again, under the same frame: that is no message sent twice.
repeats = len(notes) - len(set(notes))
ons = sorted({f for on, f in notes if on})
offs = sorted({f for on, f in notes if not on})
# A burst's onset: the first loud frame after 0.2 s of quiet (longer than any passed-by stretch
# inside a burst, shorter than the gap between bursts).
loud = np.flatnonzero(audio > 0.01)
onsets = [int(f) for i, f in enumerate(loud) if i == 0 or f - loud[i - 1] > 9600]
steps = np.diff(cycles)
print('%d note-ons, %d note-offs (%d seen again in a repeated cycle), %d burst onsets; %d stalls, %d xruns'
      ' seen by the capture client' % (len(ons), len(offs), repeats, len(onsets), stalls, xruns))
print('the capture client saw %d frames passed by in %d jumps and %d cycles under a frame already seen'
      % (int(np.sum(steps[steps > period] - period)), int(np.sum(steps > period)), int(np.sum(steps == 0))))

def seen(frame):
    # The capture client itself ran the cycle of this frame (on a loaded machine it misses some).
    i = np.searchsorted(cycles, frame, side='right') - 1
    return i >= 0 and frame < cycles[i] + period

def near(frames, frame):
    return min(frames, key=lambda f: abs(f - frame)) - frame if frames else None

bad = []
if not ons:
    sys.exit('no note-on reached the capture client')
# The notes stand on the frame clock from the first one: every half second, each 0.25 s long.
first = ons[0]
worst, checked, unseen = 0, 0, 0
for k in range(20):
    on, off = first + k * 24000, first + k * 24000 + 12000
    if not seen(on):
        unseen += 1
        continue
    checked += 1
    got = near(ons, on)
    if got is None or abs(got) > period:
        bad.append('note %d: no note-on within a period of frame %d' % (k, on))
        continue
    burst = near(onsets, on + got)
    if burst is None or abs(burst) > abs(worst):
        worst = burst if burst is not None else 10 ** 9
    if burst is None or abs(burst) > period:
        bad.append('note %d at frame %d: its burst came %s frames from it' % (k, on + got, burst))
    if seen(off) and (near(offs, off) is None or abs(near(offs, off)) > period):
        bad.append('note %d: no note-off within a period of frame %d' % (k, off))
if len(ons) > 20 or len(offs) > 20:
    bad.append('the song has 20 notes: %d note-ons and %d note-offs came' % (len(ons), len(offs)))
print('worst offset of a burst from its note: %+d frames over %d notes (a period is %d; %d notes fell in'
      ' cycles the capture client missed)' % (worst, checked, period, unseen))
if checked < 15:
    bad.append('the capture client saw only %d of the 20 notes' % checked)
if stalls < 5:
    bad.append('the staller held the graph up only %d times while the song played' % stalls)
for b in bad:
    print(b)
if bad:
    print('note-ons at', ons)
    print('note-offs at', offs)
    print('burst onsets at', onsets)
sys.exit(1 if bad else 0)
CHECK
echo "every note came within a period of its burst while another client stalled the graph"

#!/usr/bin/env bash
# End to end under Xvfb, a first start (fresh settings folder, so the built-in SoundFont synth
# becomes output port 1) on a private JACK server: the real program opens a MIDI file that
# python3-mido writes, whose first note, at its very start, is on a marimba and whose program
# changes to a saw lead one second in. Space plays it; a JACK client of ours (python3-jack) records
# the synth's left output with the time of each cycle, and the program's trace tells when Play ran.
# The first note sounds within 100 ms of Play, and the note after the program change sounds, far
# brighter than the marimba's (the saw, not silence and not the marimba again). The program's
# resident memory once it is ready is printed.
# Usage: e2e_synth_presets.sh HEARTHDESK OUTPUT_DIR [SCREENGRAB]
set -euo pipefail
program=$1
out=$2
grab=${3:-}
source "$(dirname "$0")/../support/e2e.sh"
e2e_require Xvfb xdotool jackd jack_lsp
[ -r /usr/share/sounds/sf2/FluidR3_GM.sf2 ] || { echo "SKIP: fluid-soundfont-gm is not installed"; exit 77; }
/usr/bin/python3 -c 'import jack, numpy, mido' 2>/dev/null || { echo "SKIP: python3-jack, numpy or mido is missing"; exit 77; }
e2e_workdir
mkdir -p "$out" "$work/files"
file="$work/files/presets.mid"
/usr/bin/python3 - "$file" <<'MID'
import sys, mido
song = mido.MidiFile(ticks_per_beat=480)  # at 120 BPM: 960 ticks a second
track = mido.MidiTrack()
song.tracks.append(track)
track.append(mido.MetaMessage('set_tempo', tempo=500000, time=0))
for program, rest in ((12, 0), (81, 960 - 384)):
    track.append(mido.Message('program_change', channel=0, program=program, time=rest))
    track.append(mido.Message('note_on', channel=0, note=60, velocity=110, time=0))
    track.append(mido.Message('note_off', channel=0, note=60, velocity=0, time=384))
song.save(sys.argv[1])
MID
e2e_start_jackd hd-e2e-presets

# The recorder: connects to the synth's left output once it is there (then writes $work/ready),
# waits for Play in the trace, records 2.5 s more and judges.
cat >"$work/record.py" <<'PY'
import os, sys, time, math
import jack, numpy as np
trace, ready = sys.argv[1], sys.argv[2]
client = jack.Client('hdpresetrec', no_start_server=True)
port = client.inports.register('in')
blocks, last = [], [0.0]
@client.set_process_callback
def process(frames):
    x = port.get_array().astype(np.float64)
    d = np.diff(x, prepend=last[0])
    if len(x):
        last[0] = x[-1]
    blocks.append((time.monotonic(), float(x @ x), float(d @ d), frames))
client.activate()
source = None
for _ in range(600):
    found = client.get_ports('-synth.*:left', is_audio=True, is_output=True)
    if found:
        source = found[0]
        break
    time.sleep(0.1)
if source is None:
    sys.exit('the synth never registered its output')
client.connect(source, port)
open(ready, 'w').close()
played = None
for _ in range(60000):
    try:
        if any(l.startswith('command 32797 ') for l in open(trace)):
            played = time.monotonic()
            break
    except OSError:
        pass
    time.sleep(0.001)
if played is None:
    sys.exit('Play never ran')
time.sleep(2.5)
client.deactivate()
rate = client.samplerate
def span(a, b):
    e = sum(x[1] for x in blocks if a <= x[0] < b)
    s = sum(x[2] for x in blocks if a <= x[0] < b)
    n = sum(x[3] for x in blocks if a <= x[0] < b)
    return (math.sqrt(e / n) if n else 0.0, rate / (2 * math.pi) * math.sqrt(s / e) if e else 0.0)
onset = next((t for t, e, s, n in blocks if t >= played and math.sqrt(e / n) > 0.003), None)
if onset is None:
    sys.exit('the first note was never heard')
first, changed = span(onset + 0.05, onset + 0.35), span(onset + 1.05, onset + 1.35)
print('first note %.0f ms after Play; marimba %.0f Hz at %.4f RMS, after the program change %.0f Hz at %.4f RMS'
      % ((onset - played) * 1000, first[1], first[0], changed[1], changed[0]))
bad = []
if onset - played > 0.1:
    bad.append('the first note came later than 100 ms after Play')
if changed[0] < 0.003:
    bad.append('the note after the program change is silent')
elif changed[1] < 2 * first[1]:
    bad.append('the note after the program change is not the new instrument')
for b in bad:
    print(b)
sys.exit(1 if bad else 0)
PY

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_quit e2e_launch e2e_activate_main)
work="$work"
/usr/bin/python3 "$work/record.py" "$work/trace" "$work/ready" >"$work/record.log" 2>&1 &
recorder=\$!
e2e_launch "$program" "$file"
grep -q '^start midi-autoconfig output SoundFont synth' "$work/trace" || { echo "the synth is not output port 1"; grep '^start' "$work/trace"; exit 1; }
echo "resident memory once ready: \$(grep VmRSS /proc/\$pid/status)"
for _ in \$(seq 1 100); do [ -f "$work/ready" ] && break; sleep 0.1; done
[ -f "$work/ready" ] || { cat "$work/record.log"; echo "the recorder is not listening"; exit 1; }
e2e_activate_main
sleep 0.5
xdotool key --clearmodifiers space
status=0
wait \$recorder || status=\$?
cat "$work/record.log"
[ -n "$grab" ] && { "$grab" "$out/e2e-synth-presets.png" || true; }
e2e_quit
exit \$status
INSIDE
e2e_xvfb 1280 800 "$work/inside.sh"
echo "the first note on a preset loaded for the song sounded at once, and the program change's note was the new instrument"

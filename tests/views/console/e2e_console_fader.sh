#!/usr/bin/env bash
# End to end under Xvfb with a private JACK server: the real program opens a MIDI file of another
# program (given controller 7 events of value 3 every quarter second on its first track by
# python3-mido, so that the track's own volume plays while the fader is dragged), View > Console
# opens the console and Record Automation is pressed; the song plays, and xdotool drags the first
# track's volume fader up. A capture client on the program's port sees controller 7 on channel 1
# carrying exactly the values the fader showed (the console's lines in the trace), in order, and
# none of the track's own 3s while the fader is held; they come back after the release. At Stop
# the movement is recorded: the file saved as MIDI holds the fader's values on that track inside
# the held span and the file's own events outside it. Playing again sends the recorded values and
# the fader follows them; Undo and a save give the file as it was saved before the recording.
# Usage: e2e_console_fader.sh HEARTHDESK MIDICAPTURE SCREENGRAB OUTPUT_DIR
set -euo pipefail
program=$1
capture=$2
grab=$3
out=$4
source "$(dirname "$0")/../../support/e2e.sh"
support=$(cd "$(dirname "$0")/../../support" && pwd)
e2e_require Xvfb xdotool jackd jack_connect jack_lsp
e2e_song /usr/share/planetblupi/music/music000.mid
mkdir -p "$out" "$HEARTHDESK_HOME"

# The first track ("Melody 1", channel 1) gets controller 7 = 3 every 60 ticks from tick 240 to
# tick 14400 (120 ticks a quarter at 120 bpm: 240 ticks a second), after its setup at tick 0.
/usr/bin/python3 "$support/volume_checks.py" add "$file" 1 "Melody 1" 3 240 14400 60

# Bound keys (slot: F5 38, F6 41, F7 44, F8 47, F9 50, Ctrl+S 18) for Play, Stop, Rewind, Undo,
# View > Console and Save (indices into the bindable commands), so that they work wherever the
# keyboard is.
cat >"$HEARTHDESK_HOME/KeyBindings.txt" <<KEYS
38 command 16
41 command 170
44 command 18
47 command 41
50 command 106
18 command 3
KEYS
# The song goes to the program's own port.
printf '[Options]\nAutoConfigureMidi=0\n' >"$HEARTHDESK_HOME/RODOVI.INI"
e2e_start_jackd hd-e2e-console

# check.py: the checks on the trace, the captures and the saved files (see the steps below).
printf 'import sys; sys.path.insert(0, %s)\n' "'$support'" >"$work/check.py"
cat >>"$work/check.py" <<'PY'
import sys, mido
from volume_checks import runs, find_run, captured_volumes, volume_events

def trace_lines(path, prefix):
    return [l.split() for l in open(path) if l.startswith(prefix)]

def all_messages(path):
    song = mido.MidiFile(path)
    out = []
    for i, track in enumerate(song.tracks):
        t = 0
        for msg in track:
            t += msg.time
            out.append((i, t, str(msg.copy(time=0))))
    return out

step = sys.argv[1]
if step == 'held':
    # trace capture: while held, the capture has the fader's values and nothing else.
    trace, captured = sys.argv[2], sys.argv[3]
    moves = runs([int(m[4]) for m in trace_lines(trace, 'console move 0 541 ')])
    sent = runs(captured_volumes(captured))
    print('fader showed', moves)
    print('captured', sent[:8], '...', len(sent))
    if len(moves) < 3:
        sys.exit('the fader moved too little')
    if 3 in moves:
        sys.exit('the fader showed 3: the checks cannot tell it from the file')
    at = find_run(sent, moves)
    if at < 0:
        sys.exit('the captured values are not the fader values in order')
    if 3 not in sent[:at]:
        sys.exit("the track's own volume did not play before the drag")
    if 3 not in sent[at + len(moves):]:
        sys.exit("the track's own volume did not play again after the release")
    print('held: the capture shows the fader values and none of the file\'s own')
elif step == 'recorded':
    # trace saved original: the recorded values lie in the held span; the file's own outside it.
    trace, saved, original = sys.argv[2:5]
    touch = int(trace_lines(trace, 'console touch 0 541 ')[-1][-1])
    release = int(trace_lines(trace, 'console release 0 541 ')[-1][-1])
    moves = set(int(m[4]) for m in trace_lines(trace, 'console move 0 541 '))
    events = volume_events(saved, 'Melody 1')
    before = volume_events(original, 'Melody 1')
    recorded = [(t, v) for t, c, v in events if v != 3 and t > 0]
    print('held from', touch, 'to', release, '; recorded', recorded[:6], '...', len(recorded))
    if not recorded:
        sys.exit('nothing was recorded')
    for t, v in recorded:
        if not (touch <= t <= release) or v not in moves:
            sys.exit('recorded %d at %d: not a fader value inside the held span' % (v, t))
    own = [(t, c, v) for t, c, v in before if v == 3]
    kept = [(t, c, v) for t, c, v in events if v == 3]
    want = [e for e in own if not (touch <= e[0] <= release)]
    if kept != want:
        sys.exit('the file\'s own events: %d kept, %d expected outside the span' % (len(kept), len(want)))
    if len(want) == len(own):
        sys.exit('no event of the file fell inside the held span')
    print('recorded: the fader values inside the span, %d of the file\'s own kept outside' % len(kept))
elif step == 'replayed':
    # trace saved captured: the second run sends the recorded values, and the fader follows them.
    trace, saved, captured = sys.argv[2:5]
    recorded = runs([v for t, c, v in volume_events(saved, 'Melody 1') if v != 3 and t > 0])
    sent = runs(captured_volumes(captured))
    if find_run(sent, recorded) < 0:
        sys.exit('the recorded values %s did not play in order: %s' % (recorded, sent[:40]))
    lines = open(trace).read().split('\n')
    start = max(i for i, l in enumerate(lines) if l.startswith('command 32797 '))
    followed = runs([int(l.split()[4]) for l in lines[start:] if l.startswith('console follow 0 541 ')])
    if find_run(followed, recorded) < 0:
        sys.exit('the fader did not follow the recorded values: %s' % followed[:40])
    print('replayed: %d recorded values sent and shown' % len(recorded))
elif step == 'same':
    a, b = all_messages(sys.argv[2]), all_messages(sys.argv[3])
    if a != b:
        diff = [x for x in a if x not in b][:5] + [x for x in b if x not in a][:5]
        sys.exit('the file after Undo differs: %s' % diff)
    print('undone: the file is as before the recording')
PY

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_save e2e_quit)
work="$work"; file="$file"; grab="$grab"; out="$out"; capture="$capture"
wait_trace() {  # pattern [tenths]
  for _ in \$(seq 1 "\${2:-200}"); do grep -q "\$1" "\$work/trace" 2>/dev/null && return 0; sleep 0.1; done
  echo "the trace never showed: \$1"; tail -40 "\$work/trace" "\$work/program.log" 2>/dev/null; return 1
}
count() { grep -c "\$1" "\$work/trace" 2>/dev/null || true; }
wait_more() {  # pattern count: until the trace has more than count lines matching it
  for _ in \$(seq 1 100); do [ "\$(count "\$1")" -gt "\$2" ] && return 0; sleep 0.1; done
  echo "the trace never showed another \$1"; tail -30 "\$work/trace"; return 1
}
key() { xdotool key --clearmodifiers "\$@"; sleep 0.3; }
start_capture() {  # file
  "\$capture" hdconsolecap "\$1" 2>>"\$work/capture.log" &
  capture_pid=\$!
  for _ in \$(seq 1 100); do jack_lsp 2>/dev/null | grep -q '^hdconsolecap:capture\$' && break; sleep 0.1; done
  port=\$(jack_lsp 2>/dev/null | grep -E '^hearthdesk[^:]*:out_1\$' | head -1)
  [ -n "\$port" ] || { echo "the program has no output port"; jack_lsp; exit 1; }
  jack_connect "\$port" hdconsolecap:capture
}
stop_capture() { kill \$capture_pid 2>/dev/null || true; wait \$capture_pid 2>/dev/null || true; }
play_for() {  # seconds
  local before
  before=\$(count '^command 32797 ')
  key F5
  wait_more '^command 32797 ' "\$before"
  sleep "\$1"
}
stop() {
  local before
  before=\$(count '^transport stopped at ')
  key F6
  wait_more '^transport stopped at ' "\$before"
  sleep 0.5
}

"$program" "\$file" >"\$work/program.log" 2>&1 &
pid=\$!
e2e_settle
main=\$(xdotool search --onlyvisible --name '^Hearthdesk - ' 2>/dev/null | head -1 || true)
[ -z "\$main" ] || xdotool windowactivate --sync "\$main" 2>/dev/null || true
sleep 0.5
key F9
wait_trace '^console geometry track 0 volume ' 100
sleep 1
"\$grab" "\$out/e2e-console-opened.png" || true
read -r bx by <<<"\$(grep '^console geometry record-automation ' "\$work/trace" | tail -1 | awk '{print \$4 + int(\$6 / 2), \$5 + int(\$7 / 2)}')"
xdotool mousemove "\$bx" "\$by" click 1
wait_trace '^command 33012 ' 30
sleep 0.5
# The program's own save of the file (with the automation track Record Automation made): what
# Undo must give back.
e2e_save 1
cp "\$file" "\$work/original.mid"

# First run: play two seconds, hold the fader from its middle and drag it up in steps, release,
# play on two seconds, stop.
read -r fx fy fw fh <<<"\$(grep '^console geometry track 0 volume ' "\$work/trace" | tail -1 | awk '{print \$6, \$7, \$8, \$9}')"
x=\$((fx + fw / 2)); y=\$((fy + fh / 2))
start_capture "\$work/held.txt"
play_for 2
xdotool mousemove "\$x" "\$y" mousedown 1
for step in 1 2 3 4 5 6 7 8; do
  sleep 0.3
  xdotool mousemove "\$x" "\$((y - step * 8))"
done
sleep 0.3
xdotool mouseup 1
sleep 2
"\$grab" "\$out/e2e-console-after-drag.png" || true
stop
stop_capture
/usr/bin/python3 "\$work/check.py" held "\$work/trace" "\$work/held.txt"
e2e_save 2
cp "\$file" "\$work/recorded.mid"
/usr/bin/python3 "\$work/check.py" recorded "\$work/trace" "\$work/recorded.mid" "\$work/original.mid"

# Second run from the start: the recorded values play and the fader follows them.
key F7
sleep 0.5
start_capture "\$work/replayed.txt"
release=\$(grep '^console release 0 541 ' "\$work/trace" | tail -1 | awk '{print \$NF}')
play_for \$((release / 240 + 2))
stop
stop_capture
/usr/bin/python3 "\$work/check.py" replayed "\$work/trace" "\$work/recorded.mid" "\$work/replayed.txt"

# Undo takes the recording back.
key F8
sleep 0.5
e2e_save 3
/usr/bin/python3 "\$work/check.py" same "\$work/original.mid" "\$file"
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"
echo "the dragged fader was heard, recorded at Stop, played back and undone"

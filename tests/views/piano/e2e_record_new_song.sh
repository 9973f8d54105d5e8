#!/usr/bin/env bash
# End to end under Xvfb as a new user: a fresh settings folder, a private JACK server and a keyboard
# of ours (a python3-jack client) chosen as the program's MIDI input. File > New, then View > Piano
# Roll at once, before the song has any track: the window's title names track 1 (the main window's
# title carries it). R records while the keyboard plays three notes on three keys: the note pane
# (its place from the trace) shows three bars of the notes' colour while recording goes on, and
# again after Space stops it, with the title unchanged.
# Usage: e2e_record_new_song.sh HEARTHDESK SCREENGRAB OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
out=$3
source "$(dirname "$0")/../../support/e2e.sh"
e2e_require Xvfb xdotool jackd jack_lsp
/usr/bin/python3 -c 'import jack' 2>/dev/null || { echo "SKIP: python3-jack-client is not available"; exit 77; }
e2e_workdir
mkdir -p "$out" "$HEARTHDESK_HOME"
e2e_start_jackd hd-e2e-rollnew
keys="hdkeys$$"
# The keyboard is the one MIDI input; the song goes to the program's own port. F5: View > Piano
# Roll (the number after "command" is an index into the bindable commands).
printf '[Options]\nAutoConfigureMidi=0\n[MIDI Input Devices]\n0=%s:out\n' "$keys" >"$HEARTHDESK_HOME/RODOVI.INI"
printf '38 command 75\n' >"$HEARTHDESK_HOME/KeyBindings.txt"

# The keyboard: once $work/play exists, keys 60, 64 and 67 for 0.8 s each, a second apart (long
# enough to be drawn with a fill inside their outline); then it writes $work/played.
cat >"$work/keys.py" <<'PY'
import os, sys, time, jack
name, play, played = sys.argv[1:4]
client = jack.Client(name, no_start_server=True)
port = client.midi_outports.register('out')
plan = []
for i, key in enumerate((60, 64, 67)):
    plan += [(0.3 + i, (0x90, key, 100)), (1.1 + i, (0x80, key, 0))]
state = {'start': None, 'next': 0}
@client.set_process_callback
def process(frames):
    port.clear_buffer()
    start = state['start']
    if start is None:
        return
    cycle = client.last_frame_time
    while state['next'] < len(plan):
        at = start + int(plan[state['next']][0] * client.samplerate)
        if at >= cycle + frames:
            break
        port.write_midi_event(max(0, at - cycle), plan[state['next']][1])
        state['next'] += 1
client.activate()
while not os.path.exists(play):
    time.sleep(0.02)
state['start'] = client.frame_time
while state['next'] < len(plan):
    time.sleep(0.02)
open(played, 'w').close()
time.sleep(3600)
PY
/usr/bin/python3 "$work/keys.py" "$keys" "$work/play" "$work/played" >"$work/keys.log" 2>&1 &
keyboard=$!
trap 'kill $keyboard 2>/dev/null || true; e2e_cleanup' EXIT
for _ in $(seq 1 100); do jack_lsp 2>/dev/null | grep -qx "$keys:out" && break; sleep 0.1; done
jack_lsp 2>/dev/null | grep -qx "$keys:out" || { cat "$work/keys.log"; echo "the keyboard has no port"; exit 1; }

# The notes in the note pane: the rows of the screen inside the pane that hold a run of the notes'
# colour ("Events", magenta by default), grouped into bars. Prints how many bars and their rows.
cat >"$work/bars.py" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
parts = data.split(maxsplit=4)
w = int(parts[1])
px = parts[4]
x, y, pw, ph = (int(v) for v in sys.argv[2:6])
events = bytes((255, 0, 255))
rows = [r for r in range(y, y + ph)
        if px[3 * (w * r + x):3 * (w * r + x + pw)].count(events) >= 4]
bars = []
for r in rows:
    if bars and r - bars[-1][1] <= 1:
        bars[-1][1] = r
    else:
        bars.append([r, r])
print(len(bars), ' '.join('%d-%d' % (a, b) for a, b in bars))
PY

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_quit e2e_launch e2e_activate_main e2e_wait_trace)
work="$work"
key() { xdotool key --clearmodifiers "\$@"; sleep 0.3; }
shot() { "$grab" "$out/e2e-rollnew-\$1.png" || true; }
bars() {  # the note bars on the screen now, as bars.py prints them
  "$grab" "$work/screen.ppm"
  /usr/bin/python3 "$work/bars.py" "$work/screen.ppm" \$(grep '^view pane piano-notes ' "$work/trace" | tail -1 | cut -d' ' -f4-)
}
e2e_launch "$program"
for _ in \$(seq 1 100); do jack_lsp -c 2>/dev/null | grep -q '^   hearthdesk:in_1\$' && break; sleep 0.1; done
e2e_activate_main
main=\$(xdotool search --onlyvisible --name '^Hearthdesk' | head -1)
key ctrl+n
e2e_wait_trace '^command 57600 '
sleep 0.5
key F5
e2e_wait_trace '^command 32803 '
e2e_wait_trace '^view pane piano-notes '
sleep 1
shot opened
title=\$(xdotool getwindowname "\$main")
echo "opened: \$title"
grep -q 'Piano Roll - Track 1' <<<"\$title" || { echo "the piano roll's title names no track"; exit 1; }
read -r n rows <<<"\$(bars)"
[ "\$n" = 0 ] || { echo "bars of the notes' colour before recording: \$rows"; exit 1; }
key r
e2e_wait_trace '^command 32796 '
touch "$work/play"
for _ in \$(seq 1 100); do [ -f "$work/played" ] && break; sleep 0.1; done
[ -f "$work/played" ] || { echo "the keyboard did not play"; exit 1; }
sleep 0.7
shot recording
read -r n rows <<<"\$(bars)"
echo "while recording: \$n bars (\$rows)"
[ "\$n" = 3 ] || { echo "the piano roll does not show the three notes being recorded"; exit 1; }
key space
e2e_wait_trace '^recording '
sleep 0.7
shot stopped
read -r n rows <<<"\$(bars)"
echo "after Stop: \$n bars (\$rows)"
[ "\$n" = 3 ] || { echo "the piano roll does not show the three recorded notes after Stop"; exit 1; }
title=\$(xdotool getwindowname "\$main")
echo "stopped: \$title"
grep -q 'Piano Roll - Track 1' <<<"\$title" || { echo "the piano roll's title lost its track"; exit 1; }
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"
echo "a piano roll opened on a new song showed track 1's notes while recording and after Stop"

#!/usr/bin/env bash
# End to end under Xvfb with a private JACK server: the real program opens a MIDI file, picks its
# first track and shows View > Panelcraft's panel of it. In design mode a double click on the
# strip's Volume slider opens "Widget Properties", where the slider is sent to the first MIDI
# output and Controller 74 on channel 2 is typed into the primary action; OK. Back in use mode, dragging the slider sends B1 4A vv to a capture client
# on the program's port, vv the values the slider took (the window's lines in the trace), and no
# B0 07 of the old action. The song saved as a project holds the new action (paneldump). Undo in
# design mode restores the old action: dragging again sends B0 07 vv and no B1 4A.
# Usage: e2e_widget_properties.sh HEARTHDESK MIDICAPTURE SCREENGRAB PANELDUMP OUTPUT_DIR
set -euo pipefail
program=$1
capture=$2
grab=$3
paneldump=$4
out=$5
source "$(dirname "$0")/../support/e2e.sh"
source "$(dirname "$0")/../support/e2e_panel.sh"
e2e_require Xvfb xdotool jackd jack_connect jack_lsp
e2e_song /usr/share/planetblupi/music/music000.mid
mkdir -p "$out" "$HEARTHDESK_HOME"
panel_keys "18 command 3"  # Ctrl+S: Save
# The song goes to the program's own port.
printf '[Options]\nAutoConfigureMidi=0\n' >"$HEARTHDESK_HOME/RODOVI.INI"
e2e_start_jackd hd-e2e-props

support=$(cd "$(dirname "$0")/../support" && pwd)
printf 'import sys; sys.path.insert(0, %s)\n' "'$support'" >"$work/check.py"
cat >>"$work/check.py" <<'PY'
import sys, json
from volume_checks import runs

def slider_values(trace, after):
    # The values the window gave the Volume slider, after the first `after` such lines.
    # Sent to a port, the slider has no track number.
    lines = [l.split() for l in open(trace) if l.startswith('panel value ') and l.split()[3:4] == ['Track1Volume']]
    return runs([int(l[4]) for l in lines[after:]])

def captured(path, status, data1):
    out = []
    for line in open(path):
        p = line.split()
        if p and p[0] == 'lost':
            sys.exit('the capture client lost messages')
        if len(p) == 4 and int(p[1], 16) == status and int(p[2], 16) == data1:
            out.append(int(p[3], 16))
    return runs(out)

step = sys.argv[1]
if step == 'drag':
    # trace before capture want unwanted: the capture holds the slider's values under the wanted
    # status and controller, in order, and nothing under the other.
    trace, before, path = sys.argv[2], int(sys.argv[3]), sys.argv[4]
    want = [int(x, 16) for x in sys.argv[5].split(':')]
    other = [int(x, 16) for x in sys.argv[6].split(':')]
    moves = slider_values(trace, before)
    sent = captured(path, *want)
    print('the slider showed', moves)
    print('captured %s:' % sys.argv[5], sent)
    if len(moves) < 3:
        sys.exit('the slider moved too little')
    if sent != moves:
        raw = open(path).read().split('\n')
        sys.exit('the captured values are not the slider values in order; %d lines captured: %s'
                 % (len(raw) - 1, raw[:12]))
    if captured(path, *other):
        sys.exit('the old or the new action sent too: %s' % sys.argv[6])
elif step == 'project':
    # json: the saved panel's Volume slider has Controller 74 on channel 2.
    dump = json.load(open(sys.argv[2]))
    found = []
    def walk(w):
        if w.get('valueText') == 'Track1Volume':
            found.append(w)
        for c in w.get('children', []):
            walk(c)
    for p in dump['panels']:
        walk(p['root'])
    if len(found) != 1:
        sys.exit('%d widgets Track1Volume in the project' % len(found))
    a = found[0]['actions'][0]
    print('saved action:', a)
    if (a['kind'], a['channel'], a['first'], a['second']) != (176, '2', '74', 'Track1Volume'):
        sys.exit('the project does not hold Controller 74 on channel 2')
    if not found[0].get('portAddressed') or found[0].get('address') != '0':
        sys.exit('the project does not send the slider to port 0: %s' % found[0].get('address'))
PY

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_quit wait_trace count wait_more key activate_main start_capture stop_capture geometry \
  center design find_window click_in first_track_panel)
work="$work"; file="$file"; grab="$grab"; out="$out"; capture="$capture"
project="\$work/files/song.sqp"
drag() {  # capture file: the slider held at its middle and drawn up in steps
  local sx sy
  read -r sx sy <<<"\$(center '1 Track1Volume')"
  start_capture "\$1"
  sleep 0.5
  xdotool mousemove "\$sx" "\$sy" mousedown 1
  for step in 1 2 3 4 5 6; do
    sleep 0.3
    xdotool mousemove "\$sx" "\$((sy - step * 5))"
  done
  sleep 0.3
  xdotool mouseup 1
  sleep 0.3
  xdotool mousemove "\$((sx + 300))" "\$sy"
  sleep 1
  stop_capture
}
"$program" "\$file" >"\$work/program.log" 2>&1 &
pid=\$!
e2e_settle
activate_main
first_track_panel

# Design mode; a double click on the slider opens its properties.
design 1
read -r sx sy <<<"\$(center '1 Track1Volume')"
xdotool mousemove "\$sx" "\$sy" click --repeat 2 --delay 80 1
dialog=\$(find_window 'Widget Properties')
xdotool windowfocus "\$dialog" 2>/dev/null || true
sleep 0.5
# Sent to a track, a message takes the track's channel: the slider goes straight to the first
# MIDI output ("Direct to Port:" at y 158 of the dialog, its combo from x 154), where the
# action's own channel holds.
click_in "\$dialog" 14 169
click_in "\$dialog" 240 170
key ctrl+a
xdotool type --delay 50 0
# The primary action's Channel and Controller combos (the section's fields at x 424, rows at
# y 58 and 86 of the dialog): the old texts replaced by typing.
click_in "\$dialog" 520 70
key ctrl+a
xdotool type --delay 50 2
click_in "\$dialog" 520 98
key ctrl+a
xdotool type --delay 50 74
sleep 0.3
"\$grab" "\$out/e2e-props-dialog.png" || true
eval "\$(xdotool getwindowgeometry --shell "\$dialog")"
click_in "\$dialog" 440 \$((HEIGHT - 22))
for _ in \$(seq 1 50); do xdotool search --onlyvisible --name '^Widget Properties\$' >/dev/null 2>&1 || break; sleep 0.1; done
if xdotool search --onlyvisible --name '^Widget Properties\$' >/dev/null 2>&1; then
  "\$grab" "\$out/e2e-props-still-open.png" || true; echo "OK left Widget Properties open"; exit 1
fi
design 0

# The new action plays.
before=\$(count '^panel value [-0-9]* Track1Volume ')
drag "\$work/new.txt"
/usr/bin/python3 "\$work/check.py" drag "\$work/trace" "\$before" "\$work/new.txt" b1:4a b0:07
"\$grab" "\$out/e2e-props-dragged.png" || true

# Saved as a project.
activate_main
key F11
saveas=\$(find_window 'Save As')
xdotool windowfocus "\$saveas" 2>/dev/null || true
sleep 0.5
xdotool key ctrl+a
xdotool type "\$project"
xdotool key Return
wait_trace "^document save \$project ok" 150

# Undo in design mode; the old action plays again.
design 1
key ctrl+z
sleep 0.5
design 0
before=\$(count '^panel value [-0-9]* Track1Volume ')
drag "\$work/old.txt"
/usr/bin/python3 "\$work/check.py" drag "\$work/trace" "\$before" "\$work/old.txt" b0:07 b1:4a
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"

"$paneldump" "$work/files/song.sqp" >"$work/project.json"
/usr/bin/python3 "$work/check.py" project "$work/project.json"
echo "Controller 74 on channel 2 set in Widget Properties was heard, kept in the project, and undone"

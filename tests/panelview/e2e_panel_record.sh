#!/usr/bin/env bash
# End to end under Xvfb with a private JACK server: the real program opens a planetblupi MIDI file
# (given controller 7 events of value 3 every quarter second on its first track by python3-mido,
# so that the track's own volume plays while the slider is held); tracks 1 to 3 are picked in the
# track grid and View > Panelcraft shows a panel of three strips (the view's lines in the trace).
# With the song playing and the new panel's record mode on, xdotool drags the first strip's Volume
# slider: a capture client on the program's port sees controller 7 on channel 1 carrying exactly
# the values the slider took (the window's lines in the trace), in order, and none of the track's
# own 3s while it is held; they come back after the release. A click on the slider's label makes
# it the focus widget, and "]" steps it up by 10: one more recorded gesture, heard too. Stop makes
# both gestures one undo step "Recording", and the song saved as MIDI holds each value inside the
# span of its gesture and the file's own events outside them. The song saved as a
# project, closed and opened again shows the panel view again, and paneldump reads the same panel
# from the project before and after: the same JSON, and the same body bytes but for the frame's
# placement (a restored frame is fitted to its panel).
# Usage: e2e_panel_record.sh HEARTHDESK MIDICAPTURE SCREENGRAB PANELDUMP OUTPUT_DIR
set -euo pipefail
program=$1
capture=$2
grab=$3
paneldump=$4
out=$5
source "$(dirname "$0")/../support/e2e.sh"
source "$(dirname "$0")/../support/e2e_panel.sh"
support=$(cd "$(dirname "$0")/../support" && pwd)
e2e_require Xvfb xdotool jackd jack_connect jack_lsp
e2e_song /usr/share/planetblupi/music/music000.mid
mkdir -p "$out" "$HEARTHDESK_HOME"

# The first track ("Melody 1", channel 1) gets controller 7 = 3 every 60 ticks from tick 240 to
# tick 14400 (120 ticks a quarter at 120 bpm: 240 ticks a second), after its setup at tick 0.
/usr/bin/python3 "$support/volume_checks.py" add "$file" 1 "Melody 1" 3 240 14400 60
cp "$file" "$work/original.mid"

# Bound keys (slot: F5 38, F6 41, F9 50, F11 56, F12 59, Ctrl+S 18) for Play, Stop,
# View > Panelcraft, Save As, Close and Save (indices into the bindable commands), so that they
# work wherever the keyboard is.
cat >"$HEARTHDESK_HOME/KeyBindings.txt" <<KEYS
38 command 16
41 command 170
50 command 154
56 command 4
59 command 173
18 command 3
KEYS
# The song goes to the program's own port.
printf '[Options]\nAutoConfigureMidi=0\n' >"$HEARTHDESK_HOME/RODOVI.INI"
e2e_start_jackd hd-e2e-panel

# check.py: the checks on the trace, the capture and the saved files (see the steps below).
printf 'import sys; sys.path.insert(0, %s)\n' "'$support'" >"$work/check.py"
cat >>"$work/check.py" <<'PY'
import sys, json
from volume_checks import runs, find_run, captured_volumes, volume_events

def lines(path, prefix):
    return [l.split() for l in open(path) if l.startswith(prefix)]

def passes(path):
    # The slider's values in each recorded gesture, with the gesture's span in ticks.
    out, values, start = [], None, 0
    for line in open(path):
        p = line.split()
        if line.startswith('panel recording start '):
            values, start = [], int(p[-1])
        elif line.startswith('panel value 1 Track1Volume ') and values is not None:
            values.append(int(p[4]))
        elif line.startswith('panel recording stop ') and values is not None:
            out.append((start, int(p[-1]), runs(values)))
            values = None
    return out

step = sys.argv[1]
if step == 'opened':
    # trace N: the N-th view shows strips of tracks 1, 2 and 3, record mode on.
    trace, n = sys.argv[2], int(sys.argv[3])
    views = lines(trace, 'panel view strips ')
    if len(views) < n:
        sys.exit('no panel view %d in the trace' % n)
    strips = [l[2:] for l in lines(trace, 'panel strip ')][3 * (n - 1):3 * n]
    print('view %d:' % n, ' '.join(views[n - 1][3:]), strips)
    if views[n - 1][3] != '3' or [s[0] for s in strips] != ['1', '2', '3']:
        sys.exit('the panel view does not show the strips of tracks 1, 2 and 3')
    if strips[0][1:] != ['Melody', '1']:
        sys.exit('the first strip is not titled Melody 1')
    if views[n - 1][5] != '1':
        sys.exit("the new panel's record mode is off")
elif step == 'held':
    # trace capture: while held, the capture has the slider's values and nothing else; the step's
    # value comes after the file's own again, and they play on after it.
    trace, captured = sys.argv[2], sys.argv[3]
    gestures = passes(trace)
    sent = runs(captured_volumes(captured))
    print('gestures', [g[2] for g in gestures])
    print('captured', sent[:8], '...', len(sent))
    if len(gestures) != 2 or len(gestures[0][2]) < 3 or len(gestures[1][2]) != 1:
        sys.exit('want a drag of at least 3 values and one step')
    drag, step = gestures[0][2], gestures[1][2][0]
    if 3 in drag or step == 3:
        sys.exit('the slider showed 3: the checks cannot tell it from the file')
    at = find_run(sent, drag)
    if at < 0:
        sys.exit('the captured values are not the slider values in order')
    if 3 not in sent[:at]:
        sys.exit("the track's own volume did not play before the drag")
    rest = sent[at + len(drag):]
    if step not in rest:
        sys.exit('the step to %d was not heard after the drag' % step)
    i = rest.index(step)
    if 3 not in rest[:i] or 3 not in rest[i + 1:]:
        sys.exit("the track's own volume did not play between the gestures and after them")
    print("held: the capture shows the slider values and none of the file's own, then the step")
elif step == 'undo':
    # trace: Stop made one undo step named Recording.
    committed = lines(sys.argv[2], 'panel recording committed ')
    if len(committed) != 1:
        sys.exit('%d commits of recorded passes, not 1' % len(committed))
    before, after, text = int(committed[0][4]), int(committed[0][5]), ' '.join(committed[0][6:])
    print('undo steps %d -> %d, "%s"' % (before, after, text))
    if after != before + 1 or not text.startswith('&Undo Recording'):
        sys.exit('Stop did not give one undo step "Recording"')
elif step == 'recorded':
    # trace saved original: each recorded value lies in its gesture's span; the file's own events
    # outside the spans are kept.
    trace, saved, original = sys.argv[2:5]
    gestures = passes(trace)
    events = volume_events(saved, 'Melody 1')
    recorded = [(t, v) for t, c, v in events if v != 3 and t > 0]
    print('gestures', [(g[0], g[1]) for g in gestures], '; recorded', recorded[:6], '...', len(recorded))
    if not recorded:
        sys.exit('nothing was recorded')
    for t, v in recorded:
        if not any(a <= t <= b and v in values for a, b, values in gestures):
            sys.exit('recorded %d at %d: not a slider value inside its gesture' % (v, t))
    if set(v for t, v in recorded) != set(v for g in gestures for v in g[2]):
        sys.exit('the saved file lacks some of the slider values')
    inside = lambda t: any(a <= t <= b for a, b, values in gestures)
    own = [(t, c, v) for t, c, v in volume_events(original, 'Melody 1') if v == 3]
    kept = [(t, c, v) for t, c, v in events if v == 3]
    want = [e for e in own if not inside(e[0])]
    if kept != want:
        sys.exit("the file's own events: %d kept, %d expected outside the spans" % (len(kept), len(want)))
    if len(want) == len(own):
        sys.exit('no event of the file fell inside the held span')
    print("recorded: the slider values inside their gestures, %d of the file's own kept outside" % len(kept))
elif step == 'same-body':
    # first second: panel files written by paneldump from the two saves hold the same body bytes
    # but for the frame's placement, which a restored frame takes from the area and the panel
    # (fitted to the panel, its minimised place inside the area); both frames are maximised.
    a, b = open(sys.argv[2], 'rb').read(), open(sys.argv[3], 'rb').read()
    body = 16 + 16 + 4 + 4 + 16 + 4  # signature, current track chunk, body chunk header
    record = body + 4 + max(0, int.from_bytes(a[body:body + 4], 'little', signed=True))
    if len(a) != len(b) or a[:record] != b[:record] or a[record + 44:] != b[record + 44:]:
        diff = [i for i in range(min(len(a), len(b))) if a[i] != b[i]][:8]
        sys.exit('the panel bodies differ (%d and %d bytes; first differences at %s; placement at %d)'
                 % (len(a), len(b), diff, record))
    for data in (a, b):
        if int.from_bytes(data[record:record + 4], 'little') != 44 or int.from_bytes(data[record + 8:record + 12], 'little') != 3:
            sys.exit('a saved frame placement is not a maximised one')
    print('same body: %d bytes equal beyond the frame placement' % len(a))
elif step == 'project':
    # json: the project's layout holds one panel on tracks 1 to 3 (0-based numbers).
    dump = json.load(open(sys.argv[2]))
    panels = dump['panels']
    if len(panels) != 1 or panels[0]['tracks'] != [0, 1, 2]:
        sys.exit('the project does not hold the panel of tracks 1 to 3: %s' % [p['tracks'] for p in panels])
    print('project: one panel of tracks', panels[0]['tracks'])
PY

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_find_clip e2e_save e2e_quit)
$(declare -f wait_trace count wait_more key activate_main start_capture stop_capture geometry save_as)
work="$work"; file="$file"; grab="$grab"; out="$out"; capture="$capture"; e2e_finder="$e2e_finder"
project="$work/files/song.sqp"

"$program" "\$file" >"\$work/program.log" 2>&1 &
pid=\$!
e2e_settle
e2e_find_clip "\$grab" "\$out/e2e-panel-noclip.png" >/dev/null
activate_main
# Tracks 1, 2 and 3 picked by their numbers in the track grid (rows of 26 pixels from y = 157
# in the song window that fills the main window); Shift adds a row.
xdotool mousemove 14 157 click 1
sleep 0.3
for y in 183 209; do xdotool keydown shift mousemove 14 \$y click 1 keyup shift; sleep 0.3; done
key F9
wait_trace '^panel geometry 1 Track1Volume ' 150
/usr/bin/python3 "\$work/check.py" opened "\$work/trace" 1
"\$grab" "\$out/e2e-panel-opened.png" || true

# Play two seconds, hold the slider at its middle and drag it up in steps, release, step it with
# a key, play on, stop.
read -r sx sy sw sh <<<"\$(geometry '1 Track1Volume')"
x=\$((sx + sw / 2)); y=\$((sy + sh / 2))
start_capture "\$work/held.txt"
before=\$(count '^command 32797 ')
key F5
wait_more '^command 32797 ' "\$before"
sleep 2
xdotool mousemove "\$x" "\$y" mousedown 1
for step in 1 2 3 4 5 6 7 8; do
  sleep 0.3
  xdotool mousemove "\$x" "\$((y - step * 6))"
done
sleep 0.3
xdotool mouseup 1
# The pointer leaves the slider: one resting on it keeps it from following the track.
sleep 0.3
xdotool mousemove "\$((x + 300))" "\$y"
sleep 1
# A click on the slider's label (its frame, not its rail) makes it the focus widget without
# moving it; "]" steps it up by 10.
xdotool mousemove "\$x" "\$((sy + sh - 3))" click 1
sleep 0.2
xdotool mousemove "\$((x + 300))" "\$y"
sleep 0.5
xdotool type ']'
sleep 1.5
"\$grab" "\$out/e2e-panel-after-drag.png" || true
before=\$(count '^transport stopped at ')
key F6
wait_more '^transport stopped at ' "\$before"
wait_trace '^panel recording committed ' 100
stop_capture
/usr/bin/python3 "\$work/check.py" held "\$work/trace" "\$work/held.txt"
/usr/bin/python3 "\$work/check.py" undo "\$work/trace"
e2e_save 1
cp "\$file" "\$work/recorded.mid"
/usr/bin/python3 "\$work/check.py" recorded "\$work/trace" "\$work/recorded.mid" "\$work/original.mid"

# File > Save As... the project; File > Close; the project opened again by a second start.
save_as F11 "\$project"
activate_main
before=\$(count '^document close ')
key F12
wait_more '^document close ' "\$before"
sleep 0.5
timeout 60 "$program" "\$project" >"\$work/second.log" 2>&1 || { echo "the second start failed"; cat "\$work/second.log"; exit 1; }
wait_more '^panel view strips ' 1 300
/usr/bin/python3 "\$work/check.py" opened "\$work/trace" 2
"\$grab" "\$out/e2e-panel-reopened.png" || true
activate_main
# The reopened project saved again: its panel body as the view read it.
cp "\$project" "\$work/first.sqp"
before=\$(count "^document save \$project ok")
key ctrl+s
wait_more "^document save \$project ok" "\$before" 150
cp "\$project" "\$work/second.sqp"
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"

"$paneldump" "$work/first.sqp" >"$work/first.json"
/usr/bin/python3 "$work/check.py" project "$work/first.json"
"$paneldump" --save "$work/first.TunemillPanelcraft" "$work/first.sqp"
"$paneldump" --save "$work/second.TunemillPanelcraft" "$work/second.sqp"
"$paneldump" "$work/second.sqp" >"$work/second.json"
cmp "$work/first.json" "$work/second.json" || { diff "$work/first.json" "$work/second.json" | head || true; exit 1; }
/usr/bin/python3 "$work/check.py" same-body "$work/first.TunemillPanelcraft" "$work/second.TunemillPanelcraft"
echo "the dragged slider was heard, recorded at Stop as one step, saved, and the panel came back with the project"

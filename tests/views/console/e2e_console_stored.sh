#!/usr/bin/env bash
# End to end under Xvfb with a private JACK server, on planetblupi's music000.mid and real mouse
# events: stopped at time 0, the first track's volume fader dragged down becomes the track's own
# volume, so the song is marked modified (the track view's title gets its "*"), Ctrl+S saves it
# (the saved file's controller 7 at tick 0 is the fader's value) and, the program started again
# on the saved file, the console shows that value and Play sends it (controller 7 on channel 1, on
# a capture client). Stopped elsewhere, a move is only sent (the capture has it at once, the title
# stays without "*"): Play from there sends the track's volume again, and Rewind chases the fader
# back to it. Both tracks' faders joined to one group by their menus, the first dragged: the
# second, which the program moves, shows on the screen exactly what the first shows (no rows of
# the thumbs it left behind).
# Usage: e2e_console_stored.sh HEARTHDESK MIDICAPTURE SCREENGRAB OUTPUT_DIR
set -euo pipefail
program=$1
capture=$2
grab=$3
out=$4
source "$(dirname "$0")/../../support/e2e.sh"
support=$(cd "$(dirname "$0")/../../support" && pwd)
e2e_require Xvfb xdotool jackd jack_connect jack_lsp
e2e_song /usr/share/planetblupi/music/music000.mid
/usr/bin/python3 -c 'import numpy' 2>/dev/null || { echo "SKIP: python3-numpy is not available"; exit 77; }
mkdir -p "$out" "$HEARTHDESK_HOME"

# Bound keys (slot: F5 38, F6 41, F7 44, F9 50, Ctrl+S 18) for Play, Stop, Rewind, View > Console
# and Save, so that they work wherever the keyboard is.
cat >"$HEARTHDESK_HOME/KeyBindings.txt" <<KEYS
38 command 16
41 command 170
44 command 18
50 command 106
18 command 3
KEYS
# The song goes to the program's own port.
printf '[Options]\nAutoConfigureMidi=0\n' >"$HEARTHDESK_HOME/RODOVI.INI"
e2e_start_jackd hd-e2e-stored

# check.py STEP ...: the checks on the trace, the captures, the saved file and the screen.
printf 'import sys; sys.path.insert(0, %s)\n' "'$support'" >"$work/check.py"
cat >>"$work/check.py" <<'PY'
import sys
from volume_checks import captured_volumes, volume_events

def moves(trace, track=0):
    # (value, now) of the fader's moves by the user, in order.
    out = []
    for line in open(trace):
        p = line.split()
        if line.startswith('console move %d 541 ' % track):
            out.append((int(p[4]), int(p[6])))
    return out

step = sys.argv[1]
if step == 'stored':
    # trace saved: the last move at time 0 is the saved file's controller 7 at tick 0.
    trace, saved = sys.argv[2:4]
    m = moves(trace)
    if not m or any(now != 0 for _, now in m):
        sys.exit('no moves at time 0: %s' % m)
    value = m[-1][0]
    at0 = [v for t, c, v in volume_events(saved, 'Melody 1') if t == 0]
    print('moved to', value, 'at time 0; the saved file has', at0, 'at tick 0')
    if at0 != [value]:
        sys.exit('the saved volume is not the fader\'s')
    print(value)
elif step == 'sent':
    # captured value: the capture's first controller 7 on channel 1 is the value.
    captured, value = sys.argv[2], int(sys.argv[3])
    sent = captured_volumes(captured)
    print('captured', sent[:10])
    if not sent or sent[0] != value:
        sys.exit('Play sent %s, not %d first' % (sent[:3], value))
elif step == 'live':
    # trace captured stored: moves away from time 0 went out as they were made.
    trace, captured, stored = sys.argv[2], sys.argv[3], int(sys.argv[4])
    m = [(v, now) for v, now in moves(trace) if now != 0]
    sent = captured_volumes(captured)
    print('moved at', sorted(set(n for _, n in m)), 'to', [v for v, _ in m][-5:], '; captured', sent[-5:])
    if not m:
        sys.exit('no moves away from time 0')
    if sent[-len(m):] != [v for v, _ in m] and m[-1][0] not in sent:
        sys.exit('the moves were not sent')
    if m[-1][0] == stored:
        sys.exit('the move ended at the stored value: the chase could not be told from it')
    print(m[-1][0])
elif step == 'same':
    # a.png b.png x1 y1 x2 y2 w h: the rectangle at (x1, y1) of a equals the one at (x2, y2) of b.
    import numpy as np
    def load(path):
        data = open(path, 'rb').read()
        parts = data.split(maxsplit=4)
        w, h = int(parts[1]), int(parts[2])
        return np.frombuffer(parts[4][:w * h * 3], dtype=np.uint8).reshape(h, w, 3)
    a, b = load(sys.argv[2]), load(sys.argv[3])
    x1, y1, x2, y2, w, h = map(int, sys.argv[4:10])
    ra, rb = a[y1:y1 + h, x1:x1 + w].astype(int), b[y2:y2 + h, x2:x2 + w].astype(int)
    diff = np.abs(ra - rb).max(axis=2) > 40
    rows = sorted(set(np.nonzero(diff)[0].tolist()))
    print('differing pixels:', int(diff.sum()), 'rows', rows[:20])
    if diff.any():
        sys.exit('the follower shows what the leader does not')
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
main_window() { xdotool search --onlyvisible --name '^Hearthdesk - ' 2>/dev/null | head -1 || true; }
start_capture() {  # file
  "\$capture" hdstoredcap "\$1" 2>>"\$work/capture.log" &
  capture_pid=\$!
  for _ in \$(seq 1 100); do jack_lsp 2>/dev/null | grep -q '^hdstoredcap:capture\$' && break; sleep 0.1; done
  port=\$(jack_lsp 2>/dev/null | grep -E '^hearthdesk[^:]*:out_1\$' | head -1)
  [ -n "\$port" ] || { echo "the program has no output port"; jack_lsp; exit 1; }
  jack_connect "\$port" hdstoredcap:capture
}
stop_capture() { sleep 0.5; kill \$capture_pid 2>/dev/null || true; wait \$capture_pid 2>/dev/null || true; }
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
open_console() {
  local before
  before=\$(count '^console geometry track 0 volume ')
  local main
  main=\$(main_window)
  [ -z "\$main" ] || xdotool windowactivate --sync "\$main" 2>/dev/null || xdotool windowfocus "\$main" 2>/dev/null || true
  sleep 0.5
  key F9
  wait_more '^console geometry track 0 volume ' "\$before"
  sleep 1
  read -r fx fy fw fh <<<"\$(grep '^console geometry track 0 volume ' "\$work/trace" | tail -1 | awk '{print \$6, \$7, \$8, \$9}')"
  read -r gx gy gw gh <<<"\$(grep '^console geometry track 1 volume ' "\$work/trace" | tail -1 | awk '{print \$6, \$7, \$8, \$9}')"
}
drag() {  # x y dy steps: press at (x, y), move by dy in steps, release
  xdotool mousemove "\$1" "\$2" mousedown 1
  for step in \$(seq 1 "\$4"); do
    sleep 0.15
    xdotool mousemove "\$1" "\$((\$2 + \$3 * step / \$4))"
  done
  sleep 0.3
  xdotool mouseup 1
  sleep 0.5
}
# The title of the song's track view, chosen from the Window menu (its first window).
track_title() {
  key alt+w
  key 1
  sleep 0.5
  xdotool getwindowname "\$(main_window)"
}

# The trace kept beside the pictures, to read after a failure.
trap 'cat "\$work"/trace-first "\$work/trace" >"\$out/e2e-stored-trace.txt" 2>/dev/null; cat "\$work"/program*.log >"\$out/e2e-stored-program.log" 2>/dev/null || true' EXIT
"$program" "\$file" >"\$work/program.log" 2>&1 &
pid=\$!
e2e_settle
open_console
"\$grab" "\$out/e2e-stored-opened.png" || true

# Stopped at time 0: the first fader dragged from its middle down.
title=\$(track_title)
echo "before the move: \$title"
case "\$title" in *"*"*) echo "the song is marked modified before any move"; exit 1;; esac
key alt+w
key 2
sleep 0.5
drag \$((fx + fw / 2)) \$((fy + fh / 2)) 40 5
title=\$(track_title)
echo "after the move at time 0: \$title"
case "\$title" in *"song.mid*"*) ;; *) echo "the move at time 0 did not mark the song modified"; exit 1;; esac
e2e_save 1
cp "\$file" "\$work/saved.mid"
stored=\$(/usr/bin/python3 "\$work/check.py" stored "\$work/trace" "\$work/saved.mid" | tail -1)
echo "stored volume \$stored"
title=\$(track_title)
case "\$title" in *"*"*) echo "the saved song is still marked modified: \$title"; exit 1;; esac
key alt+w
key 2
sleep 0.5

# Away from time 0: play a moment and stop there, then drag the fader up; the move is only sent.
play_for 1.5
stop
start_capture "\$work/live.txt"
drag \$((fx + fw / 2)) \$((fy + fh / 3)) -20 4
stop_capture
live=\$(/usr/bin/python3 "\$work/check.py" live "\$work/trace" "\$work/live.txt" "\$stored" | tail -1)
title=\$(track_title)
echo "after the move away from time 0: \$title"
case "\$title" in *"*"*) echo "a move away from time 0 marked the song modified"; exit 1;; esac
key alt+w
key 2
sleep 0.5
# Play from there sends the track's own volume again (the move was only sent); Rewind then chases
# the fader back to it.
start_capture "\$work/chased.txt"
play_for 1
stop
stop_capture
/usr/bin/python3 "\$work/check.py" sent "\$work/chased.txt" "\$stored"
follows=\$(count '^console follow 0 541 ')
key F7
wait_more '^console follow 0 541 ' "\$follows"
followed=\$(grep '^console follow 0 541 ' "\$work/trace" | tail -1 | awk '{print \$5}')
[ "\$followed" = "\$stored" ] || { echo "Rewind showed \$followed on the fader, not the track's \$stored"; exit 1; }
sleep 0.5

# Both faders to the middle of their travel (a press there), then into the first group through
# their menus (the Group submenu's first colour).
for at in "\$((fx + fw / 2)) \$((fy + fh / 2))" "\$((gx + gw / 2)) \$((gy + gh / 2))"; do
  xdotool mousemove \$at click 1
  sleep 0.5
done
for at in "\$((fx + fw / 2)) \$((fy + fh / 2))" "\$((gx + gw / 2)) \$((gy + gh / 2))"; do
  xdotool mousemove \$at click 3
  sleep 1
  key g
  key Return
  sleep 0.5
done
"\$grab" "\$out/e2e-stored-grouped.png" || true
# The first fader dragged up and down in small steps: the second follows, moved by the program.
xdotool mousemove \$((fx + fw / 2)) \$((fy + fh / 2)) mousedown 1
for dy in -3 -6 -9 -12 -15 -18 -15 -12 -9 -6 -3 -1; do
  sleep 0.15
  xdotool mousemove \$((fx + fw / 2)) \$((fy + fh / 2 + dy))
done
sleep 0.3
xdotool mouseup 1
sleep 1
"\$grab" "\$work/followed.ppm"
"\$grab" "\$out/e2e-stored-followed.png" || true
grep '^console state strip kind=0 id=[01] ' "\$work/trace" | tail -2 || true
# The thumb's column inside the dotted focus frame the leader draws (columns 2 and 26, rows 2 and
# the third last): columns 3 to 25, rows 3 to the fourth last.
/usr/bin/python3 "\$work/check.py" same "\$work/followed.ppm" "\$work/followed.ppm" \$((fx + 3)) \$((fy + 3)) \$((gx + 3)) \$((gy + 3)) 23 \$((fh - 7))
e2e_quit

# The saved file opened again: the fader shows the stored volume and Play sends it. The first run's
# trace goes aside, so that the second's readiness is its own.
mv "\$work/trace" "\$work/trace-first"
"$program" "\$work/saved.mid" >"\$work/program2.log" 2>&1 &
pid=\$!
e2e_settle
follows=\$(count '^console follow 0 541 ')
open_console
shown=\$(grep '^console follow 0 541 ' "\$work/trace" | tail -1 | awk '{print \$5}')
[ "\$(count '^console follow 0 541 ')" -gt "\$follows" ] && [ "\$shown" = "\$stored" ] ||
  { echo "the console opened on the saved file shows \$shown, not \$stored"; exit 1; }
start_capture "\$work/reopened.txt"
play_for 1
stop
stop_capture
/usr/bin/python3 "\$work/check.py" sent "\$work/reopened.txt" "\$stored"
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"
echo "a fader moved at time 0 was kept, saved and played; elsewhere sent and chased back; the follower left no thumbs"

#!/usr/bin/env bash
# End to end under Xvfb: a song of 16 tracks nobody here wrote played in the real program's window
# (fresh settings, a private JACK server), the screen grabbed twice 0.8 s apart while it plays. The
# Now read-outs in the bars show another time, the play line in the clips pane moved right, and
# nothing else in the window changed (the status bar left aside): only the read-outs and the play
# line's strips were painted.
# Usage: e2e_play_display.sh HEARTHDESK SCREENGRAB OUTPUT_DIR
set -euo pipefail
source "$(dirname "$0")/../support/e2e.sh"
program=$1
grab=$2
out=$3
e2e_require Xvfb xdotool jackd convert
e2e_song /usr/share/games/openttd/baseset/openmsx/busy_schedule.mid
mkdir -p "$out"
e2e_start_jackd hd-e2e-display

cat >"$work/compare.py" <<'PY'
# Two screen grabs (binary PPM) of the playing window: what changed between them.
import sys

def read(path):
    data = open(path, 'rb').read()
    parts = data.split(maxsplit=4)
    assert parts[0] == b"P6"
    return int(parts[1]), int(parts[2]), parts[4]

w, h, a = read(sys.argv[1])
_, _, b = read(sys.argv[2])
clip = bytes((255, 255, 128))  # clips playing on MIDI ports
line = bytes(255 - v for v in clip)  # the play line inverts what it crosses
px = lambda data, x, y: data[3 * (w * y + x): 3 * (w * y + x) + 3]
# The clips pane: the rows and columns its clips' colour spans in the first grab.
rows = [y for y in range(h) if a[3 * w * y: 3 * w * (y + 1)].count(clip) >= 100]
if not rows:
    sys.exit("no clips drawn")
top, bottom = rows[0], rows[-1]
xs = [x for x in range(w) if px(a, x, rows[len(rows) // 2]) in (clip, line)]
left, right = min(xs), max(xs)
# The status bar at the foot follows the free disk space, which other programs change.
changed = [(x, y) for y in range(h - 40) for x in range(w) if px(a, x, y) != px(b, x, y)]
above = [(x, y) for x, y in changed if y < top]
inside = [(x, y) for x, y in changed if y >= top and left <= x <= right]
elsewhere = sorted(set(changed) - set(above) - set(inside))
columns = sorted({x for x, _ in inside})
print("changed above the pane:", len(above), "columns in the pane:", columns, "elsewhere:", len(elsewhere))
for x in columns:
    ys = [y for cx, y in inside if cx == x]
    print("  column %d: %d pixels, rows %d to %d" % (x, len(ys), min(ys), max(ys)))
if not above:
    sys.exit("the Now read-outs did not change")
if elsewhere:
    sys.exit("the window changed outside the bars and the play line: %s" % elsewhere[:10])
if len(columns) != 2 or columns[1] - columns[0] < 2:
    sys.exit("the play line did not move as one column")
old, new = columns
y = next(y for y in rows if px(a, old, y) == line)
if px(b, old, y) != clip or px(a, new, y) != clip or px(b, new, y) != line:
    sys.exit("the play line did not move from column %d to column %d" % (old, new))
print("the play line moved from column %d to column %d" % (old, new))
PY

cat >"$work/screen.sh" <<INSIDE
set -euo pipefail
work=$work
pid=
$(declare -f e2e_settle e2e_launch e2e_activate_main)
e2e_launch "$program" "$file"
e2e_activate_main
xdotool key space
for _ in \$(seq 1 50); do grep -q '^command 32797 ' "\$work/trace" && break; sleep 0.1; done
grep -q '^command 32797 ' "\$work/trace" || { "$grab" "$out/e2e-play-display-noplay.png" || true; echo "Space did not play"; exit 1; }
sleep 2
"$grab" "$out/e2e-play-display-1.png"
sleep 0.8
"$grab" "$out/e2e-play-display-2.png"
for n in 1 2; do convert "$out/e2e-play-display-\$n.png" ppm:- >"\$work/shot\$n.ppm"; done
# A failed look keeps its grabs where a later try of the test does not write.
/usr/bin/python3 "\$work/compare.py" "\$work/shot1.ppm" "\$work/shot2.ppm" ||
  { for n in 1 2; do cp "$out/e2e-play-display-\$n.png" "$out/e2e-play-display-failed-\$n.png"; done; exit 1; }
xdotool key space
kill "\$pid" 2>/dev/null || true
INSIDE
e2e_xvfb 1920 1080 "$work/screen.sh"
echo "the Now read-outs advanced and the play line moved, nothing else changed"

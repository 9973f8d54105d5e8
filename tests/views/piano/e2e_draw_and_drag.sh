#!/usr/bin/env bash
# End to end under Xvfb: the real program opens a MIDI file of another program, a double-click on
# the first clip opens the piano roll of its track (the default viewer), the draw tool draws a note
# in empty space at key 70 on the second measure, the track's first note (key 81 at 1920 ticks) is
# dragged by its front third two grid steps (two measures) later, and Ctrl+S saves. Read back by python3-mido:
# exactly one new note (key 70, tick 480, one quarter, velocity 100), the first note at 2880, every
# other note as before.
# Where things are on the screen is read from the picture: the measure lines give the time, the
# row lines the rows, the first note's row its key.
# Usage: e2e_draw_and_drag.sh HEARTHDESK SCREENGRAB MIDO_REFERENCE_PY SOURCE_MID OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
reference=$3
source_mid=$4
out=$5
source "$(dirname "$0")/../../support/e2e.sh"
e2e_require Xvfb xdotool jackd
e2e_song "$source_mid"
mkdir -p "$out"
/usr/bin/python3 "$reference" expect "$file" >"$work/before.txt"
# The song this script knows: 120 ticks a quarter, in 4/4, its first track opening with key 81
# at 1920 ticks, three and a half quarters long, nothing before it.
grep -qx 'timebase 120' "$work/before.txt" && grep -qx 'timesig 0 4/4' "$work/before.txt" &&
  awk '/^track /{n++; next} n==1{print; exit}' "$work/before.txt" | grep -q '^  1920 note c0 k81 ' ||
  { echo "$source_mid is not the song this script knows"; head -8 "$work/before.txt"; exit 1; }
e2e_start_jackd hd-e2e-piano

# The note pane's geometry: x of tick 0 (the pane's left edge) and pixels a measure from the
# vertical measure lines (the "Major Rules" colour over most of the pane's height), the row height from the horizontal row
# lines ("Rules"), and the top of key 81's row from the first note drawn at 1920 ticks.
# Prints "x0 measure rowHeight top81".
cat >"$work/geometry.py" <<'GEOMETRY'
import sys
from collections import Counter
data = open(sys.argv[1], 'rb').read()
parts = data.split(maxsplit=4)
assert parts[0] == b'P6'
w, h = int(parts[1]), int(parts[2])
px = parts[4]
def at(x, y):
    i = 3 * (w * y + x)
    return px[i:i + 3]
major, rules = bytes((0, 0, 255)), bytes((0, 128, 128))
# Horizontal row lines: rows with a long run of the rules colour.
lines = [y for y in range(h) if sum(1 for x in range(0, w, 2) if at(x, y) == rules) > w // 6]
if len(lines) < 10:
    sys.exit(1)
top, bottom = lines[0], lines[-1]
R = Counter(b - a for a, b in zip(lines, lines[1:]) if b - a > 2).most_common(1)[0][0]
# Vertical measure lines: columns of the major colour over most of the pane.
cols = [x for x in range(w) if sum(1 for y in range(top, bottom) if at(x, y) == major) > (bottom - top) * 2 // 3]
cols = [x for i, x in enumerate(cols) if i == 0 or x - cols[i - 1] > 2]
if len(cols) < 3:
    sys.exit(1)
measure = cols[1] - cols[0]
# The pane's left edge (where the row lines begin) is tick 0; its measure line may hide under it.
left = min(x for x in range(w) if at(x, lines[len(lines) // 2]) == rules)
x0 = cols[0] - measure * round((cols[0] - left) / measure)
# The first note: the first pixel down the column five pixels into it that is neither the
# background, nor a rule, nor a row line: the note's outline, then its row's top.
x = x0 + round(1920 * measure / 480) + 5
background = at(x0 + 3, top + 3)
for y in range(top, bottom):
    c = at(x, y)
    if c not in (background, rules, major):
        row = top + (y - top) // R * R
        print(x0, measure, R, row)
        sys.exit(0)
sys.exit(1)
GEOMETRY

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_find_clip e2e_save e2e_quit e2e_launch)
work="$work"
e2e_finder="$e2e_finder"
e2e_launch "$program" "$file"
at=\$(e2e_find_clip "$grab" "$out/e2e-piano-noclip.png")
xdotool mousemove \$at click --repeat 2 --delay 80 1
geometry=
for _ in \$(seq 1 30); do
  sleep 0.5
  "$grab" "$work/roll.ppm"
  geometry=\$(/usr/bin/python3 "$work/geometry.py" "$work/roll.ppm") && break
done
"$grab" "$out/e2e-piano-opened.png" || true
[ -n "\$geometry" ] || { echo "no piano roll on the screen"; exit 1; }
echo "\$geometry" >"$work/geometry.txt"
read -r x0 measure R top81 <<<"\$geometry"
x_of() { echo \$(( x0 + \$1 * measure / 480 )); }
y_of() { echo \$(( top81 + (81 - \$1) * R + R / 2 )); }
# The draw tool (the default one) in empty space: a little after the second measure, on key 70.
xdotool mousemove \$(( \$(x_of 480) + 2 )) \$(y_of 70) click 1
sleep 0.5
# The first note by its front third, two grid steps (the grid is a whole note) later, in steps.
x=\$(( \$(x_of 1920) + 2 ))
y=\$(y_of 81)
xdotool mousemove \$x \$y mousedown 1
for i in \$(seq 1 10); do
  xdotool mousemove \$(( x + i * measure / 5 )) \$y
  sleep 0.05
done
sleep 0.2
"$grab" "$out/e2e-piano-dragging.png" || true
xdotool mouseup 1
sleep 0.5
"$grab" "$out/e2e-piano-done.png" || true
e2e_save
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"
e2e_saved song.mid
echo "geometry (x0 measure row top81): $(cat "$work/geometry.txt")"

/usr/bin/python3 "$reference" expect "$file" >"$work/after.txt"
/usr/bin/python3 - "$work/before.txt" "$work/after.txt" <<'CHECK'
import sys
def notes(path):
    out, track = [], -1
    for line in open(path):
        if line.startswith('track '):
            track += 1
        elif line.startswith('  ') and ' note ' in line:
            out.append((track,) + tuple(line.split()))
    return out
before, after = notes(sys.argv[1]), notes(sys.argv[2])
first = (0, '1920', 'note', 'c0', 'k81', 'v116', 'd354')
drawn = (0, '480', 'note', 'c0', 'k70', 'v100', 'd120')
assert first in before, "the first note is not where this script expects it"
expected = sorted([n for n in before if n != first] + [drawn, (0, '2880') + first[2:]])
got = sorted(after)
if got != expected:
    print("missing:", sorted(set(expected) - set(got))[:6])
    print("unexpected:", sorted(set(got) - set(expected))[:6])
    sys.exit(1)
print("one note drawn at 480 on key 70, the first note moved to 2880, %d others unchanged" % (len(before) - 1))
CHECK

#!/usr/bin/env bash
# End to end under Xvfb: the real program opens a MIDI file of another program, View > Tempo
# opens the tempo view, snapping goes off (N), the free-hand tool (D) draws a stroke that moves one
# pixel at a time over 200 columns of the graph, and Ctrl+S saves. Read by python3-mido, the file holds one tempo per
# column whose height changed inside the stroked range, all within 8..250 BPM, and every tempo
# outside it as before. Ctrl+Z and Ctrl+S then save the file as it was before the stroke.
# Usage: e2e_freehand_tempo.sh HEARTHDESK SCREENGRAB TEMPO_REFERENCE_PY SOURCE_MID OUTPUT_DIR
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
/usr/bin/python3 "$reference" tempos "$file" >"$work/before.txt"
e2e_start_jackd hd-e2e-tempo

# The graph's area: the rows crossed by its horizontal grid lines (the default "Rules" colour) and
# the columns those lines span; printed as "left top right bottom".
cat >"$work/find_graph.py" <<'FIND'
import sys
data = open(sys.argv[1], 'rb').read()
parts = data.split(maxsplit=4)
w, h = int(parts[1]), int(parts[2])
pixels = parts[4]
rules = bytes((0, 128, 128))
rows = []
for y in range(h):
    row = pixels[3 * w * y: 3 * w * (y + 1)]
    xs = [x for x in range(w) if row[3 * x: 3 * x + 3] == rules]
    if len(xs) >= 300:
        rows.append((y, xs[0], xs[-1]))
if len(rows) < 5:
    sys.exit(1)
print(min(r[1] for r in rows), rows[0][0], max(r[2] for r in rows), rows[-1][0])
FIND

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_save e2e_quit e2e_launch e2e_activate_main e2e_menu_at)
work="$work"
e2e_launch "$program" "$file"
sleep 1
# View > Tempo: the View menu opened with a click on its title (the main window fills the screen's
# top left, its menu bar first), then its mnemonic.
e2e_menu_at 112 t
sleep 2
"$grab" "$out/e2e-tempo-opened.png" || true
box=
for _ in \$(seq 1 30); do
  "$grab" "$work/graph.ppm"
  box=\$(/usr/bin/python3 "$work/find_graph.py" "$work/graph.ppm") && break
  sleep 0.3
done
[ -n "\$box" ] || { echo "no tempo graph on the screen"; "$grab" "$out/e2e-tempo-nograph.png" || true; exit 1; }
echo "\$box" >"$work/box.txt"
read -r left top right bottom <<<"\$box"
# A click gives the graph the keys; snapping off (N), the free-hand tool (D).
xdotool mousemove \$(( left + 10 )) \$(( top + 10 )) click 1
sleep 0.3
xdotool key n
sleep 0.2
xdotool key d
sleep 0.3
x0=\$(( left + 40 ))
y0=\$(( top + (bottom - top) / 3 ))
xdotool mousemove \$x0 \$y0
sleep 0.2
xdotool mousedown 1
for i in \$(seq 0 199); do
  # A stair of 3-pixel steps every 4 columns: the height changes on 50 of the 200 columns.
  xdotool mousemove \$(( x0 + i )) \$(( y0 + (i / 4 % 10) * 3 ))
done
"$grab" "$out/e2e-tempo-stroke.png" || true
xdotool mouseup 1
sleep 0.8
"$grab" "$out/e2e-tempo-drawn.png" || true
e2e_save
cp "$file" "$work/drawn.mid"
xdotool key ctrl+z
sleep 0.5
e2e_save 2
"$grab" "$out/e2e-tempo-undone.png" || true
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"
e2e_saved song.mid 2

/usr/bin/python3 "$reference" tempos "$work/drawn.mid" >"$work/drawn.txt"
/usr/bin/python3 "$reference" tempos "$file" >"$work/undone.txt"
/usr/bin/python3 - "$work/before.txt" "$work/drawn.txt" <<'CHECK'
import sys
def read(p):
    return [(int(a[0]), int(a[1])) for a in (l.split() for l in open(p))]
before, drawn = read(sys.argv[1]), read(sys.argv[2])
new = sorted(set(drawn) - set(before))
assert new, "the stroke wrote no tempo"
first, last = new[0][0], new[-1][0]
inside = [t for t in drawn if first <= t[0] <= last]
# 200 columns in 50 runs of four at one height: one change per run.
assert len(inside) == 50, "%d tempos inside the stroke, not 50" % len(inside)
assert all(800 <= v <= 25000 for _, v in inside), "a tempo beyond 8..250 BPM"
heights = [v for _, v in inside]
assert all(a != b for a, b in zip(heights, heights[1:])), "two neighbours of one height"
# The stroke's last three columns lie after its last change, within one run's ticks.
thru = last + (last - first) // 49
outside_before = [t for t in before if not first <= t[0] <= thru]
outside_drawn = [t for t in drawn if not first <= t[0] <= thru]
assert outside_before == outside_drawn, "tempos outside the stroke changed"
print("%d tempos drawn between ticks %d and %d, %d outside unchanged" % (len(inside), first, last, len(outside_drawn)))
CHECK
# Tick, tempo and position as the song holds them (the original file's microseconds were truncated,
# ours are rounded to nearest).
if ! diff -u <(cut -d' ' -f1-3 "$work/before.txt") <(cut -d' ' -f1-3 "$work/undone.txt"); then
  echo "after Undo the tempos differ from before the stroke"; exit 1
fi
echo "after Undo the saved file has the tempos it had before the stroke"

#!/usr/bin/env bash
# End to end under Xvfb: the real program opens a MIDI file python3-mido wrote (quarter notes on a
# treble staff, beat 3 of measure 2 empty), View > Staff opens its staff view from the menu, and
# the default draw tool with the quarter note clicks on the staff at G4 on beat 3 of measure 2;
# Ctrl+S saves. Read back by python3-mido: exactly one new note (key 67 at 2880 ticks, a quarter
# long, velocity 100), every other note as before.
# Where to click is read from the picture: the staff's five lines give the rows (G4 is the second
# line from the bottom), the heads on beats 1 and 4 of measure 2 the time.
# Usage: e2e_draw_note.sh HEARTHDESK SCREENGRAB STAFF_SONG_PY OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
song=$3
out=$4
source "$(dirname "$0")/../../support/e2e.sh"
e2e_require Xvfb xdotool jackd
/usr/bin/python3 -c 'import mido' 2>/dev/null || { echo "SKIP: python3-mido is not available"; exit 77; }
e2e_workdir
mkdir -p "$out" "$work/files" "$HEARTHDESK_HOME"
file="$work/files/melody.mid"
/usr/bin/python3 "$song" melody "$file"
/usr/bin/python3 "$song" notes "$file" >"$work/before.txt"
e2e_start_jackd hd-e2e-staffdraw

# The staff on the screen: its five lines (rows dark over a third of the width, five equally
# spaced), then on the first space (F4) the heads (dark runs about a head wide) and on the top
# space (E5) the head of beat 4 of measure 2, the rightmost there. Beat 1 of measure 2 is the F4
# head nearest left of it. Prints "x y" of G4 on beat 3 of measure 2, and the geometry.
cat >"$work/place.py" <<'PLACE'
import sys
data = open(sys.argv[1], 'rb').read()
parts = data.split(maxsplit=4)
assert parts[0] == b'P6'
w, h = int(parts[1]), int(parts[2])
px = parts[4]
def dark(x, y):
    i = 3 * (w * y + x)
    return max(px[i:i + 3]) < 110
rows = [y for y in range(h) if sum(1 for x in range(0, w, 2) if dark(x, y)) > w // 6]
# Adjacent rows of one thick line count once.
lines = [y for i, y in enumerate(rows) if i == 0 or y - rows[i - 1] > 1]
staff = None
for i in range(len(lines) - 4):
    five = lines[i:i + 5]
    gaps = [b - a for a, b in zip(five, five[1:])]
    if min(gaps) > 4 and max(gaps) - min(gaps) <= 1:
        staff = five
        break
if not staff:
    sys.exit(1)
S = (staff[4] - staff[0]) / 4
def runs(y):
    out, x = [], 0
    while x < w:
        if dark(x, y):
            start = x
            while x < w and dark(x, y):
                x += 1
            if 0.6 * S <= x - start <= 2.2 * S:
                out.append((start + x) / 2)
        x += 1
    return out
e5 = runs(round(staff[0] + S / 2))
f4 = runs(round(staff[4] - S / 2))
if not e5:
    sys.exit(1)
beat4 = e5[-1]
left = [x for x in f4 if x < beat4]
if not left:
    sys.exit(1)
beat1 = left[-1]
x = round(beat1 + 2 * (beat4 - beat1) / 3)
print(x, staff[3], "lines", *staff, "beat1", beat1, "beat4", beat4)
PLACE

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_save e2e_quit)
work="$work"
"$program" "$file" >"$work/program.log" 2>&1 &
pid=\$!
e2e_settle
sleep 1
main=\$(xdotool search --onlyvisible --name 'Hearthdesk' 2>/dev/null | head -1 || true)
[ -z "\$main" ] || xdotool windowactivate --sync "\$main" 2>/dev/null || true
# View > Staff: the View menu by a click on its title, then its mnemonic.
xdotool mousemove 112 9 click 1
sleep 0.8
xdotool key s
for _ in \$(seq 1 50); do grep -q '^command 32875 ' "$work/trace" && break; sleep 0.1; done
place=
for _ in \$(seq 1 30); do
  sleep 0.5
  "$grab" "$work/staff.ppm"
  place=\$(/usr/bin/python3 "$work/place.py" "$work/staff.ppm") && break
done
"$grab" "$out/e2e-staff-draw-opened.png" || true
[ -n "\$place" ] || { echo "no staff on the screen"; exit 1; }
echo "\$place" >"$work/place.txt"
read -r x y _ <<<"\$place"
xdotool mousemove "\$x" "\$y" click 1
sleep 0.8
"$grab" "$out/e2e-staff-draw-drawn.png" || true
e2e_save
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"
e2e_saved melody.mid
echo "clicked at (x y, then the geometry): $(cat "$work/place.txt")"

/usr/bin/python3 "$song" notes "$file" >"$work/after.txt"
/usr/bin/python3 - "$work/before.txt" "$work/after.txt" <<'CHECK'
import sys
before = [tuple(map(int, l.split())) for l in open(sys.argv[1])]
after = [tuple(map(int, l.split())) for l in open(sys.argv[2])]
drawn = (2880, 67, 480, 100)
expected = sorted(before + [drawn])
if after != expected:
    print("missing:", sorted(set(expected) - set(after)))
    print("unexpected:", sorted(set(after) - set(expected)))
    sys.exit(1)
print("one note drawn: key 67 at 2880, a quarter, velocity 100; %d others unchanged" % len(before))
CHECK

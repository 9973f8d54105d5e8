#!/usr/bin/env bash
# End to end under Xvfb with a private JACK server: the real program opens a MIDI file, picks its
# first track and shows View > Panelcraft's panel of it. In design mode the strip's Volume slider
# gets the KSP Program action "(do (TrackVolume Track1Volume 0) (= Track1Volume 100))", which hands
# the slider's value to the first track and then gives the slider's variable 100. Back in use
# mode the slider is clicked low on its rail, then dragged by its thumb to the rail's lower part,
# then stepped with a key: after each the slider shows 100 on the screen (its thumb found on a
# screen grab, before and after the whole panel is painted again), the first track's volume is
# the value the user gave, and the song saved as a project keeps 100 as the slider's value.
# Usage: e2e_panel_ksp_value.sh HEARTHDESK SCREENGRAB SONGDUMP PANELDUMP OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
songdump=$3
paneldump=$4
out=$5
source "$(dirname "$0")/../support/e2e.sh"
source "$(dirname "$0")/../support/e2e_panel.sh"
e2e_require Xvfb xdotool jackd
e2e_song /usr/share/planetblupi/music/music000.mid
mkdir -p "$out" "$HEARTHDESK_HOME"
panel_keys
e2e_start_jackd hd-e2e-panelkspvalue

# thumb.py SCREEN.ppm X Y W H: the value the slider whose frame lies at X Y W H on the screen shows,
# and its thumb's centre below the frame's top, read from where its thumb hides its black rail (the
# black rail is the path of the thumb's centre line: its bottom row is 0, the row above its top 127).
cat >"$work/thumb.py" <<'PY'
import sys
import numpy as np

def read_ppm(path):
    data = open(path, 'rb').read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b'#':
            at = data.index(b'\n', at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    assert fields[0] == b'P6' and fields[3] == b'255', fields
    w, h = int(fields[1]), int(fields[2])
    return np.frombuffer(data, np.uint8, w * h * 3, at + 1).reshape(h, w, 3)

screen = read_ppm(sys.argv[1])
x, y, w, h = (int(v) for v in sys.argv[2:6])
# The value printed above the body and the label below it are left out: their strokes are black too.
margin = 16
body = screen[y + margin:y + h - margin, x:x + w].max(axis=2) < 8
# The rail's columns are black along most of the body; its rows are those where all of them are.
columns = [c for c in range(w) if body[:, c].sum() > body.shape[0] // 3]
if not columns:
    sys.exit('no rail in the slider at %s' % sys.argv[2:6])
rail = [r for r in range(body.shape[0]) if body[r, columns].all()]
top, bottom = rail[0], rail[-1] + 1
# The thumb is the stretch of the rail it hides (the values here keep it off the rail's ends).
gaps = [(a + 1, b) for a, b in zip(rail, rail[1:]) if b - a > 1]
if not gaps:
    sys.exit('no thumb inside the rail')
a, b = max(gaps, key=lambda g: g[1] - g[0])
centre = (a + b - 1) / 2
print(round((bottom - centre) * 127 / max(bottom - top, 1)), round(centre) + margin)
PY

# The panel's slider value in a saved project, from paneldump.
cat >"$work/stored.py" <<'PY'
import json, sys
def widgets(node):
    yield node
    for child in node.get('children', []):
        yield from widgets(child)
panels = json.load(sys.stdin)['panels']
print(*[w['value'] for p in panels for w in widgets(p['root']) if w['type'] == 3 and w.get('valueText') == 'Track1Volume'])
PY

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_quit wait_trace count wait_more key activate_main geometry save_as center design \
  find_window click_in first_track_panel give_ksp_program)
work="$work"; file="$file"; grab="$grab"; out="$out"
measure() {  # PICTURE: the screen grabbed into PICTURE and into thumb.py: "value centre"
  "\$grab" "\$1" || true
  "\$grab" "\$work/screen.ppm"
  /usr/bin/python3 "\$work/thumb.py" "\$work/screen.ppm" \$(geometry '1 Track1Volume') || echo "none 0"
}
settled() {  # PICTURE: the value shown once it is 100, or what is shown after 5 s
  local v=none
  for _ in \$(seq 1 10); do
    read -r v _ < <(measure "\$1")
    [ "\$v" = 100 ] && break
    sleep 0.5
  done
  echo "\$v"
}
shows() {  # NAME: the slider's value on the screen, and after the whole panel is painted again
  local a b
  a=\$(settled "\$out/e2e-panelkspvalue-\$1.png")
  # Design mode on and off paints the panel again from its model.
  design 1
  design 0
  b=\$(settled "\$out/e2e-panelkspvalue-\$1-repainted.png")
  echo "\$1 \$a \$b" >>"\$work/shown"
}

"$program" "\$file" >"\$work/program.log" 2>&1 &
pid=\$!
e2e_settle
activate_main
first_track_panel

give_ksp_program '(do (TrackVolume Track1Volume 0) (= Track1Volume 100))' "\$out/e2e-panelkspvalue-dialog.png"
read -r sx sy sw sh <<<"\$(geometry '1 Track1Volume')"
x=\$((sx + sw / 2))

# A click low on the rail; the pointer then leaves the slider.
xdotool mousemove "\$x" "\$((sy + sh * 3 / 4))" click 1
sleep 0.3
xdotool mousemove "\$((sx + 300))" "\$sy"
shows clicked
activate_main
save_as F11 "\$work/files/clicked.sqp"

# The thumb grabbed where it shows and dragged down in steps, held, released.
read -r _ ty < <(/usr/bin/python3 "\$work/thumb.py" "\$work/screen.ppm" \$(geometry '1 Track1Volume'))
ty=\$((sy + ty))
xdotool mousemove "\$x" "\$ty" mousedown 1
for step in 1 2 3 4 5 6; do
  sleep 0.3
  xdotool mousemove "\$x" "\$((ty + step * 8))"
done
echo "held \$(settled "\$out/e2e-panelkspvalue-held.png")" >>"\$work/shown"
xdotool mouseup 1
sleep 0.3
xdotool mousemove "\$((sx + 300))" "\$sy"
shows dragged
activate_main
save_as F11 "\$work/files/dragged.sqp"

# A click on the slider's label makes it the focus widget; "[" steps it down by 10.
xdotool mousemove "\$x" "\$((sy + sh - 3))" click 1
sleep 0.2
xdotool mousemove "\$((sx + 300))" "\$sy"
sleep 0.5
xdotool type '['
sleep 0.5
shows stepped
activate_main
save_as F11 "\$work/files/stepped.sqp"
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"

cat "$work/shown"
volume_of_first() { "$songdump" "$1" | /usr/bin/python3 -c 'import json, sys; print(json.load(sys.stdin)["tracks"][0]["volume"])'; }
if grep '^warning ' "$work/trace"; then echo "the program warned"; exit 1; fi
# The program hands the value the user gave to the first track before it sets the variable: each
# gesture here gives a value well below 100.
for what in clicked dragged stepped; do
  given=$(volume_of_first "$work/files/$what.sqp")
  echo "$what: the first track's volume is $given"
  [ "$given" -lt 95 ] || { echo "$what: the program did not hand the slider's value to the first track"; exit 1; }
done
status=0
while read -r what shown repainted; do
  for v in $shown ${repainted:-}; do
    [ "$v" != none ] && [ "$v" -ge 98 ] && [ "$v" -le 102 ] || { echo "$what: the slider shows $v, not 100"; status=1; }
  done
done <"$work/shown"
for what in clicked dragged stepped; do
  stored=$("$paneldump" "$work/files/$what.sqp" | /usr/bin/python3 "$work/stored.py")
  [ "$stored" = 100 ] || { echo "$what: the project stores $stored as the slider's value, not 100"; status=1; }
done
[ "$status" = 0 ] || exit 1
echo "after a click, a drag and a key the slider showed and kept the value its KSP program gave its variable"

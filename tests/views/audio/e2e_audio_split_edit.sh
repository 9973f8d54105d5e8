#!/usr/bin/env bash
# End to end under Xvfb: songcmd makes a project holding a sox-made sweep; the real program opens
# it, View > Audio shows it, the scissors cut it, the select tool picks the right-hand piece and a
# right-click on it opens the clip menu once: 3dB Quieter is chosen and no menu is left on the
# screen (it opened a second time), and a right-click that Escape answers leaves none either. The
# open view's waveform of the piece then shrinks by the 3 dB (its columns' heights measured on the
# screen) while the left-hand piece's stays, and a line drawn along the row's centre with the
# draw-line tool flattens the piece under it: the picture follows each edit of the piece at once.
# Usage: e2e_audio_split_edit.sh HEARTHDESK SCREENGRAB SONGCMD OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
songcmd=$3
out=$4
source "$(dirname "$0")/../../support/e2e.sh"
e2e_require Xvfb xdotool jackd sox
/usr/bin/python3 -c 'import numpy, mido' 2>/dev/null || { echo "SKIP: python3-numpy or mido is not available"; exit 77; }
e2e_workdir
mkdir -p "$work/files" "$out"
wave="$work/files/sweep.wav"
sox -D -n -r 44100 -c 1 -b 16 "$wave" synth 3 sine 200-2000 vol 0.5
e2e_empty_midi "$work/files/empty.mid"
file="$work/files/song.sqp"
"$songcmd" "$work/files/empty.mid" --audio-folder "$work/audio" --import-wave "0:0:$wave" --save "$file"
e2e_start_jackd hd-e2e-splitedit

# wave.py face GRAB: where the view draws the clip (the band of its face colour 0 0 88 below the
# name line) as "left right top bottom".
# wave.py heights GRAB TOP BOTTOM X0 X1: the mean height of the waveform over columns X0..X1 (in
# each column, the rows between the box's top and bottom edges unlike the face just above the
# bottom edge; the sweep, at half the full scale, leaves the face above and below it).
cat >"$work/wave.py" <<'WAVE'
import sys
import numpy as np

def load(path):
    data = open(path, 'rb').read()
    parts = data.split(maxsplit=4)
    w, h = int(parts[1]), int(parts[2])
    return np.frombuffer(parts[4][:w * h * 3], dtype=np.uint8).reshape(h, w, 3)

image = load(sys.argv[2])
if sys.argv[1] == 'face':
    face = np.all(image == (0, 0, 88), axis=2)
    rows = [y for y in range(image.shape[0]) if face[y].sum() >= 30]
    if len(rows) < 4:
        sys.exit(1)
    cols = np.nonzero(face[rows].any(axis=0))[0]
    print(cols.min(), cols.max(), rows[0], rows[-1])
else:
    top, bottom, x0, x1 = map(int, sys.argv[3:7])
    heights = []
    for x in range(x0, x1 + 1):
        column = image[top + 1:bottom - 1, x].reshape(-1, 3)
        ground = image[bottom - 2, x]
        heights.append(int(np.any(column != ground, axis=1).sum()))
    print('%.2f' % (sum(heights) / len(heights)))
WAVE

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_quit e2e_launch e2e_activate_main e2e_menu_at)
work="$work"
# A menu's popup is a window of the program's class without a name xdotool can search for.
popups() {
  comm -23 <(xdotool search --onlyvisible --class '^hearthdesk\$' 2>/dev/null | sort) \\
           <(xdotool search --onlyvisible --name . 2>/dev/null | sort)
}
popup() {  # waited for at most \$1 seconds; the first one, or nothing
  for _ in \$(seq 1 \$((\$1 * 10))); do
    [ -z "\$(popups)" ] || { popups | head -1; return 0; }
    sleep 0.1
  done
}
no_popup_after() {  # \$1 seconds later no menu is on the screen
  sleep "\$1"
  [ -z "\$(popups)" ] && return 0
  "$grab" "$out/e2e-splitedit-menu-again.png" || true
  echo "\$2"; exit 1
}
height() {  # grab name, x0, x1
  "$grab" "$work/\$1.ppm"
  /usr/bin/python3 "$work/wave.py" heights "$work/\$1.ppm" \$top \$bottom \$2 \$3
}
e2e_launch "$program" "$file"
sleep 1
e2e_menu_at 112 a
sleep 1
# Zoomed in twice both ways (I), so that the clip fills more of the pane.
xdotool key i
sleep 0.5
xdotool key i
sleep 0.5
at=""
for _ in \$(seq 1 50); do
  "$grab" "$work/view.ppm"
  at=\$(/usr/bin/python3 "$work/wave.py" face "$work/view.ppm") && break
  sleep 0.2
done
[ -n "\$at" ] || { "$grab" "$out/e2e-splitedit-noclip.png" || true; echo "no clip in the audio view"; exit 1; }
read -r left right top bottom <<<"\$at"
y=\$(((top + bottom) / 2))
cut=\$((left + (right - left) * 2 / 5))
# The columns measured, clear of the pieces' names: the right-hand piece's last half, the left-hand
# piece's last two fifths.
r0=\$((cut + (right - cut) / 2)); r1=\$((right - 10))
l0=\$((left + (cut - left) * 3 / 5)); l1=\$((cut - 5))
xdotool mousemove \$cut \$y
sleep 0.3
xdotool key c
sleep 0.3
xdotool click 1
sleep 1
# The select tool picks the right-hand piece.
xdotool key s
sleep 0.3
xdotool mousemove \$r0 \$y click 1
sleep 1
"$grab" "$out/e2e-splitedit-cut.png" || true
before_right=\$(height cut \$r0 \$r1)
before_left=\$(height cut-left \$l0 \$l1)
echo "heights after the cut: left \$before_left, right \$before_right"

# One right-click, one menu: Escape leaves no menu.
xdotool click 3
[ -n "\$(popup 20)" ] || { "$grab" "$out/e2e-splitedit-nomenu.png" || true; echo "no clip menu"; exit 1; }
xdotool key Escape
no_popup_after 1.5 "a menu is still shown after one Escape: the right-click opened two"
# The clip menu's 3dB Quieter on the selected piece.
xdotool click 3
[ -n "\$(popup 20)" ] || { echo "no clip menu the second time"; exit 1; }
xdotool key q
no_popup_after 2 "the clip menu opened again after its choice"
sleep 1
"$grab" "$out/e2e-splitedit-quieter.png" || true
quieter_right=\$(height quieter \$r0 \$r1)
quieter_left=\$(height quieter-left \$l0 \$l1)
echo "heights after 3dB Quieter: left \$quieter_left, right \$quieter_right"
/usr/bin/python3 -c "
import sys
b, q, bl, ql = map(float, sys.argv[1:5])
if not (0.6 * b <= q <= 0.8 * b):
    sys.exit('the piece\'s waveform went from %.1f to %.1f rows high, not by 3 dB' % (b, q))
if abs(ql - bl) > 1:
    sys.exit('the left-hand piece\'s waveform changed from %.1f to %.1f' % (bl, ql))
" \$before_right \$quieter_right \$before_left \$quieter_left

# The draw-line tool along the centre over the piece's measured columns: silence there.
xdotool key l
sleep 0.3
xdotool mousemove \$((r0 - 5)) \$y mousedown 1
sleep 0.2
xdotool mousemove \$(((r0 + r1) / 2)) \$y
sleep 0.2
xdotool mousemove \$((r1 + 5)) \$y
sleep 0.2
xdotool mouseup 1
sleep 1.5
"$grab" "$out/e2e-splitedit-line.png" || true
line_right=\$(height line \$r0 \$r1)
echo "height under the line: \$line_right"
/usr/bin/python3 -c "
import sys
if float(sys.argv[1]) > 2:
    sys.exit('the piece is not flat under the line on the screen: %s rows' % sys.argv[1])
" \$line_right
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"
echo "the open view's waveform followed the quieter and the flattened piece; one right-click, one menu"

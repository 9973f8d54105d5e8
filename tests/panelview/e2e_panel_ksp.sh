#!/usr/bin/env bash
# End to end under Xvfb with a private JACK server: the real program opens a MIDI file, picks its
# first track and shows View > Panelcraft's panel of it. In design mode a double click on the
# strip's Volume slider opens "Widget Properties", where the primary action's Kind becomes "KSP
# Program" and its program "(TrackPan (/ Track1Volume 3))" is typed; OK. Back in use mode a click
# on the slider gives it a value, and the program sets the selected track's pan to a third of it
# (one undo step "Track Pan"): the song saved as a project holds that pan, where the file had 127.
# Usage: e2e_panel_ksp.sh HEARTHDESK SCREENGRAB SONGDUMP OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
songdump=$3
out=$4
source "$(dirname "$0")/../support/e2e.sh"
source "$(dirname "$0")/../support/e2e_panel.sh"
e2e_require Xvfb xdotool jackd
e2e_song /usr/share/planetblupi/music/music000.mid
mkdir -p "$out" "$HEARTHDESK_HOME"
panel_keys
pan_of_first() { "$songdump" "$1" | /usr/bin/python3 -c 'import json, sys; print(json.load(sys.stdin)["tracks"][0]["pan"])'; }
[ "$(pan_of_first "$file")" = 127 ] || { echo "the file's first track is not panned to 127"; exit 1; }
e2e_start_jackd hd-e2e-panelksp

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_quit wait_trace count wait_more key activate_main geometry save_as center design \
  find_window click_in first_track_panel give_ksp_program)
work="$work"; file="$file"; grab="$grab"; out="$out"
project="\$work/files/song.sqp"

"$program" "\$file" >"\$work/program.log" 2>&1 &
pid=\$!
e2e_settle
activate_main
first_track_panel

give_ksp_program '(TrackPan (/ Track1Volume 3))' "\$out/e2e-panelksp-dialog.png"

# One click low on the slider's rail: one value, one run of the program.
before=\$(count '^panel value [-0-9]* Track1Volume ')
read -r sx sy sw sh <<<"\$(geometry '1 Track1Volume')"
xdotool mousemove "\$((sx + sw / 2))" "\$((sy + sh * 3 / 4))" click 1
sleep 0.3
xdotool mousemove "\$((sx + 300))" "\$sy"
wait_more '^panel value [-0-9]* Track1Volume ' "\$before"
sleep 1
"\$grab" "\$out/e2e-panelksp-clicked.png" || true

activate_main
save_as F11 "\$project"
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"

value=$(grep '^panel value [-0-9]* Track1Volume ' "$work/trace" | tail -1 | awk '{print $5}')
[ -n "$value" ] || { echo "the slider took no value"; exit 1; }
pan=$(pan_of_first "$work/files/song.sqp")
echo "the slider stands at $value; the first track's pan is $pan"
if grep '^warning ' "$work/trace"; then echo "the program warned"; exit 1; fi
[ "$pan" = "$((value / 3))" ] || { echo "the program did not set the pan to a third of the slider's value"; exit 1; }
echo "the slider's KSP program set the track's pan through its value variable, and the project kept it"

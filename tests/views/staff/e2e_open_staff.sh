#!/usr/bin/env bash
# End to end under Xvfb: the real program opens a planetblupi MIDI file; a click on the second
# track's name makes it current, and the View menu opened with xdotool (a click on View, then S)
# opens its staff view; Page Down turns to the next measure. The trace tells that the command ran;
# the screenshots show the notation.
# Usage: e2e_open_staff.sh HEARTHDESK SCREENGRAB SOURCE_MID OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
source_mid=$3
out=$4
source "$(dirname "$0")/../../support/e2e.sh"
e2e_require Xvfb xdotool jackd
e2e_song "$source_mid"
mkdir -p "$out" "$HEARTHDESK_HOME"
e2e_start_jackd hd-e2e-staff

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_quit)
work="$work"
"$program" "$file" >"$work/program.log" 2>&1 &
pid=\$!
e2e_settle
sleep 1
"$grab" "$out/e2e-staff-before.png" || true
# View > Staff: the View menu opened with a click on its title (the main window fills the screen's
# top left, its menu bar first), then its mnemonic.
main=\$(xdotool search --onlyvisible --name 'Hearthdesk' 2>/dev/null | head -1 || true)
[ -z "\$main" ] || xdotool windowactivate --sync "\$main" 2>/dev/null || true
# Track 2 ("Acc 1", notes from the first measure on) becomes the current track: its name cell.
xdotool mousemove 60 183 click 1
sleep 0.5
xdotool mousemove 112 9 click 1
sleep 0.8
"$grab" "$out/e2e-staff-view-menu.png" || true
xdotool key s
# The staff view opens as a window inside the main window, which xdotool does not see.
for _ in \$(seq 1 50); do grep -q '^command 32875 ' "$work/trace" && break; sleep 0.1; done
sleep 2
"$grab" "$out/e2e-staff-opened.png" || true
xdotool key Next
sleep 1
"$grab" "$out/e2e-staff-next-measure.png" || true
xdotool getactivewindow getwindowname >"$work/title.txt" 2>/dev/null || true
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"

grep -q '^command 32875 ' "$work/trace" || { echo "View > Staff did not run"; cat "$work/trace"; exit 1; }
if grep -q 'refused' "$work/trace"; then grep refused "$work/trace"; exit 1; fi
echo "View > Staff ran; main window: $(cat "$work/title.txt" 2>/dev/null)"

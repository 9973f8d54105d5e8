#!/usr/bin/env bash
# End to end under Xvfb: in the real program's KSP editor, "(do (long i 0) (while 1 (++ i)))" is
# typed and run; Escape held down (xdotool keydown) shows an empty OK/Cancel box, and after it the
# report "KSP Error 022:\n  User pressed Cancel" (the program's trace tells both, in that order);
# the program answers again afterwards. Both boxes are grabbed to PNGs.
# Usage: e2e_held_escape.sh HEARTHDESK SCREENGRAB OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
out=$3
source "$(dirname "$0")/../support/e2e.sh"
e2e_require Xvfb xdotool xwininfo jackd
e2e_song /usr/share/planetblupi/music/music000.mid
mkdir -p "$out"
e2e_start_jackd hd-e2e-kspesc

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_find_clip e2e_quit e2e_launch)
work="$work" e2e_finder="$e2e_finder" grab="$grab" out="$out" prefix=e2e-ksp-escape
source "$(cd "$(dirname "$0")" && pwd)/e2e_screen.sh"
e2e_launch "$program" "$file"
e2e_find_clip "$grab" "$out/e2e-ksp-escape-noclip.png" >/dev/null
no_tip
# A new program in the editor, NIL selected, which typing replaces.
new_program
xdotool type --delay 60 '(do (long i 0) (while 1 (++ i)))'
sleep 1
shot typed
# Run in the editor's tool bar: the loop runs on the song.
xdotool mousemove 15 124 click 1
sleep 2
# Held for less than the key's repeat delay: the loop reads the key's state every few
# milliseconds, and a repeated Escape would answer the boxes (Cancel) as soon as they show.
xdotool keydown Escape
sleep 0.3
xdotool keyup Escape
dialog box
box=\$dialog_id
xdotool key Return
gone "\$box"
dialog report
xdotool key Return
gone "\$dialog_id"
sleep 0.5
shot after
# The program answers again: a menu opens.
menu 35 Escape
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"

# The trace: the empty box, then the report as a warning; the loop's run ended.
awk '/^ksp escape box$/ { print } /^warning KSP/ { print; getline; print }' "$work/trace" >"$work/boxes.txt"
cat "$work/boxes.txt"
[ "$(cat "$work/boxes.txt")" = "$(printf 'ksp escape box\nwarning KSP Error 022:\n  User pressed Cancel')" ] || {
  echo "not the box, then the report"; tail -20 "$work/trace"; exit 1
}

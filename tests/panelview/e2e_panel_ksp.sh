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
# Bound keys (slot: F9 50, F11 56) for View > Panelcraft and Save As.
cat >"$HEARTHDESK_HOME/KeyBindings.txt" <<KEYS
50 command 154
56 command 4
KEYS
pan_of_first() { "$songdump" "$1" | /usr/bin/python3 -c 'import json, sys; print(json.load(sys.stdin)["tracks"][0]["pan"])'; }
[ "$(pan_of_first "$file")" = 127 ] || { echo "the file's first track is not panned to 127"; exit 1; }
e2e_start_jackd hd-e2e-panelksp

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_quit wait_trace count wait_more key activate_main geometry save_as)
work="$work"; file="$file"; grab="$grab"; out="$out"
project="\$work/files/song.sqp"
center() {  # name: "x y"
  local x y w h
  read -r x y w h <<<"\$(geometry "\$1")"
  [ -n "\$h" ] || { echo "no geometry for \$1"; tail -20 "\$work/trace"; return 1; }
  echo "\$((x + w / 2)) \$((y + h / 2))"
}
design() {  # 1 on, 0 off: the strip's design button
  local bx by before
  read -r bx by <<<"\$(center 'button 4')"
  before=\$(count "^panel design \$1\$")
  xdotool mousemove "\$bx" "\$by" click 1
  wait_more "^panel design \$1\$" "\$before"
}
find_window() {  # title: the window's id once it shows
  local id=""
  for _ in \$(seq 1 150); do
    id=\$(xdotool search --onlyvisible --name "^\$1\\\$" 2>/dev/null | head -1 || true)
    [ -n "\$id" ] && { echo "\$id"; return 0; }
    sleep 0.1
  done
  "\$grab" "\$out/e2e-panelksp-no-window.png" || true
  echo "no window \$1" >&2; return 1
}
click_in() {  # window x y [clicks]
  eval "\$(xdotool getwindowgeometry --shell "\$1")"
  xdotool mousemove "\$((X + \$2))" "\$((Y + \$3))" click --repeat "\${4:-1}" --delay 80 1
  sleep 0.3
}

"$program" "\$file" >"\$work/program.log" 2>&1 &
pid=\$!
e2e_settle
activate_main
# Track 1 picked by its number in the track grid, then View > Panelcraft.
xdotool mousemove 14 157 click 1
sleep 0.3
key F9
wait_trace '^panel geometry 1 Track1Volume ' 150
wait_trace '^panel geometry button 4 ' 50

design 1
read -r sx sy <<<"\$(center '1 Track1Volume')"
xdotool mousemove "\$sx" "\$sy" click --repeat 2 --delay 80 1
dialog=\$(find_window 'Widget Properties')
xdotool windowfocus "\$dialog" 2>/dev/null || true
sleep 0.5
# The primary action's Kind (its combo at x 424, y 30 of the dialog): its list opened and closed,
# "ks" typed at once picks KSP Program. Its program's edit lies over the first combo (y 86).
click_in "\$dialog" 520 42
key Escape
xdotool type --delay 40 ks
sleep 0.3
click_in "\$dialog" 520 98
key ctrl+a
xdotool type --delay 30 '(TrackPan (/ Track1Volume 3))'
sleep 0.3
"\$grab" "\$out/e2e-panelksp-dialog.png" || true
eval "\$(xdotool getwindowgeometry --shell "\$dialog")"
click_in "\$dialog" 440 \$((HEIGHT - 22))
for _ in \$(seq 1 50); do xdotool search --onlyvisible --name '^Widget Properties\$' >/dev/null 2>&1 || break; sleep 0.1; done
if xdotool search --onlyvisible --name '^Widget Properties\$' >/dev/null 2>&1; then
  "\$grab" "\$out/e2e-panelksp-still-open.png" || true; echo "OK left Widget Properties open"; exit 1
fi
design 0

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

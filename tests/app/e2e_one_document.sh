#!/usr/bin/env bash
# End to end under Xvfb: a file already open is never opened a second time. bach.mid opened by
# File > Open, two other files handed over by second starts; then bach.mid again from the recent
# list, by a second start through a symbolic link named with "./", by File > Open through "./" and
# by a KSP program's FileOpen through the program's local service: each time the open song's
# window comes forward (the main window is titled with it) and no second song is read. The Window
# menu at the end lists three songs.
# Usage: e2e_one_document.sh HEARTHDESK SCREENGRAB OUTPUT_DIR
set -euo pipefail
program=$(realpath "$1")  # the second starts run from other folders
grab=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/e2e.sh"
e2e_require Xvfb xdotool jackd
music=/usr/share/planetblupi/music
for n in 0 1 2; do [ -r "$music/music00$n.mid" ] || { echo "SKIP: planetblupi-music-midi is not installed"; exit 77; }; done

e2e_workdir
mkdir -p "$out" "$work/files"
files="$work/files"
cp "$music/music000.mid" "$files/bach.mid"
cp "$music/music001.mid" "$files/one.mid"
cp "$music/music002.mid" "$files/two.mid"
ln -s bach.mid "$files/link.mid"
e2e_start_jackd hd-e2e-onedoc

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_quit e2e_launch e2e_activate_main e2e_menu_at e2e_type_in_dialog e2e_wait_trace)
work="$work"; files="$files"
titled() {  # name: until the main window is titled with the song's track view
  for _ in \$(seq 1 100); do
    xdotool search --onlyvisible --name "^Hearthdesk - \\\\[?\$1 - Track\\\\]?\\\$" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  "$grab" "$out/e2e-onedoc-not-\$1.png" || true
  echo "the main window is not titled with \$1:"; xdotool search --onlyvisible --name '^Hearthdesk' getwindowname 2>/dev/null || true
  tail -20 "$work/trace"; return 1
}
read_once() {  # how: no song was read beyond the three files
  local read
  read=\$(grep -c '^document open ' "$work/trace" || true)
  [ "\$read" -eq 3 ] && return 0
  echo "bach.mid opened again by \$1: \$read songs read"; grep '^document' "$work/trace"; return 1
}
hand_over() {  # path [folder]: a second start hands the path to the running program
  (cd "\${2:-\$work}" && timeout 30 "$program" "\$1" >>"$work/second.log" 2>&1) || { echo "the second start of \$1 did not end cleanly"; cat "$work/second.log"; return 1; }
}
open_by_menu() {  # path: File > Open, the path typed into its dialog
  e2e_menu_at 35 o
  e2e_type_in_dialog Open "\$1" "$grab" "$out/e2e-onedoc-open"
  for _ in \$(seq 1 50); do xdotool search --onlyvisible --name '^Open\\\$' >/dev/null 2>&1 || break; sleep 0.1; done
}

e2e_launch "$program"
open_by_menu "\$files/bach.mid"
e2e_wait_trace "^document open \$files/bach.mid\\\$"
titled bach.mid
hand_over "\$files/one.mid"
e2e_wait_trace "^document open \$files/one.mid\\\$"
hand_over "\$files/two.mid"
e2e_wait_trace "^document open \$files/two.mid\\\$"
titled two.mid

# The recent list: two.mid, one.mid, bach.mid; the third place.
e2e_menu_at 35
sleep 0.3
"$grab" "$out/e2e-onedoc-recent-menu.png" || true
xdotool key 3
e2e_wait_trace '^command 57618'
titled bach.mid
read_once "the recent list"

hand_over one.mid "\$files"
titled one.mid
hand_over ./link.mid "\$files"
titled bach.mid
read_once "a second start"

hand_over "\$files/two.mid"
titled two.mid
open_by_menu "\$files/./bach.mid"
titled bach.mid
read_once "File > Open"

hand_over "\$files/one.mid"
titled one.mid
/usr/bin/python3 "$here/dde_client.py" "\$XDG_RUNTIME_DIR/hearthdesk/WINTUNE" line:System \
  'exec:(FileOpen "$files/link.mid")' 'line:REQUEST ReturnMessage' >"\$work/ksp-answers"
titled bach.mid
read_once "KSP's FileOpen"
sleep 0.5

# Window: the list of the open windows, one a song here.
e2e_activate_main
xdotool key alt+w
sleep 0.5
"$grab" "$out/e2e-onedoc-window-menu.png" || true
xdotool key Escape
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"

opened=$(grep -c '^document open ' "$work/trace" || true)
bach=$(grep -c "^document open .*bach.mid\$" "$work/trace" || true)
echo "songs read: $opened (bach.mid: $bach)"
[ "$bach" -eq 1 ] || { echo "bach.mid was read $bach times"; grep '^document' "$work/trace"; exit 1; }
[ "$opened" -eq 3 ] || { echo "$opened songs were read, not 3"; grep '^document' "$work/trace"; exit 1; }
[ "$(sed -n 3p "$work/ksp-answers")" = "DATA 1 " ] || { echo "KSP's FileOpen did not answer 1"; cat "$work/ksp-answers"; exit 1; }
[ "$(grep -c "^document activate $files/bach.mid\$" "$work/trace" || true)" -eq 4 ] ||
  { echo "bach.mid did not come forward four times"; grep '^document' "$work/trace"; exit 1; }
echo "bach.mid read once; the recent list, a second start, File > Open and KSP's FileOpen brought its window forward"

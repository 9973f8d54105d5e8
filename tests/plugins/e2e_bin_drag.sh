#!/usr/bin/env bash
# End to end under Xvfb with a private JACK server: songcmd makes a project of two audio tracks;
# the real program opens it with the swh amplifier as its one LV2 plug-in, View > Console opens the
# console, and the first track's effects bin gets the amplifier through its context menu; a save
# holds it on track 0 (songdump --effects). xdotool then holds the left button on the amplifier,
# moves in steps into the second track's bin and lets go: the bins' lines in the trace tell of the
# drag and the move, and the file saved again holds the amplifier on track 1 and nothing on track 0.
# The console goes to pictures before and after the drag.
# Usage: e2e_bin_drag.sh HEARTHDESK SCREENGRAB SONGCMD SONGDUMP OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
songcmd=$3
songdump=$4
out=$5
source "$(dirname "$0")/../support/e2e.sh"
e2e_require Xvfb xdotool jackd sox
[ -d /usr/lib/lv2/amp-swh.lv2 ] || { echo "SKIP: swh-lv2 is not installed"; exit 77; }
/usr/bin/python3 -c 'import mido' 2>/dev/null || { echo "SKIP: python3-mido is not available"; exit 77; }
e2e_workdir
mkdir -p "$work/files" "$out" "$HEARTHDESK_HOME"
# The amplifier's bundle and the LV2 core bundles it is described with, read in a moment.
for bundle in /usr/lib/lv2/amp-swh.lv2 $(dpkg-query -L lv2-dev 2>/dev/null | grep -E '^/usr/lib/lv2/[^/]+\.lv2$'); do
  ln -s "$bundle" "$LV2_PATH/"
done
wave="$work/files/tone.wav"
sox -D -n -r 44100 -c 1 -b 16 "$wave" synth 1 sine 440 vol 0.5
e2e_empty_midi "$work/files/empty.mid"
file="$work/files/song.sqp"
"$songcmd" "$work/files/empty.mid" --audio-folder "$work/audio" --import-wave "0:0:$wave" \
  --import-wave "1:0:$wave" --save "$file"
printf '[Options]\nAutoConfigureMidi=0\n' >"$HEARTHDESK_HOME/RODOVI.INI"
e2e_start_jackd hd-e2e-bindrag

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_save e2e_quit e2e_launch e2e_activate_main e2e_menu_at)
work="$work"; file="$file"; grab="$grab"; out="$out"
wait_trace() {  # pattern [tenths]
  for _ in \$(seq 1 "\${2:-100}"); do grep -q "\$1" "\$work/trace" 2>/dev/null && return 0; sleep 0.1; done
  echo "the trace never showed: \$1"; tail -30 "\$work/trace" "\$work/program.log" 2>/dev/null; return 1
}
# "x y width height" of the audio track's bin (strip kind 1), as the console placed it last.
bin_of() { grep "^console geometry bin 1 \$1 " "\$work/trace" | tail -1 | awk '{print \$6, \$7, \$8, \$9}'; }

e2e_launch "$program" "\$file"
sleep 0.5
# View > Console: its C is also Panelcraft's, the item before it, so the second C and Return.
e2e_menu_at 112 c
xdotool key c Return
wait_trace '^console geometry bin 1 1 ' 150
sleep 1
read -r ax ay aw ah <<<"\$(bin_of 0)"
read -r bx by bw bh <<<"\$(bin_of 1)"
[ -n "\$bh" ] || { echo "no bins on the screen"; exit 1; }
"\$grab" "\$out/e2e-bin-drag-opened.png" || true

# The amplifier into the first bin: its context menu's plug-in popup (after Delete, which an empty
# bin disables), the popup's first item. The plug-ins are read on a thread from the first menu: until
# then the popup says so, and the menu is tried again.
for attempt in \$(seq 1 20); do
  xdotool mousemove \$((ax + aw / 2)) \$((ay + ah / 2)) click 3
  sleep 0.8
  [ "\$attempt" = 1 ] && { "\$grab" "\$out/e2e-bin-drag-menu.png" || true; }
  xdotool key Down Right
  sleep 0.5
  [ "\$attempt" = 1 ] && { "\$grab" "\$out/e2e-bin-drag-popup.png" || true; }
  xdotool key Return
  sleep 0.5
  grep -q '^bin [0-9]* changed 1 Simple amplifier' "\$work/trace" && break
  xdotool key Escape Escape
  sleep 1
done
wait_trace '^bin [0-9]* changed 1 Simple amplifier' 10
e2e_activate_main
e2e_save 1
cp "\$file" "\$work/before.sqp"
sleep 0.5
"\$grab" "\$out/e2e-bin-drag-before.png" || true

# Held on the amplifier (the bin's first row, 2 pixels down), moved in steps out of the first bin
# and into the second, where the last moves reach its empty rows; then let go.
x=\$((ax + aw / 2)); y=\$((ay + 8))
tx=\$((bx + bw / 2)); ty=\$((by + bh / 2))
xdotool mousemove \$x \$y
sleep 0.3
xdotool mousedown 1
sleep 0.3
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove \$((x + (tx - x) * step / 10)) \$((y + (ty - y) * step / 10))
  sleep 0.15
done
xdotool mousemove \$((tx + 1)) \$((ty + 1))
sleep 0.3
xdotool mousemove \$tx \$ty
sleep 0.3
xdotool mouseup 1
wait_trace '^bin [0-9]* drag 0 moved' 50
sleep 0.5
"\$grab" "\$out/e2e-bin-drag-after.png" || true
e2e_activate_main
e2e_save 2
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"
e2e_saved song.sqp 2

"$songdump" --effects "$work/before.sqp" >"$work/before.json"
"$songdump" --effects "$file" >"$work/after.json"
/usr/bin/python3 - "$work/before.json" "$work/after.json" <<'CHECK'
import json, sys
before, after = (json.load(open(p)) for p in sys.argv[1:3])
amp = [[0, ['Simple amplifier']]]
if before['inserts'] != amp:
    sys.exit('before the drag the inserts were %s, not the amplifier on track 0' % before['inserts'])
if after['inserts'] != [[1, ['Simple amplifier']]]:
    sys.exit('after the drag the inserts are %s, not the amplifier on track 1 alone' % after['inserts'])
if before['loops'] or before['outputs'] or after['loops'] or after['outputs']:
    sys.exit('effects elsewhere: %s %s' % (before, after))
print('the amplifier moved from track 0 to track 1')
CHECK

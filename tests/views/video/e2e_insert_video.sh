#!/usr/bin/env bash
# End to end under Xvfb: the real program opens an empty project, Insert > Video File takes an
# ffmpeg-made clip typed into the open dialog's name field, View > Video opens the video view,
# ']' steps five frames, and the view's menu (the menu key) turns full screen on. The screen, as
# large as the clip, then shows frame 5, which must equal ffmpeg's own frame 5 (PSNR >= 40 dB).
# Usage: e2e_insert_video.sh HEARTHDESK SCREENGRAB EMPTY_SQP OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
empty=$3
out=$4
source "$(dirname "$0")/../../support/e2e.sh"
e2e_require Xvfb xdotool jackd ffmpeg
e2e_workdir
mkdir -p "$out" "$work/files"
file="$work/files/song.sqp"
cp "$empty" "$file"
clip="$work/files/clip.avi"
ffmpeg -v error -f lavfi -i testsrc2=size=320x240:rate=25:duration=2 -c:v mpeg4 -q:v 2 -g 12 "$clip"
ffmpeg -v error -i "$clip" -vf 'select=eq(n\,5)' -fps_mode passthrough -frames:v 1 "$work/frame5.png"
e2e_start_jackd hd-e2e-video

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_quit e2e_launch e2e_activate_main e2e_menu_at)
work="$work"
e2e_launch "$program" "$file"
sleep 1
# Insert > Video File: the Insert menu opened with a click on its title (the main window fills the
# screen's top left, its menu bar first), then its mnemonic.
e2e_menu_at 165 v
dialog=""
for _ in \$(seq 1 50); do
  dialog=\$(xdotool search --onlyvisible --name '^Video File\$' 2>/dev/null | head -1 || true)
  [ -n "\$dialog" ] && break
  sleep 0.1
done
[ -n "\$dialog" ] || { "$grab" "$out/e2e-insert-video-nodialog.png" || true; echo "no open dialog"; exit 1; }
xdotool windowactivate --sync "\$dialog" 2>/dev/null || true
sleep 1
xdotool key ctrl+a
xdotool type --delay 20 "$clip"
sleep 0.5
xdotool key Return
for _ in \$(seq 1 50); do
  xdotool search --onlyvisible --name '^Video File\$' >/dev/null 2>&1 || break
  sleep 0.1
done
sleep 0.5
e2e_menu_at 112 v
sleep 1.5
"$grab" "$out/e2e-video-view.png" || true
xdotool key bracketright
sleep 0.5
xdotool key Menu
sleep 0.5
# Full Screen is the eighth item (Animate, Insert, Delete, the four stretch modes, Full Screen).
for _ in 1 2 3 4 5 6 7 8; do xdotool key Down; sleep 0.1; done
xdotool key Return
sleep 1.5
"$grab" "$out/e2e-video-full-screen.png"
xdotool key Escape
sleep 0.5
e2e_quit
INSIDE
e2e_xvfb 320 240 "$work/inside.sh"

psnr=$(ffmpeg -v info -i "$out/e2e-video-full-screen.png" -i "$work/frame5.png" \
  -lavfi '[0:v]format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr' -f null - 2>&1 | sed -n 's/.*PSNR.* average:\([0-9.inf]*\).*/\1/p')
echo "PSNR of the full-screen picture against ffmpeg's frame 5: $psnr dB"
[ -n "$psnr" ] || { echo "no PSNR"; exit 1; }
[ "$psnr" = "inf" ] || awk -v p="$psnr" 'BEGIN { exit !(p >= 40) }' || { echo "the picture is not frame 5"; exit 1; }

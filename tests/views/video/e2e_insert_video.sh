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
$(declare -f e2e_settle e2e_quit e2e_launch e2e_activate_main e2e_window)
work="$work"
# Everything below waits for a window or a trace line, never for a fixed time: a loaded machine
# may take seconds for any of it. A menu's popup is a window of the program's class without a name
# xdotool can search for (every other window of the program has one).
popups() {
  comm -23 <(xdotool search --onlyvisible --class '^hearthdesk\$' 2>/dev/null | sort) \\
           <(xdotool search --onlyvisible --name . 2>/dev/null | sort)
}
# A popup, waited for at most \$1 seconds; none: nothing printed.
popup() {
  for _ in \$(seq 1 \$((\$1 * 10))); do
    [ -z "\$(popups)" ] || { popups | head -1; return 0; }
    sleep 0.1
  done
}
popup_gone() {
  for _ in \$(seq 1 300); do [ -n "\$(popups)" ] || return 0; sleep 0.1; done
  return 1
}
# A failure: the screen to a PNG, the windows shown and the trace's end.
fail() {
  "$grab" "$out/e2e-video-\$1.png" || true
  echo "\$2; the windows shown:"
  for w in \$(xdotool search --onlyvisible --class '^hearthdesk\$' 2>/dev/null); do
    echo "  \$w '\$(xdotool getwindowname "\$w" 2>/dev/null)' \$(xdotool getwindowgeometry "\$w" 2>/dev/null | tr -s '\n ' ' ')"
  done
  tail -5 "\$work/trace" 2>/dev/null || true
  exit 1
}
# The main window's menu whose title lies at x = \$1 (the main window fills the screen's top left,
# its menu bar first), then the item's mnemonic \$2 once the menu is up. A click the program
# missed while busy is made again.
menu() {
  for _ in 1 2 3; do
    e2e_activate_main
    xdotool mousemove "\$1" 9 click 1
    if [ -n "\$(popup 20)" ]; then
      xdotool key "\$2"
      popup_gone
      return 0
    fi
  done
  fail nomenu "no menu opened at x = \$1"
}
# Until the trace tells that command \$1 has run.
ran() {
  for _ in \$(seq 1 600); do grep -q "^done \$1\\\$" "\$work/trace" 2>/dev/null && return 0; sleep 0.1; done
  fail "no-\$1" "command \$1 did not run"
}
e2e_launch "$program" "$file"
# Insert > Video File; its open dialog takes the clip's name typed into its name field.
menu 165 v
dialog=\$(e2e_window '^Video File\$' 60)
[ -n "\$dialog" ] || fail nodialog "no open dialog"
xdotool windowactivate --sync "\$dialog" 2>/dev/null || xdotool windowfocus --sync "\$dialog" 2>/dev/null || true
# The name field takes the focus once the dialog has shown itself.
sleep 1
xdotool key ctrl+a
xdotool type --delay 20 "$clip"
xdotool key Return
ran 33134
# View > Video: the main window's title names the view and its clip once it is the active one.
menu 112 v
ran 32904
[ -n "\$(e2e_window 'Video \\[clip\\.avi\\]' 60)" ] || fail noview "the video view did not open"
"$grab" "$out/e2e-video-view.png" || true
xdotool key bracketright
# The view's own menu (the menu key): Full Screen is its eighth item (Animate, Insert, Delete, the
# four stretch modes, Full Screen).
xdotool key Menu
[ -n "\$(popup 30)" ] || fail nocontext "the view's menu did not open"
for _ in 1 2 3 4 5 6 7 8; do xdotool key Down; done
xdotool key Return
# The picture's window is named after the song and the clip (the main window's name ends "]]").
[ -n "\$(e2e_window ' - Video \\[clip\\.avi\\]\$' 60)" ] || fail nofull "no full-screen picture"
# The picture once it stands still: two grabs in a row alike.
"$grab" "$work/screen-a.png"
for _ in \$(seq 1 100); do
  sleep 0.2
  "$grab" "$work/screen-b.png"
  cmp -s "$work/screen-a.png" "$work/screen-b.png" && break
  mv "$work/screen-b.png" "$work/screen-a.png"
done
cp "$work/screen-a.png" "$out/e2e-video-full-screen.png"
xdotool key Escape
e2e_quit
INSIDE
e2e_xvfb 320 240 "$work/inside.sh"

psnr=$(ffmpeg -v info -i "$out/e2e-video-full-screen.png" -i "$work/frame5.png" \
  -lavfi '[0:v]format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr' -f null - 2>&1 | sed -n 's/.*PSNR.* average:\([0-9.inf]*\).*/\1/p')
echo "PSNR of the full-screen picture against ffmpeg's frame 5: $psnr dB"
[ -n "$psnr" ] || { echo "no PSNR"; exit 1; }
[ "$psnr" = "inf" ] || awk -v p="$psnr" 'BEGIN { exit !(p >= 40) }' || { echo "the picture is not frame 5"; exit 1; }

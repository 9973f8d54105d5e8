#!/usr/bin/env bash
# End to end under Xvfb: the real program opens an empty project, Insert > Video File takes an
# ffmpeg-made red clip, View > Video shows it, and Insert > Video File takes a blue clip, which
# replaces the red one (the question answered Yes). Edit > Undo (Ctrl+Z) must show the red clip's
# picture at once, and Redo (Ctrl+A) the blue one, with Now left where it is: the screen's red and
# blue pixels are counted.
# Usage: e2e_video_undo.sh HEARTHDESK SCREENGRAB EMPTY_SQP OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
empty=$3
out=$4
source "$(dirname "$0")/../../support/e2e.sh"
e2e_require Xvfb xdotool jackd ffmpeg
/usr/bin/python3 -c 'import numpy' 2>/dev/null || { echo "SKIP: python3-numpy is not available"; exit 77; }
e2e_workdir
mkdir -p "$out" "$work/files"
file="$work/files/song.sqp"
cp "$empty" "$file"
for colour in red blue; do
  ffmpeg -v error -f lavfi -i "color=c=$colour:size=320x240:rate=25:duration=2" -c:v mpeg4 -q:v 2 -g 12 \
    "$work/files/$colour.avi"
done
e2e_start_jackd hd-e2e-videoundo

# colours.py GRAB: the screen's strongly red and strongly blue pixels, "red blue".
cat >"$work/colours.py" <<'COLOURS'
import sys
import numpy as np
data = open(sys.argv[1], 'rb').read()
parts = data.split(maxsplit=4)
w, h = int(parts[1]), int(parts[2])
image = np.frombuffer(parts[4][:w * h * 3], dtype=np.uint8).reshape(h, w, 3).astype(int)
r, g, b = image[..., 0], image[..., 1], image[..., 2]
print(int(((r > 200) & (g < 60) & (b < 60)).sum()), int(((b > 200) & (r < 60) & (g < 60)).sum()))
COLOURS

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_quit e2e_launch e2e_activate_main e2e_window)
work="$work"
popups() {
  comm -23 <(xdotool search --onlyvisible --class '^hearthdesk\$' 2>/dev/null | sort) \\
           <(xdotool search --onlyvisible --name . 2>/dev/null | sort)
}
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
fail() {
  "$grab" "$out/e2e-videoundo-\$1.png" || true
  echo "\$2"; tail -5 "\$work/trace" 2>/dev/null || true
  exit 1
}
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
count() { grep -c "^done \$1\\\$" "\$work/trace" 2>/dev/null || true; }
ran() {  # command, times it had run before
  for _ in \$(seq 1 600); do [ "\$(count \$1)" -gt "\$2" ] && return 0; sleep 0.1; done
  fail "no-\$1" "command \$1 did not run"
}
insert() {  # clip file, whether a clip is there to replace
  local before
  before=\$(count 33134)
  menu 165 v
  dialog=\$(e2e_window '^Video File\$' 60)
  [ -n "\$dialog" ] || fail nodialog "no open dialog"
  xdotool windowactivate --sync "\$dialog" 2>/dev/null || xdotool windowfocus --sync "\$dialog" 2>/dev/null || true
  sleep 1
  xdotool key ctrl+a
  xdotool type --delay 20 "\$1"
  xdotool key Return
  if [ "\$2" = replace ]; then
    # The question whether the clip there goes: its default button, Yes.
    for _ in \$(seq 1 100); do
      box=\$(xdotool search --onlyvisible --name '^Hearthdesk\$' 2>/dev/null | head -1 || true)
      [ -n "\$box" ] && break
      sleep 0.1
    done
    [ -n "\$box" ] || fail noquestion "no question before the clip was replaced"
    xdotool windowactivate --sync "\$box" 2>/dev/null || xdotool windowfocus "\$box" 2>/dev/null || true
    sleep 0.3
    xdotool key Return
  fi
  ran 33134 "\$before"
}
# The screen's red and blue pixels, once the screen has stood still for a moment (at most 3 s).
colours() {
  "$grab" "\$work/a.ppm"
  for _ in \$(seq 1 15); do
    sleep 0.2
    "$grab" "\$work/b.ppm"
    cmp -s "\$work/a.ppm" "\$work/b.ppm" && break
    mv "\$work/b.ppm" "\$work/a.ppm"
  done
  /usr/bin/python3 "\$work/colours.py" "\$work/a.ppm"
}
expect() {  # red|blue, step
  read -r red blue <<<"\$(colours)"
  echo "\$2: \$red red, \$blue blue pixels"
  "$grab" "$out/e2e-videoundo-\$2.png" || true
  # The readout above the picture is written in red: a few thousand pixels of it.
  if [ "\$1" = red ]; then [ "\$red" -gt 20000 ] && [ "\$blue" -lt 5000 ] && return 0
  else [ "\$blue" -gt 20000 ] && [ "\$red" -lt 5000 ] && return 0; fi
  fail "wrong-\$2" "after \$2 the video view does not show the \$1 clip"
}
e2e_launch "$program" "$file"
insert "$work/files/red.avi" first
menu 112 v
ran 32904 0
[ -n "\$(e2e_window 'Video \\[red\\.avi\\]' 60)" ] || fail noview "the video view did not open"
expect red inserted
insert "$work/files/blue.avi" replace
expect blue replaced
e2e_activate_main
undo=\$(count 57643)
xdotool key ctrl+z
ran 57643 "\$undo"
expect red undone
redo=\$(count 57644)
xdotool key ctrl+a
ran 57644 "\$redo"
expect blue redone
e2e_quit
INSIDE
e2e_xvfb 800 600 "$work/inside.sh"
echo "Undo and Redo of a replacing insert showed their clip's picture at once"

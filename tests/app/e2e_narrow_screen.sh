#!/usr/bin/env bash
# End to end under Xvfb on a screen 1024 pixels wide, the real program on a MIDI file with a fresh
# settings folder and its own JACK server (jackd -d dummy), the song's window shown normal (Window >
# Cascade):
#   info - with the console open beside the song's window, File > Info opens its window inside the
#          main window's client: its "Stats..." button and its labels are on the screen, and the
#          trace puts the whole frame inside the client.
#   tips - while another program's window has the keyboard, the texts the window cuts short are
#          read whole from their tool tips: the staff view's status text over the status bar, and
#          the first console strip's port ("Port: 1-hearthdesk:out_1") over its button.
# Usage: e2e_narrow_screen.sh SCENARIO HEARTHDESK SCREENGRAB SCREENTEXT OUTPUT_DIR
set -euo pipefail
scenario=$1
program=$2
grab=$3
screentext=$4
out=$5
source "$(dirname "$0")/../support/e2e.sh"
e2e_require Xvfb xdotool jackd xmessage
e2e_song /usr/share/planetblupi/music/music003.mid
mkdir -p "$out" "$HEARTHDESK_HOME"
# The song goes to the program's own port.
printf '[Options]\nAutoConfigureMidi=0\n' >"$HEARTHDESK_HOME/RODOVI.INI"
# Keys bound to commands (slot: F2 29, F4 35, F5 38, F6 41; the number after "command" is an index
# into the bindable commands): File > Info, View > Console, View > Staff, Window > Cascade.
cat >"$HEARTHDESK_HOME/KeyBindings.txt" <<'KEYS'
29 command 125
35 command 106
38 command 76
41 command 86
KEYS
e2e_start_jackd "hd-e2e-narrow-$scenario"

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_quit e2e_launch e2e_activate_main e2e_wait_trace)
work="$work"; file="$file"; grab="$grab"; out="$out"; screentext="$screentext"; scenario="$scenario"
shot() { "\$grab" "\$out/e2e-narrow-\$scenario-\$1.png" || true; }
# The screen searched for texts in the program's interface font; fails naming what is missing.
see() {  # [hd_screentext's options] screen text...
  "\$grab" "\$work/screen.png"
  "\$screentext" "\$@" && return 0
  cp "\$work/screen.png" "\$out/e2e-narrow-\$scenario-unseen.png"
  echo "not on the screen (see e2e-narrow-\$scenario-unseen.png)"; return 1
}
run_key() {  # key command: the key, then until the command has run once more
  local before
  before=\$(grep -c "^command \$2 [^r]" "\$work/trace" || true)
  e2e_activate_main
  xdotool key "\$1"
  e2e_wait_trace "^command \$2 [^r]" \$((before + 1)) 80
}
# The pointer rests on a point (moved onto it twice, as a hand does) until a tip would show.
rest_at() {
  xdotool mousemove "\$1" "\$2"
  sleep 0.3
  xdotool mousemove "\$((\$1 + 1))" "\$2"
  sleep 2
}
# Another program's window takes the keyboard.
other_window() {
  local id=""
  if [ -z "\${other_pid:-}" ]; then
    xmessage -geometry +760+420 "another program" >/dev/null 2>&1 &
    other_pid=\$!
  fi
  for _ in \$(seq 1 50); do
    id=\$(xdotool search --onlyvisible --name '^xmessage\$' 2>/dev/null | head -1 || true)
    [ -n "\$id" ] && break
    sleep 0.1
  done
  [ -n "\$id" ] || { echo "no other window"; return 1; }
  xdotool windowfocus "\$id"
  sleep 0.5
}

e2e_launch "$program" "\$file"
run_key F6 57650
sleep 1
case \$scenario in
info)
  run_key F4 32809
  sleep 1
  run_key F2 32842
  sleep 1.5
  shot window
  see "\$work/screen.png" "Stats..." "Title:" "Instructions:" "Copyright:"
  e2e_wait_trace '^view frame 32842 '
  read -r x y w h _ cx cy cw ch <<<"\$(grep '^view frame 32842 ' "\$work/trace" | tail -1 | cut -d' ' -f4-)"
  echo "File Info at \$x,\$y \${w}x\$h in the client at \$cx,\$cy \${cw}x\$ch"
  [ "\$x" -ge "\$cx" ] && [ "\$y" -ge "\$cy" ] && [ \$((x + w)) -le \$((cx + cw)) ] && [ \$((y + h)) -le \$((cy + ch)) ] ||
    { echo "the File Info window sticks out of the main window's client"; exit 1; }
  ;;
tips)
  run_key F5 32875
  sleep 1.5
  main=\$(xdotool search --onlyvisible --name '^Hearthdesk' | head -1)
  eval "\$(xdotool getwindowgeometry --shell "\$main")"
  other_window
  # The status bar's message, cut before the panes on its right.
  rest_at 200 \$((Y + HEIGHT - 11))
  shot status
  # The bar cuts the text at "(event type buttons to the rig"; only the tip shows its end. (A text
  # this long is found by its ends: its glyphs drift from the search's by a pixel on the way.)
  see --app-font "\$work/screen.png" "Use this Draw tool" "the right)."
  run_key F4 32809
  e2e_wait_trace '^console geometry track 0 port '
  sleep 1
  read -r px py pw ph <<<"\$(grep '^console geometry track 0 port ' "\$work/trace" | tail -1 | cut -d' ' -f6-)"
  other_window
  rest_at \$((px + pw / 2)) \$((py + ph / 2))
  shot port
  # The strip shows "1-hearthc"; the tip "Port: " and the whole name (found by its start: the
  # search wants a clear column either side of a text, which the name's glyphs do not leave).
  see --app-font "\$work/screen.png" "Port: 1-hearth"
  kill "\$other_pid" 2>/dev/null || true
  ;;
esac
e2e_quit
INSIDE
e2e_xvfb 1024 768 "$work/inside.sh"
echo "scenario $scenario passed"

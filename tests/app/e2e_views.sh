#!/usr/bin/env bash
# End to end under Xvfb, the real program driven with xdotool on MIDI files nobody here wrote, each
# scenario with a fresh settings folder on its own JACK server (jackd -d dummy):
#   names  - a double-click on the first clip opens the event list of "Melody 1": its notes show
#            their pitch names ("E 5" for key 64, found on the screen in the program's font); the
#            piano roll then opened from the View menu's key shows the pointer's pitch name with
#            its number under the time in its read-out.
#   tempo  - View > Tempo, its list shown, Insert Tempo of the view's tool bar at Now 3:01:000 with
#            90.00 typed into the dialog: the list shows the new row at once.
#   print  - View > Staff, then the Window menu picks the song's track window and the staff window
#            again: File > Print is enabled (the menu's picture) and its key runs it.
#   keys   - from each of the piano roll, staff, event list and audio views, W rewinds and Space
#            plays and stops: a capture client on the program's port hears every note-on and
#            note-off of the file on its frame, as mido computes them.
#   design - a panel in design mode, a widget inserted: Ctrl+Z and Ctrl+A (real keys) undo and
#            redo the insert every time, three rounds.
#   titles - the console, lyrics, video, big time and sysx windows opened by their keys show the
#            song's title without a mark, then a panel window; a marker inserted (Insert > Marker, the dialog's OK)
#            modifies the song, and each of them, picked in the Window menu, then shows the mark
#            "*" after the song's title as the track window does (the main window's title carries
#            the active window's).
# Usage: e2e_views.sh SCENARIO HEARTHDESK SCREENGRAB SCREENTEXT MIDICAPTURE OUTPUT_DIR
set -euo pipefail
scenario=$1
program=$2
grab=$3
screentext=$4
capture=$5
out=$6
source "$(dirname "$0")/../support/e2e.sh"
source "$(dirname "$0")/../support/e2e_panel.sh"
e2e_require Xvfb xdotool jackd jack_connect jack_lsp
case $scenario in
keys | design) e2e_song /usr/share/planetblupi/music/music000.mid ;;
*) e2e_song /usr/share/planetblupi/music/music003.mid ;;
esac
mkdir -p "$out" "$HEARTHDESK_HOME"
# The song goes to the program's own port.
printf '[Options]\nAutoConfigureMidi=0\n' >"$HEARTHDESK_HOME/RODOVI.INI"
# Keys bound to commands (slot: F3 32, F5 38, F6 41, F7 44, F8 47, F9 50, F11 56; the number after
# "command" is an index into the bindable commands): Go > Next Measure, View > Piano Roll, Staff,
# Event List, Audio, Tempo (or the panel view), File > Print.
cat >"$HEARTHDESK_HOME/KeyBindings.txt" <<KEYS
32 command 38
38 command 75
41 command 76
44 command 74
47 command 147
50 command $([ "$scenario" = design ] && echo 154 || echo 103)
56 command 8
KEYS
if [ "$scenario" = titles ]; then
  # F2, F4, F10, F12, Shift+F5, Shift+F6: View > Console, Lyrics, Panel, Video, Big Time, Sysx;
  # F3: Insert > Marker.
  cat >"$HEARTHDESK_HOME/KeyBindings.txt" <<'KEYS'
29 command 106
35 command 127
53 command 154
59 command 193
40 command 128
43 command 108
32 command 151
KEYS
fi
if [ "$scenario" = names ]; then
  # A double-click on a MIDI clip opens the event list (viewer 2) instead of the piano roll.
  cat >"$HEARTHDESK_HOME/settings-user.reg" <<'REG'
HEARTHDESK-SETTINGS 1
[Software\Tunemill Music Software\Tunemill Hearthdesk Demo\8.0\Track View]
dword MidiViewer=2
REG
fi
e2e_start_jackd "hd-e2e-views-$scenario"

# Frames of every note-on and note-off of the file by mido, from its first note-on.
/usr/bin/python3 - "$file" >"$work/expected.txt" <<'PY'
import sys, mido
from fractions import Fraction
mid = mido.MidiFile(sys.argv[1])
seconds, us = Fraction(0), 500000
for msg in mido.merge_tracks(mid.tracks):
    seconds += Fraction(msg.time * us, 1000000 * mid.ticks_per_beat)
    if msg.type == 'set_tempo':
        us = msg.tempo
    if msg.type in ('note_on', 'note_off'):
        on = msg.type == 'note_on' and msg.velocity > 0
        print(int(on), msg.channel, msg.note, int(seconds * 48000 + Fraction(1, 2)))
PY
# check_heard.py EXPECTED CAPTURED: every note-on mido puts before the last one heard is heard on
# its frame (counted from the first), nothing else is, and every note heard ends.
cat >"$work/check_heard.py" <<'PY'
import sys
from collections import Counter
rows = [tuple(map(int, l.split())) for l in open(sys.argv[1]) if l.strip()]
first = next(f for on, ch, key, f in rows if on)
expected = [(on, ch, key, f - first) for on, ch, key, f in rows]
got = []
for line in open(sys.argv[2]):
    p = line.split()
    if p and p[0] == 'lost':
        sys.exit('the capture client lost messages')
    if len(p) == 4 and int(p[1], 16) & 0xF0 in (0x80, 0x90):
        status, key, vel = int(p[1], 16), int(p[2], 16), int(p[3], 16)
        got.append((int(status & 0xF0 == 0x90 and vel > 0), status & 15, key, int(p[0])))
ons = [r for r in got if r[0]]
if len(ons) < 20:
    sys.exit('%d note-ons heard: too few to tell' % len(ons))
start = ons[0][3]
got = [(on, ch, key, f - start) for on, ch, key, f in got]
last = max(f for on, ch, key, f in got if on)
want_on = Counter(r for r in expected if r[0] and r[3] <= last)
got_on = Counter(r for r in got if r[0])
want_off = Counter(r for r in expected if not r[0] and r[3] <= last)
got_off = Counter(r for r in got if not r[0])
sounding = Counter()
for on, ch, key, f in sorted(got, key=lambda r: (r[3], r[0])):
    sounding[(ch, key)] += 1 if on else -1
problems = [(what, sorted(c.elements())[:6]) for what, c in
            (('missing note-ons', want_on - got_on), ('note-ons not in the file', got_on - want_on),
             ('missing note-offs', want_off - got_off)) if c]
if any(v > 0 for v in sounding.values()):
    problems.append(('notes left sounding', [k for k, v in sounding.items() if v > 0][:6]))
print('%d note-ons and %d note-offs heard over %d frames' % (sum(got_on.values()), sum(got_off.values()), last))
if problems:
    sys.exit('; '.join('%s %s' % p for p in problems))
PY

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_find_clip e2e_quit e2e_launch e2e_activate_main e2e_window wait_trace count wait_more key geometry)
work="$work"; file="$file"; grab="$grab"; out="$out"; screentext="$screentext"; capture="$capture"
e2e_finder="$e2e_finder"; scenario="$scenario"
shot() { "\$grab" "\$out/e2e-views-\$scenario-\$1.png" || true; }
# The screen searched for texts in the program's interface font; fails naming what is missing.
see() {  # [--any] [--region X,Y,W,H] text...
  local opts=()
  while [ "\${1#--}" != "\$1" ]; do
    opts+=("\$1"); [ "\$1" = --region ] && { shift; opts+=("\$1"); }; shift
  done
  "\$grab" "\$work/screen.png"
  "\$screentext" "\${opts[@]}" "\$work/screen.png" "\$@" && return 0
  cp "\$work/screen.png" "\$out/e2e-views-\$scenario-unseen.png"
  echo "not on the screen (see e2e-views-\$scenario-unseen.png)"; return 1
}
ran() {  # command id: how often the trace tells it ran
  grep -c "^command \$1 " "\$work/trace" 2>/dev/null | grep -v refused || true
}
run_key() {  # key command: the key, then until the command has run once more
  local before
  before=\$(grep -c "^command \$2 [^r]" "\$work/trace" || true)
  key "\$1"
  for _ in \$(seq 1 80); do [ "\$(grep -c "^command \$2 [^r]" "\$work/trace" || true)" -gt "\$before" ] && return 0; sleep 0.1; done
  echo "the key \$1 did not run command \$2"; tail -20 "\$work/trace"; return 1
}
# The ports are listed again until both show: a jack_lsp turned away by a loaded server lists
# nothing, which is not yet a missing port.
start_capture() {  # file
  "\$capture" hdviewscap "\$1" 2>>"\$work/capture.log" &
  capture_pid=\$!
  local port="" ports
  for _ in \$(seq 1 100); do
    ports=\$(jack_lsp 2>/dev/null || true)
    port=\$(grep -E '^hearthdesk[^:]*:out_1\$' <<<"\$ports" | head -1 || true)
    [ -n "\$port" ] && grep -q '^hdviewscap:capture\$' <<<"\$ports" && break
    sleep 0.1
  done
  [ -n "\$port" ] || { echo "the program has no output port"; jack_lsp; return 1; }
  jack_connect "\$port" hdviewscap:capture
}
stop_capture() { kill "\$capture_pid" 2>/dev/null || true; wait "\$capture_pid" 2>/dev/null || true; }

case \$scenario in
names)
  e2e_launch "$program" "\$file"
  at=\$(e2e_find_clip "\$grab" "\$out/e2e-views-names-noclip.png")
  # The first clip is "Melody 1"'s: 72, 67, 69, 64, ... (C 6, G 5, A 5, E 5).
  xdotool mousemove \$at click --repeat 2 --delay 80 1
  sleep 2
  shot eventlist
  see "E 5" "C 6" "G 5" "A 5"
  # View > Piano Roll on the same track; the pointer over its notes.
  run_key F5 32803
  sleep 2
  xdotool mousemove 640 450
  sleep 0.3
  xdotool mousemove 660 460
  sleep 0.5
  shot pianoroll
  # Every pitch's name with its number, in both spellings of a black key: the read-out's second line.
  mapfile -t names < <(/usr/bin/python3 -c "
for k in range(128):
    n = ['C ', 'C#', 'D ', 'Eb', 'E ', 'F ', 'F#', 'G ', 'Ab', 'A ', 'Bb', 'B '][k % 12]
    for s in [n] + ([{'C#': 'Db', 'Eb': 'D#', 'F#': 'Gb', 'Ab': 'G#', 'Bb': 'A#'}[n]] if n[1] != ' ' else []):
        print('%s%d (%d)' % (s, k // 12, k))
")
  see --any --region 0,100,200,120 "\${names[@]}" | grep '^found' | tee "\$work/readout.txt"
  ;;
tempo)
  e2e_launch "$program" "\$file"
  e2e_activate_main
  run_key F3 32911
  run_key F3 32911
  run_key F9 32882
  wait_trace '^view button 33168 '
  sleep 1
  read -r x y w h <<<"\$(grep '^view button 33168 ' "\$work/trace" | tail -1 | cut -d' ' -f4-)"
  xdotool mousemove \$((x + w / 2)) \$((y + h / 2)) click 1
  sleep 1
  shot list
  read -r x y w h <<<"\$(grep '^view button 33165 ' "\$work/trace" | tail -1 | cut -d' ' -f4-)"
  xdotool mousemove \$((x + w / 2)) \$((y + h / 2)) click 1
  dialog=""
  for _ in \$(seq 1 50); do
    dialog=\$(xdotool search --onlyvisible --name '^Tempo\$' 2>/dev/null | head -1 || true)
    [ -n "\$dialog" ] && break
    sleep 0.1
  done
  [ -n "\$dialog" ] || { shot nodialog; echo "no Tempo dialog"; exit 1; }
  sleep 0.5
  shot dialog
  xdotool key ctrl+a
  xdotool type "90.00"
  xdotool key Return
  sleep 1
  shot inserted
  read -r lx ly lw lh <<<"\$(grep '^view pane tempo-list ' "\$work/trace" | tail -1 | cut -d' ' -f4-)"
  see --region "\$lx,\$ly,\$lw,\$lh" "3:01:000" "90.00"
  ;;
print)
  e2e_launch "$program" "\$file"
  e2e_activate_main
  run_key F6 32875
  sleep 1.5
  # Window > 1: the song's track window; Window > 2: the staff again.
  key alt+w
  key 1
  sleep 0.5
  key alt+w
  sleep 0.3
  shot window-menu
  key 2
  sleep 0.8
  key alt+f
  sleep 0.5
  shot file-menu
  key Escape
  sleep 0.3
  before=\$(grep -c '^command 57607 ' "\$work/trace" || true)
  key F11
  for _ in \$(seq 1 50); do [ "\$(grep -c '^command 57607 ' "\$work/trace" || true)" -gt "\$before" ] && break; sleep 0.1; done
  grep '^command 57607 ' "\$work/trace" | tail -1 | tee "\$work/print.txt" ||
    { shot not-printed; echo "the Print key ran nothing: Print stayed disabled after the Window menu's switch"; exit 1; }
  sleep 1
  shot print-dialog
  key Escape
  grep -q '^command 57607 refused' "\$work/trace" && { echo "Print was refused after the Window menu's switch"; exit 1; }
  grep -q '^command 57607 &Print' "\$work/trace" || { echo "Print did not run"; exit 1; }
  ;;
keys)
  e2e_launch "$program" "\$file"
  e2e_activate_main
  for view in "F5 32803 pianoroll" "F6 32875 staff" "F7 32801 eventlist" "F8 32802 audio"; do
    read -r vkey vcommand vname <<<"\$view"
    run_key "\$vkey" "\$vcommand"
    sleep 1.5
    run_key w 32798
    start_capture "\$work/heard-\$vname.txt"
    run_key space 32797
    sleep 5
    shot "\$vname-playing"
    stops=\$(count '^transport stopped at ')
    run_key space 32797
    wait_more '^transport stopped at ' "\$stops" 50
    sleep 0.5
    stop_capture
    echo "\$vname:"
    /usr/bin/python3 "\$work/check_heard.py" "\$work/expected.txt" "\$work/heard-\$vname.txt"
  done
  ;;
design)
  e2e_launch "$program" "\$file"
  e2e_activate_main
  key F9
  wait_trace '^panel view strips '
  click_at() {  # name: the middle of the widget or button NAME
    local x y w h
    read -r x y w h <<<"\$(geometry "\$1")"
    [ -n "\$h" ] || { echo "no geometry for \$1"; tail -20 "\$work/trace"; return 1; }
    xdotool mousemove "\$((x + w / 2))" "\$((y + h / 2))" click 1
    sleep 0.3
  }
  before=\$(count '^panel design 1')
  click_at 'button 4'
  wait_more '^panel design 1' "\$before"
  # Insert a button (the insert button of its kind, then a click on an empty place of the panel,
  # right of its strips).
  click_at 'button 9151'
  right=\$(grep '^panel geometry [0-9-]* strip ' "\$work/trace" | awk '{print \$(NF-3) + \$(NF-1)}' | sort -n | tail -1)
  top=\$(grep '^panel geometry [0-9-]* strip ' "\$work/trace" | awk '{print \$(NF-2)}' | sort -n | head -1)
  xdotool mousemove \$((right + 60)) \$((top + 60)) click 1
  wait_trace '^panel insert widgets '
  made=\$(grep '^panel insert widgets ' "\$work/trace" | tail -1 | awk '{print \$NF}')
  shot inserted
  # The Edit menu looked at once (Undo and Redo with their keys; nothing to redo yet), then undo
  # and redo by their keys, three rounds: each key undoes or redoes the insert.
  key alt+e
  sleep 0.5
  shot edit-menu
  key Escape
  step() {  # key what widgets
    local before
    before=\$(count "^panel \$2 ")
    key "\$1"
    wait_more "^panel \$2 " "\$before" 30 || { echo "\$1 did not \$2"; grep '^command 5764[34]' "\$work/trace" | tail -3; return 1; }
    grep "^panel \$2 " "\$work/trace" | tail -1 | grep -q "^panel \$2 ok widgets \$3\$" ||
      { echo "\$1: \$(grep "^panel \$2 " "\$work/trace" | tail -1), not \$3 widgets"; return 1; }
  }
  for round in 1 2 3; do
    step ctrl+z undo \$((made - 1))
    [ "\$round" = 1 ] && shot undone
    step ctrl+a redo "\$made"
  done
  shot redone
  echo "Ctrl+Z and Ctrl+A undid and redid the insert three times each"
  ;;
titles)
  e2e_launch "$program" "\$file"
  e2e_activate_main
  main=\$(e2e_window '^Hearthdesk' 10)
  title() { xdotool getwindowname "\$main"; }
  until_title() {  # pattern: until the main window's title matches
    for _ in \$(seq 1 60); do title | grep -q -- "\$1" && return 0; sleep 0.1; done
    echo "the title is \"\$(title)\", not \$1"; return 1
  }
  # The panel comes last: a new panel is a change of the song.
  views=("F2 Console" "F4 Lyrics" "F12 Video" "shift+F5 Big Time" "shift+F6 Sysx" "F10 Panel")
  for view in "\${views[@]}"; do
    read -r vkey vname <<<"\$view"
    key "\$vkey"
    if [ "\$vname" = Panel ]; then until_title " - \$vname"; else until_title "song\\.mid - \$vname"; fi
    title
  done
  shot unmodified
  key F3
  dialog=""
  for _ in \$(seq 1 50); do
    dialog=\$(xdotool search --onlyvisible --name '^Marker' 2>/dev/null | head -1 || true)
    [ -n "\$dialog" ] && break
    sleep 0.1
  done
  [ -n "\$dialog" ] || { shot nodialog; echo "no Marker dialog"; exit 1; }
  sleep 0.5
  xdotool key Return
  until_title 'song\.mid\* - '
  # The closed dialog left the keyboard nowhere (no window manager gives it back).
  e2e_activate_main
  # Each window of the song in turn from the Window menu (1 is the track window).
  seen=""
  for n in 1 2 3 4 5 6 7; do
    key alt+w
    key "\$n"
    sleep 0.4
    seen+="\$(title)"\$'\n'
  done
  echo "\$seen"
  for view in "\${views[@]}"; do
    read -r vkey vname <<<"\$view"
    grep -q -- "song\\.mid\\* - \$vname" <<<"\$seen" || { shot unmarked; echo "\$vname: no mark"; exit 1; }
  done
  shot modified
  ;;
esac
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"
echo "scenario $scenario passed"

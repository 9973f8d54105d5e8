#!/usr/bin/env bash
# End to end under Xvfb as a new user (fresh settings, a private JACK server): notes played into
# the program's MIDI input by a client of its own (the input chosen in the settings) are recorded
# into a new song with R and Space; View > Event List (on a key) shows them, maximised. Ctrl+Z
# changes the song, not the windows: the list stays open and active, maximised, and shows the
# track as it is after the undo (no note); Ctrl+A brings the notes back into it. Then the
# maximised list is closed: the song's track window, used before it, becomes the active window,
# maximised in its turn. The main window's title tells the active window and whether it is
# maximised ("Hearthdesk - [title]"); the screen is grabbed after each step. Every check runs, so
# that a failure of one does not hide another.
# Usage: e2e_undo_windows.sh HEARTHDESK SCREENGRAB SCREENTEXT OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
screentext=$3
out=$4
source "$(dirname "$0")/../support/e2e.sh"
e2e_require Xvfb xdotool jackd jack_lsp
/usr/bin/python3 -c 'import jack' 2>/dev/null || { echo "SKIP: python3-jack-client is not available"; exit 77; }
e2e_workdir
mkdir -p "$out" "$HEARTHDESK_HOME"
e2e_start_jackd hd-e2e-undowin

# The player: a note on every half second, off a quarter second later, a semitone higher each time.
keys=hdundokeys
cat >"$work/keys.py" <<'PY'
import sys, jack
client = jack.Client(sys.argv[1])
port = client.midi_outports.register('out')
state = {'frame': 0, 'on': False, 'key': 60}
@client.set_process_callback
def process(frames):
    port.clear_buffer()
    quarter = client.samplerate // 4
    for i in range(frames):
        if (state['frame'] + i) % quarter:
            continue
        if state['on']:
            port.write_midi_event(i, (0x80, state['key'], 0))
            state['key'] = 60 + (state['key'] - 59) % 12
        else:
            port.write_midi_event(i, (0x90, state['key'], 100))
        state['on'] = not state['on']
    state['frame'] += frames
with client:
    print('ready', flush=True)
    sys.stdin.read()
PY
# Runs until its input closes (at the script's end).
exec 7> >(/usr/bin/python3 "$work/keys.py" "$keys" >"$work/keys.log" 2>&1)
for _ in $(seq 1 100); do jack_lsp 2>/dev/null | grep -q "^$keys:out\$" && break; sleep 0.1; done
jack_lsp 2>/dev/null | grep -q "^$keys:out\$" || { echo "the player has no port"; cat "$work/keys.log"; exit 1; }

# The player's port is the MIDI input; the song goes to the program's own port. F7 is View > Event
# List (slot 44, the bindable command 74).
printf '[Options]\nAutoConfigureMidi=0\n[MIDI Input Devices]\n0=%s:out\n' "$keys" >"$HEARTHDESK_HOME/RODOVI.INI"
printf '44 command 74\n' >"$HEARTHDESK_HOME/KeyBindings.txt"

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_quit e2e_launch e2e_activate_main e2e_wait_trace)
work="$work"
failed=0
key() { xdotool key --clearmodifiers "\$@"; sleep 0.3; }
shot() { "$grab" "$out/e2e-undowin-\$1.png" || true; }
title() { xdotool getwindowname "\$(xdotool search --onlyvisible --name '^Hearthdesk' | head -1)"; }
fail() { echo "FAIL: \$*"; failed=1; }
# The active window, by the main window's title; brackets: it is maximised.
expect_active() {  # step title
  local now
  for _ in \$(seq 1 20); do now=\$(title); [ "\$now" = "Hearthdesk - [\$2]" ] && break; sleep 0.1; done
  echo "\$1: \$now"
  [ "\$now" = "Hearthdesk - [\$2]" ] || fail "\$1: the main window's title is '\$now', not 'Hearthdesk - [\$2]'"
}
# Whether the event list's Kind column shows a note.
notes_shown() {
  "$grab" "\$work/screen.png" && "$screentext" "\$work/screen.png" Note >/dev/null
}

e2e_launch "$program"
for _ in \$(seq 1 100); do jack_lsp -c 2>/dev/null | grep -q '^   hearthdesk:in_1\$' && break; sleep 0.1; done
e2e_activate_main
key ctrl+n
e2e_wait_trace '^done 57600' 1
sleep 0.5
# Recorded into the new song's current track.
key r
e2e_wait_trace '^command 32796 ' 1
sleep 3
key space
e2e_wait_trace '^recording 1 takes' 1
sleep 0.5
shot recorded
key F7
e2e_wait_trace '^done 32801' 1
sleep 1
shot list
list="(Untitled)* - Event List - Track 1"
expect_active "the list opened" "\$list"
notes_shown || fail "the list shows no recorded note"

key ctrl+z
e2e_wait_trace '^done 57643' 1
sleep 1
shot undone
expect_active "after Undo" "\$list"
! notes_shown || fail "the list still shows notes after Undo"

key ctrl+a
e2e_wait_trace '^done 57644' 1
sleep 1
shot redone
expect_active "after Redo" "\$list"
notes_shown || fail "the list shows no note after Redo"

# The maximised list closed by its close button, the last at the menu bar's right end: the song's
# track window takes over, maximised.
main=\$(xdotool search --onlyvisible --name '^Hearthdesk' | head -1)
eval "\$(xdotool getwindowgeometry --shell "\$main")"
xdotool mousemove \$((X + WIDTH - 11)) \$((Y + 9)) click 1
sleep 1
shot closed
expect_active "the list closed" "(Untitled)* - Track"
e2e_quit
exit \$failed
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"
echo "Undo and Redo of the take changed the list, not the windows; the closed list left the track window maximised"

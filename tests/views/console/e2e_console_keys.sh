#!/usr/bin/env bash
# End to end under Xvfb with a private JACK server: the real program opens a MIDI file, View >
# Console opens the console, and xdotool types the console's letter keys. A, C, P, U and Y (each
# twice) flip exactly their own tool-bar button, as the trace's tool-bar lines after each command
# show; S takes a snapshot and leaves the buttons alone; M opens the Module Manager, which Escape
# closes. The console with its tool bar goes to pictures before the keys, after each toggle once,
# with the Module Manager open and at the end.
# Usage: e2e_console_keys.sh HEARTHDESK SCREENGRAB OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
out=$3
source "$(dirname "$0")/../../support/e2e.sh"
e2e_require Xvfb xdotool jackd
e2e_song /usr/share/planetblupi/music/music000.mid
mkdir -p "$out" "$HEARTHDESK_HOME"
# Bound keys (slot F9 50) for View > Console (an index into the bindable commands).
printf '50 command 106\n' >"$HEARTHDESK_HOME/KeyBindings.txt"
printf '[Options]\nAutoConfigureMidi=0\n' >"$HEARTHDESK_HOME/RODOVI.INI"
e2e_start_jackd hd-e2e-keys

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_quit e2e_launch e2e_activate_main)
work="$work"; file="$file"; grab="$grab"; out="$out"
wait_trace() {  # pattern [tenths]
  for _ in \$(seq 1 "\${2:-100}"); do grep -q "\$1" "\$work/trace" 2>/dev/null && return 0; sleep 0.1; done
  echo "the trace never showed: \$1"; tail -30 "\$work/trace" "\$work/program.log" 2>/dev/null; return 1
}
lines() { grep -c "\$1" "\$work/trace" 2>/dev/null || true; }
# A letter to the console, then until the trace tells of the command it posts once more.
press() {  # key command
  local before
  before=\$(lines "^console command \$2 ")
  xdotool key --clearmodifiers "\$1"
  for _ in \$(seq 1 50); do [ "\$(lines "^console command \$2 ")" -gt "\$before" ] && return 0; sleep 0.1; done
  echo "the key \$1 did not run command \$2"; tail -20 "\$work/trace"; return 1
}

e2e_launch "$program" "\$file"
e2e_activate_main
sleep 0.5
xdotool key --clearmodifiers F9
wait_trace '^console geometry track 0 volume '
sleep 1
"\$grab" "\$out/e2e-console-keys-before.png" || true
for round in 1 2; do
  for key in a c p u y; do
    case \$key in a) id=33012;; c) id=33050;; p) id=32989;; u) id=33029;; y) id=32990;; esac
    press "\$key" "\$id"
  done
  # After the first round every toggle is the other way round.
  [ "\$round" = 2 ] || { sleep 0.5; "\$grab" "\$out/e2e-console-keys-flipped.png" || true; }
done
press s 33013
# M opens the Module Manager; Escape closes it, and then the command is done.
xdotool key --clearmodifiers m
dialog=""
for _ in \$(seq 1 50); do
  dialog=\$(xdotool search --onlyvisible --name '^Module Manager\$' 2>/dev/null | head -1 || true)
  [ -n "\$dialog" ] && break
  sleep 0.1
done
[ -n "\$dialog" ] || { "\$grab" "\$out/e2e-console-keys-nomodules.png" || true; echo "M opened no Module Manager"; exit 1; }
sleep 0.5
"\$grab" "\$out/e2e-console-keys-modules.png" || true
xdotool windowactivate --sync "\$dialog" 2>/dev/null || true
xdotool key --clearmodifiers Escape
wait_trace '^console command 32981 ' 50
sleep 0.5
"\$grab" "\$out/e2e-console-keys-after.png" || true
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"

# Each toggle's line differs from the line before it in its own button alone; the snapshot's
# line equals the line before it.
/usr/bin/python3 - "$work/trace" <<'PY'
import sys
rows = []
for line in open(sys.argv[1]):
    p = line.split()
    if line.startswith('console command ') and 'toolbar' in p:
        rows.append((int(p[2]), dict(kv.split('=') for kv in p[p.index('toolbar') + 1:])))
toggles = {33012, 33050, 32989, 33029, 32990}
print('commands:', [c for c, _ in rows])
if len(rows) < 12:
    sys.exit('too few commands ran: %d' % len(rows))
for (_, before), (command, after) in zip(rows, rows[1:]):
    changed = {int(k) for k in after if after[k] != before.get(k)}
    want = {command} if command in toggles else set()
    if changed != want:
        sys.exit('command %d changed the buttons %s' % (command, sorted(changed)))
flipped = {c for c, _ in rows[1:] if c in toggles}
if flipped != toggles:
    sys.exit('not every toggle was seen flipping: %s' % sorted(flipped))
print('every letter ran its command; each toggle flipped its own button alone')
PY

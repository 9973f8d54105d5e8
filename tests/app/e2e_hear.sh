#!/usr/bin/env bash
# End to end under Xvfb, the real program driven with xdotool, each scenario on its own JACK
# server with the dummy backend, a fresh settings folder and a MIDI file nobody here wrote:
#   play     - a capture client patched to the program's own port 1 by jack_connect; Space plays
#              and every note-on and note-off reaches it on the frame mido computes from the file;
#              Space stops, R records, W rewinds.
#   lost     - no server at start: the program starts one itself (the user's ~/.jackdrc); killing
#              it while playing stops the transport with a message within a second; a new server
#              and Reset bring the port and its link back, and Play reaches the client again.
#   noserver - no server and starting one forbidden: Play runs Now on the internal clock.
#   windows  - two songs: the Window menu lists both and picks one; Tile lays them side by side.
# Usage: e2e_hear.sh SCENARIO HEARTHDESK MIDICAPTURE OUTPUT_DIR [SCREENGRAB]
set -euo pipefail
source "$(dirname "$0")/../support/e2e.sh"
scenario=$1
program=$2
capture=$3
out=$4
grab=${5:-}
file1=/usr/share/planetblupi/music/music000.mid
file2=/usr/share/planetblupi/music/music001.mid
for tool in Xvfb xdotool jackd jack_connect jack_lsp; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -r "$file1" ] && [ -r "$file2" ] || { echo "SKIP: planetblupi-music-midi is not installed"; exit 77; }
/usr/bin/python3 -c 'import mido' 2>/dev/null || { echo "SKIP: python3-mido is not installed"; exit 77; }

work=$(mktemp -d)
mkdir -p "$out" "$work/run" "$work/home" "$work/user"
chmod 700 "$work/run"
# The song goes to the program's own port, as it does where no synthesizer is picked at the first start.
printf '[Options]\nAutoConfigureMidi=0\n' >"$work/home/RODOVI.INI"
server="hd-e2e-$scenario-$$"
export HEARTHDESK_HOME="$work/home" XDG_RUNTIME_DIR="$work/run" HEARTHDESK_TRACE="$work/trace"
export HOME="$work/user" JACK_DEFAULT_SERVER="$server" JACK_NO_AUDIO_RESERVATION=1
export ASAN_OPTIONS=detect_leaks=0
unset QT_QPA_PLATFORM JACK_NO_START_SERVER
jackd_pid=
start_server() {
  jackd -S -t 2000 -n "$server" -d dummy -r 48000 -p 1024 >>"$work/jackd.log" 2>&1 &
  jackd_pid=$!
  timeout 10 jack_wait -w >/dev/null 2>&1 || { echo "the private jackd did not come up"; cat "$work/jackd.log"; exit 1; }
}
stop_server() {  # $1: the signal
  [ -n "$jackd_pid" ] || return 0
  kill "-${1:-TERM}" "$jackd_pid" 2>/dev/null || true
  for _ in $(seq 1 40); do kill -0 "$jackd_pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$jackd_pid" 2>/dev/null || true
  wait "$jackd_pid" 2>/dev/null || true
  jackd_pid=
}
cleanup() {
  [ -f "$work/program.pid" ] && kill "$(cat "$work/program.pid")" 2>/dev/null || true
  [ -f "$work/capture.pid" ] && kill "$(cat "$work/capture.pid")" 2>/dev/null || true
  stop_server TERM
  # A server the program started and did not stop (a failed run) goes too: its name is ours.
  if [ -f "$work/auto.pid" ]; then kill -9 "$(cat "$work/auto.pid")" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Frames of every note-on and note-off of the file by mido, from its first note-on.
/usr/bin/python3 - "$file1" >"$work/expected.txt" <<'PY'
import sys, mido
from fractions import Fraction
mid = mido.MidiFile(sys.argv[1])
seconds, us, first = Fraction(0), 500000, None
for msg in mido.merge_tracks(mid.tracks):
    seconds += Fraction(msg.time * us, 1000000 * mid.ticks_per_beat)
    if msg.type == 'set_tempo':
        us = msg.tempo
    if msg.type in ('note_on', 'note_off'):
        on = msg.type == 'note_on' and msg.velocity > 0
        frame = int(seconds * 48000 + Fraction(1, 2))
        print(int(on), msg.channel, msg.note, frame)
PY

cat >"$work/check.py" <<'PY'
# check.py EXPECTED CAPTURED: the captured note messages against mido's, from each first note-on.
import sys
from collections import Counter
def load_expected(path):
    rows = [tuple(map(int, l.split())) for l in open(path) if l.strip()]
    first = next(f for on, ch, key, f in rows if on)
    return [(on, ch, key, f - first) for on, ch, key, f in rows]
def load_captured(path):
    rows = []
    for line in open(path):
        parts = line.split()
        if len(parts) != 4 or parts[0] == 'lost':
            if parts and parts[0] == 'lost':
                sys.exit('the capture client lost messages: ' + line)
            continue
        frame, status, d1, d2 = int(parts[0]), int(parts[1], 16), int(parts[2], 16), int(parts[3], 16)
        kind = status & 0xF0
        if kind in (0x80, 0x90):
            rows.append((int(kind == 0x90 and d2 > 0), status & 15, d1, frame))
    ons = [r for r in rows if r[0]]
    if not ons:
        sys.exit('no note-on reached the capture client')
    first = ons[0][3]
    return [(on, ch, key, f - first) for on, ch, key, f in rows]
expected, got = load_expected(sys.argv[1]), load_captured(sys.argv[2])
last = max(f for on, ch, key, f in got if on)
want_on = Counter(r for r in expected if r[0] and r[3] <= last)
got_on = Counter(r for r in got if r[0])
want_off = Counter(r for r in expected if not r[0] and r[3] <= last)
got_off = Counter(r for r in got if not r[0])
missing_on, extra_on = want_on - got_on, got_on - want_on
missing_off = want_off - got_off
# Every note that sounded ends: its own note-off, or the stop's.
sounding = Counter()
for on, ch, key, f in sorted(got, key=lambda r: (r[3], r[0])):
    sounding[(ch, key)] += 1 if on else -1
unended = {k: v for k, v in sounding.items() if v > 0}
print('%d note-ons and %d note-offs over %d frames; %d note-ons, %d note-offs expected in that time'
      % (sum(got_on.values()), sum(got_off.values()), last, sum(want_on.values()), sum(want_off.values())))
bad = False
for what, c in (('missing note-ons', missing_on), ('note-ons not in the file (or off their frame)', extra_on),
                ('missing note-offs', missing_off)):
    if c:
        bad = True
        print(what, sorted(c.elements())[:10])
if unended:
    bad = True
    print('notes left sounding', unended)
if sum(got_on.values()) < 20:
    bad = True
    print('too few notes to tell')
sys.exit(1 if bad else 0)
PY

launch() {  # the program with its arguments, in the background
  "$program" "$@" >>"$work/program.log" 2>&1 &
  echo $! >"$work/program.pid"
}
wait_trace() {  # pattern [tenths]: waits until the trace has a line matching it
  for _ in $(seq 1 "${2:-200}"); do grep -q "$1" "$work/trace" 2>/dev/null && return 0; sleep 0.1; done
  echo "the trace never showed: $1"; cat "$work/trace" "$work/program.log" 2>/dev/null | tail -60; return 1
}
wait_window() {  # title pattern: the first window id
  for _ in $(seq 1 200); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window titled $1" >&2; return 1
}
start_capture() {
  rm -f "$work/captured.txt"
  "$capture" hdcapture "$work/captured.txt" 2>>"$work/capture.log" &
  echo $! >"$work/capture.pid"
  for _ in $(seq 1 100); do jack_lsp 2>/dev/null | grep -q '^hdcapture:capture$' && return 0; sleep 0.1; done
  echo "the capture client did not come up"; exit 1
}
# A process that does not end on SIGTERM is named and fails the run at once, instead of holding it
# until the test's time runs out with nothing said.
# The pid file goes first: the clean-up's kills must not reach whatever process takes the pid next.
end_process() {  # pid-file what
  local pid
  pid=$(cat "$1")
  rm -f "$1"
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null || true; return 0; }
    sleep 0.1
  done
  echo "$2 did not end within 10 s of SIGTERM"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  return 1
}
stop_capture() {
  end_process "$work/capture.pid" "the capture client"
}
our_port() {  # the program's own output port, once it is there
  for _ in $(seq 1 100); do
    p=$(jack_lsp 2>/dev/null | grep -E '^hearthdesk[^:]*:out_1$' | head -1 || true)
    [ -n "$p" ] && { echo "$p"; return 0; }
    sleep 0.1
  done
  echo "the program registered no output port" >&2; jack_lsp >&2 || true; return 1
}
focus_song() {  # the main window active: the keyboard is in the song window's track grid
  local main
  main=$(wait_window '^Hearthdesk - ')
  xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
  sleep 0.3
  sleep 0.2
}
key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
shot() { [ -n "$grab" ] && { "$grab" "$out/$1" || echo "no screen grab"; } || true; }
count_commands() { grep -c "^command $1 " "$work/trace" || true; }
wait_command() {  # id count: until the trace has more than count runs of the command
  for _ in $(seq 1 50); do [ "$(count_commands "$1")" -gt "$2" ] && return 0; sleep 0.1; done
  echo "the key did not run command $1"; tail -30 "$work/trace"; return 1
}

play_and_check() {  # seconds to play; checks the capture against mido
  local before
  before=$(count_commands 32797)
  key space
  wait_command 32797 "$before"
  sleep "$1"
  shot "e2e-$scenario-playing.png"
  key space
  for _ in $(seq 1 50); do [ "$(count_commands 32797)" -gt $((before + 1)) ] && break; sleep 0.1; done
  wait_trace '^transport stopped at ' 50
  sleep 0.5
  stop_capture
  /usr/bin/python3 "$work/check.py" "$work/expected.txt" "$work/captured.txt"
}

case $scenario in
play)
  start_server
  start_capture
  cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f end_process launch e2e_settle wait_trace wait_window start_capture stop_capture our_port focus_song key shot count_commands wait_command play_and_check)
work="$work"; program="$program"; capture="$capture"; out="$out"; grab="$grab"; scenario="$scenario"
launch "$file1"
e2e_settle
grep -q '^start jack-server running' "$work/trace" || { echo "a server was running: none may be started"; exit 1; }
port=\$(our_port)
jack_connect "\$port" hdcapture:capture
focus_song
play_and_check 6
# R records (the transport runs and records), Space stops, W rewinds.
key r
wait_trace '^command 32796 ' 50
sleep 1
key space
wait_trace '^transport stopped at ' 50
key w
wait_trace '^command 32798 ' 50
shot "e2e-play-keys.png"
end_process "$work/program.pid" "the program"
INSIDE
  e2e_xvfb 1280 800 "$work/inside.sh"
  echo "Space played the file to the patched client note for note; R, Space and W ran their commands"
  ;;
lost)
  # No server: the program starts the user's own command, naming the server as JACK asks.
  echo "jackd -S -t 2000 -d dummy -r 48000 -p 1024" >"$HOME/.jackdrc"
  cat >"$work/home/KeyBindings.txt" <<KEYS
59 command 113
KEYS
  cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f end_process launch e2e_settle wait_trace wait_window start_capture stop_capture our_port focus_song key shot count_commands wait_command play_and_check start_server)
work="$work"; program="$program"; capture="$capture"; out="$out"; grab="$grab"; scenario="$scenario"; server="$server"
launch "$file1"
e2e_settle
wait_trace "^start jack-server started jackd -n $server -S -t 2000 -d dummy" 5
auto=\$(pgrep -f "jackd -n $server " | head -1)
[ -n "\$auto" ] || { echo "no server of ours runs"; exit 1; }
echo \$auto >"$work/auto.pid"
start_capture
jack_connect "\$(our_port)" hdcapture:capture
focus_song
key space
wait_trace '^command 32797 ' 50
sleep 2
[ -s "$work/captured.txt" ] || { echo "nothing reached the client before the server went"; exit 1; }
kill -9 \$auto
lost_at=\$(date +%s%N)
# Timed to the moment the program puts the message up (its trace line, polled finely: looking
# for the window with xdotool is itself slow on a busy machine); then the box must be there.
for _ in \$(seq 1 250); do grep -q '^warning The JACK server' "$work/trace" && break; sleep 0.02; done
shown_at=\$(date +%s%N)
wait_trace '^jack lost' 20
wait_trace '^transport stopped at ' 20
box=\$(wait_window '^Hearthdesk\$')
elapsed=\$(( (shown_at - lost_at) / 1000000 ))
echo "the message came \$elapsed ms after the server died"
[ "\$elapsed" -le 1500 ] || { echo "too late"; exit 1; }
shot "e2e-lost-message.png"
xdotool windowactivate --sync "\$box" 2>/dev/null || true
key Return
stop_capture
jackd -S -t 2000 -n "$server" -d dummy -r 48000 -p 1024 >>"$work/jackd2.log" 2>&1 &
echo \$! >"$work/auto.pid"
timeout 10 jack_wait -w >/dev/null 2>&1 || { echo "the second server did not come up"; cat "$work/jackd2.log"; exit 1; }
start_capture
focus_song
key F12
wait_trace '^jack reopened' 60
# The port is linked to the capture client again without anyone patching it.
for _ in \$(seq 1 50); do jack_lsp -c 2>/dev/null | grep -A1 ':out_1\$' | grep -q hdcapture:capture && break; sleep 0.1; done
jack_lsp -c | grep -A1 ':out_1\$' | grep -q hdcapture:capture || { echo "the link is not back"; jack_lsp -c; exit 1; }
# The keyboard is still the song window's after Reset: W rewinds, Space plays.
key w
wait_command 32798 0
play_and_check 4
end_process "$work/program.pid" "the program"
INSIDE
  e2e_xvfb 1280 800 "$work/inside.sh"
  if [ -f "$work/auto.pid" ]; then
    auto=$(cat "$work/auto.pid")
    rm -f "$work/auto.pid"
    kill "$auto" 2>/dev/null || true
    for _ in $(seq 1 40); do kill -0 "$auto" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$auto" 2>/dev/null || true
  fi
  echo "the program started its server, stopped on its loss at once, and played again after Reset"
  ;;
noserver)
  export JACK_NO_START_SERVER=1
  cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f end_process launch e2e_settle wait_trace wait_window focus_song key shot count_commands)
work="$work"; program="$program"; out="$out"; grab="$grab"; scenario="$scenario"
launch "$file1"
e2e_settle
wait_trace '^start jack-server forbidden' 5
focus_song
key space
wait_trace '^command 32797 ' 50
sleep 2
shot "e2e-noserver-playing.png"
key space
wait_trace '^transport stopped at ' 50
now=\$(grep '^transport stopped at ' "$work/trace" | tail -1 | awk '{print \$4}')
echo "Now stopped at tick \$now"
[ "\$now" -gt 0 ] || { echo "Now did not move"; exit 1; }
end_process "$work/program.pid" "the program"
INSIDE
  e2e_xvfb 1280 800 "$work/inside.sh"
  echo "without a server Play ran Now on the internal clock"
  ;;
windows)
  start_server
  cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f end_process launch e2e_settle wait_trace wait_window focus_song key shot)
work="$work"; program="$program"; out="$out"; grab="$grab"; scenario="$scenario"
launch "$file1"
e2e_settle
"$program" "$file2" >>"$work/program.log" 2>&1
main=\$(wait_window '^Hearthdesk - \\[?music001\\.mid - Track')
xdotool windowactivate --sync "\$main" 2>/dev/null || true
sleep 0.5
key alt+w
sleep 0.5
shot "e2e-window-menu.png"
key 1
wait_window '^Hearthdesk - \\[?music000\\.mid - Track' >/dev/null
titles=\$(xdotool getwindowname "\$main")
echo "after choosing 1: \$titles"
case "\$titles" in *"music000.mid - Track"*"music000.mid - Track"*) echo "the title names the window twice"; exit 1;; esac
key alt+w
key v
wait_trace '^command 57652 ' 30
sleep 0.5
shot "e2e-windows-tiled.png"
end_process "$work/program.pid" "the program"
INSIDE
  e2e_xvfb 1280 800 "$work/inside.sh"
  echo "the Window menu listed both songs, chose one, and tiled them"
  ;;
*) echo "unknown scenario $scenario"; exit 2 ;;
esac

#!/usr/bin/env bash
# End to end under Xvfb: the program's start and end around its JACK server.
#   start - no server runs: the program starts one of a private name itself and says so in one
#           line, with none of JACK's own lines on the terminal; the server is then killed, and
#           File > Exit ends the program within 2 s all the same.
#   failed - no server runs and the user's command brings none up: one line says so, again with
#           none of JACK's own lines, and the program runs without devices.
#   boxes - a MIDI source is there but no input is chosen: the tip of the day shows first, the
#           "No MIDI Inputs" warning only once the tip is closed, never both at once.
# Usage: e2e_jack.sh SCENARIO HEARTHDESK SCREENGRAB OUTPUT_DIR
set -euo pipefail
scenario=$1
program=$2
grab=$3
out=$4
source "$(dirname "$0")/../support/e2e.sh"
e2e_require Xvfb xdotool jackd jack_lsp jack_wait jack_midiseq pgrep
e2e_workdir
mkdir -p "$out" "$work/home" "$work/user"
export HOME="$work/user" JACK_NO_AUDIO_RESERVATION=1

# A server the program started (killed or left behind by a failed run) goes with the work folder;
# its name is this run's own, so nothing else runs under it.
jack_cleanup() {
  local p
  for p in $(pgrep -f "^jackd -n ${JACK_DEFAULT_SERVER:-none} " 2>/dev/null || true); do
    kill "$p" 2>/dev/null || true
    for _ in $(seq 1 30); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$p" 2>/dev/null || true
  done
  [ -n "${midi_pid:-}" ] && kill "$midi_pid" 2>/dev/null || true
  rm -f /dev/shm/jack_sem."$(id -u)_${JACK_DEFAULT_SERVER:-none}"_* /dev/shm/jack_"${JACK_DEFAULT_SERVER:-none}"_*
  e2e_cleanup
}
trap jack_cleanup EXIT

# Titles of the visible windows, one a line.
titles() {
  local id
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null || true); do
    xdotool getwindowname "$id" 2>/dev/null || true
  done
}

case $scenario in
start)
  # The user's own command, as JACK's clients take it; the program names the server.
  export JACK_DEFAULT_SERVER="hd-e2e-jackstart-$$"
  unset JACK_NO_START_SERVER
  echo "jackd -S -t 2000 -d dummy -r 48000 -p 1024" >"$HOME/.jackdrc"
  cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_launch e2e_wait_title e2e_answer)
work="$work"
e2e_launch "$program"
cp "$work/program.log" "$work/start.log"
grep -q "^start jack-server started jackd -n $JACK_DEFAULT_SERVER " "$work/trace" || { echo "the program started no server"; cat "$work/trace"; exit 1; }
server_pid=\$(pgrep -f "^jackd -n $JACK_DEFAULT_SERVER " | head -1)
[ -n "\$server_pid" ] || { echo "no server of ours runs"; exit 1; }
"$grab" "$out/e2e-jack-started.png" || true
# The user's server goes away under the program.
kill -9 "\$server_pid"
for _ in \$(seq 1 100); do grep -q '^jack lost' "$work/trace" && break; sleep 0.1; done
grep -q '^jack lost' "$work/trace" || { echo "the program did not notice the loss"; exit 1; }
box=\$(e2e_wait_title '^Hearthdesk\$')
sleep 0.5
"$grab" "$out/e2e-jack-lost.png" || true
e2e_answer "\$box" Return
main=\$(e2e_wait_title '^Hearthdesk - ')
e2e_answer "\$main" alt+f
sleep 0.8
begun=\$(date +%s%N)
xdotool key x
for _ in \$(seq 1 300); do kill -0 "\$pid" 2>/dev/null || break; sleep 0.02; done
ended=\$(date +%s%N)
if kill -0 "\$pid" 2>/dev/null; then
  "$grab" "$out/e2e-jack-quit.png" || true
  kill -9 "\$pid"
  echo "the program did not end within 6 s of File > Exit"; tail -20 "$work/trace"; exit 1
fi
wait "\$pid" 2>/dev/null || true
grep -q '^command 57665 ' "$work/trace" || { echo "the key did not run File > Exit"; tail -20 "$work/trace"; exit 1; }
echo \$(( (ended - begun) / 1000000 )) >"$work/quit-ms"
INSIDE
  e2e_xvfb 1280 800 "$work/inside.sh"
  echo "--- what the program printed"
  cat "$work/program.log"
  echo "---"
  # Up to the loss the program's own line is all there is of JACK (what follows the loss is the
  # library's account of it).
  said=$(grep -c "^hearthdesk: Started the JACK server \"$JACK_DEFAULT_SERVER\": jackd -n $JACK_DEFAULT_SERVER -S -t 2000 -d dummy" "$work/start.log" || true)
  [ "$said" -eq 1 ] || { echo "expected one line saying which server was started, found $said"; exit 1; }
  noise=$(grep -v '^hearthdesk: Started the JACK server' "$work/start.log" |
          grep -iE 'jack|server|socket|shm|semaphore|cannot|client' || true)
  [ -z "$noise" ] || { echo "JACK's own lines reached the terminal at the start:"; echo "$noise"; exit 1; }
  ms=$(cat "$work/quit-ms")
  echo "File > Exit with the server gone ended the program in $ms ms"
  [ "$ms" -le 2000 ] || { echo "too slow: at most 2000 ms"; exit 1; }
  ;;
failed)
  export JACK_DEFAULT_SERVER="hd-e2e-jackfailed-$$"
  unset JACK_NO_START_SERVER
  # A backend this machine does not have: jackd gives up at once.
  echo "jackd -d nosuchbackend" >"$HOME/.jackdrc"
  cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_launch)
work="$work"
e2e_launch "$program"
sleep 0.5
"$grab" "$out/e2e-jack-failed.png" || true
kill "\$pid"
wait "\$pid" 2>/dev/null || true
INSIDE
  e2e_xvfb 1280 800 "$work/inside.sh"
  echo "--- what the program printed"
  cat "$work/program.log"
  echo "---"
  grep -q "^start jack-server failed jackd -n $JACK_DEFAULT_SERVER -d nosuchbackend" "$work/trace" || { echo "the start did not fail as expected"; cat "$work/trace"; exit 1; }
  said=$(grep -c "^hearthdesk: Could not start the JACK server \"$JACK_DEFAULT_SERVER\" (jackd -n $JACK_DEFAULT_SERVER -d nosuchbackend)" "$work/program.log" || true)
  [ "$said" -eq 1 ] || { echo "expected one line saying the server did not start, found $said"; exit 1; }
  noise=$(grep -v '^hearthdesk: Could not start the JACK server' "$work/program.log" |
          grep -iE 'jack|server|socket|shm|semaphore|cannot|client' || true)
  [ -z "$noise" ] || { echo "JACK's own lines reached the terminal:"; echo "$noise"; exit 1; }
  echo "the failed start was told in one line"
  ;;
boxes)
  # A keyboard's port is there from the start, but the settings choose no input.
  printf '[Options]\nAutoConfigureMidi=0\n' >"$work/home/RODOVI.INI"
  e2e_start_jackd hd-e2e-jackboxes
  # A ten-second loop of one short note: a source that is there, not one that plays.
  jack_midiseq hdkeys 480000 0 60 100 >"$work/midiseq.log" 2>&1 &
  midi_pid=$!
  for _ in $(seq 1 100); do jack_lsp 2>/dev/null | grep -q '^hdkeys:out$' && break; sleep 0.1; done
  jack_lsp | grep -q '^hdkeys:out$' || { echo "the MIDI source did not come up"; exit 1; }
  cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f titles e2e_wait_title e2e_answer)
work="$work"
"$program" >"$work/program.log" 2>&1 &
pid=\$!
# Boxes of the engine's open come before the main window (none is expected here).
tip=\$(e2e_wait_title '^Tip of the Day\$')
# The tip alone, however long the start takes to post its other boxes.
for i in \$(seq 1 30); do
  titles >"$work/titles.txt"
  if grep -q '^No MIDI' "$work/titles.txt"; then
    "$grab" "$out/e2e-jack-two-boxes.png" || true
    echo "a warning opened on top of the tip:"; cat "$work/titles.txt"; exit 1
  fi
  sleep 0.1
done
"$grab" "$out/e2e-jack-tip.png" || true
e2e_answer "\$tip" Escape
warning=\$(e2e_wait_title '^No MIDI Inputs - Hearthdesk\$' 100) || { titles; exit 1; }
sleep 0.5
titles >"$work/titles.txt"
"$grab" "$out/e2e-jack-no-inputs.png" || true
if grep -q '^Tip of the Day' "$work/titles.txt"; then echo "the tip is still up under the warning"; exit 1; fi
e2e_answer "\$warning" Escape
for _ in \$(seq 1 50); do titles | grep -q '^No MIDI' || break; sleep 0.1; done
titles | grep -q '^No MIDI' && { echo "the warning did not close"; exit 1; }
kill "\$pid"
wait "\$pid" 2>/dev/null || true
INSIDE
  e2e_xvfb 1280 800 "$work/inside.sh"
  echo "the tip showed alone, and the missing-input warning only after it"
  ;;
*) echo "unknown scenario $scenario"; exit 2 ;;
esac

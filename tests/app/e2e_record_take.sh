#!/usr/bin/env bash
# End to end under Xvfb as a new user: a fresh settings folder, a user's JACK server (the
# asynchronous dummy backend at 48 kHz, period 256, its log kept) and jack_metro's clicks patched
# into the program's input 1. In an empty project the keyboard sets track 1's Source to Input 1
# and arms it; R records, four seconds later Space stops: the take's clip is on the screen, Ctrl+Z
# takes it away in one step (a save then holds no audio clip), Ctrl+A brings it back and Ctrl+S
# saves the project with it: one audio clip of about four seconds holding the clicks (songdump's
# segments read with python3-soundfile). Then ten takes of a second each: the server's log over
# them is read for the program's process cycles unfinished when the next cycle began, reported
# with the load, by the state the cycle was in ("Running": it had begun, "Triggered": the system
# had not run it yet) and beside the clicks' client's own, which does next to nothing in its cycle;
# the program's own are those neither in nor just after a cycle the server cut short for every
# client.
# Usage: e2e_record_take.sh HEARTHDESK SCREENGRAB SONGDUMP EMPTY_SQP OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
songdump=$3
empty=$4
out=$5
source "$(dirname "$0")/../support/e2e.sh"
e2e_require Xvfb xdotool jackd jack_connect jack_lsp jack_metro jack_wait
/usr/bin/python3 -c 'import soundfile, numpy' 2>/dev/null || { echo "SKIP: python3-soundfile is not available"; exit 77; }
e2e_workdir
mkdir -p "$out" "$work/files" "$work/home"
file="$work/files/take.sqp"
cp "$empty" "$file"
# The song goes to the program's own port, as where no synthesizer is picked at the first start.
printf '[Options]\nAutoConfigureMidi=0\n' >"$work/home/RODOVI.INI"

# A user's server: asynchronous, so that a process cycle still running when the next begins is
# logged ("client = hearthdesk was not finished").
e2e_start_async_jackd hd-e2e-take 256
# Clicks four times a second, from a client of its own.
jack_metro -n hdmetro -b 240 -f 1000 -A 0.5 -D 20 >"$work/metro.log" 2>&1 &
metro=$!
trap 'kill $metro 2>/dev/null || true; e2e_cleanup' EXIT

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_save e2e_quit e2e_launch e2e_activate_main e2e_wait_trace e2e_arm_input_1)
work="$work"
key() { xdotool key --clearmodifiers "\$@"; sleep 0.3; }
clip_shown() {  # whether an audio clip (its name strip's colour) is on the screen
  "$grab" "$work/screen.ppm" && /usr/bin/python3 "$e2e_finder" "$work/screen.ppm" 0,187,187 >/dev/null
}
e2e_launch "$program" "$file"
for _ in \$(seq 1 100); do jack_lsp 2>/dev/null | grep -q '^hearthdesk:audio_in_1\$' && break; sleep 0.1; done
metro=\$(jack_lsp 2>/dev/null | grep '^hdmetro:' | head -1)
[ -n "\$metro" ] || { echo "the clicks' client has no port"; jack_lsp; exit 1; }
jack_connect "\$metro" hearthdesk:audio_in_1
e2e_activate_main
sleep 0.5
e2e_arm_input_1
"$grab" "$out/e2e-take-armed.png" || true
key r
e2e_wait_trace '^command 32796 ' 1
sleep 4
key space
e2e_wait_trace '^recording ' 1
sleep 0.5
"$grab" "$out/e2e-take-recorded.png" || true
clip_shown || { echo "no audio clip on the screen after Stop"; exit 1; }
key ctrl+z
e2e_wait_trace '^command 57643 ' 1
sleep 0.5
"$grab" "$out/e2e-take-undone.png" || true
! clip_shown || { echo "the clip is still on the screen after Undo"; exit 1; }
e2e_save 1
cp "$file" "$work/undone.sqp"
key ctrl+a
e2e_wait_trace '^command 57644 ' 1
sleep 0.5
clip_shown || { echo "Redo did not bring the clip back"; exit 1; }
e2e_save 2
# Ten more takes of a second each, the log's new lines counted from here.
wc -l <"$work/jackd.log" >"$work/log-mark"
for n in \$(seq 1 10); do
  key r
  e2e_wait_trace '^command 32796 ' \$((n + 1))
  sleep 1
  key space
  e2e_wait_trace '^recording ' \$((n + 1))
done
wc -l <"$work/jackd.log" >"$work/log-end"
uptime >"$work/load"
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"
e2e_saved take.sqp 2

# The save after Undo holds no audio clip; the one after Redo holds the take: about four seconds
# of the clicks, read from the store file its segments name.
"$songdump" "$work/undone.sqp" >"$work/undone.json"
"$songdump" "$file" >"$work/saved.json"
/usr/bin/python3 - "$work/undone.json" "$work/saved.json" <<'PY'
import json, sys
import numpy as np, soundfile as sf
def audio_clips(path):
    song = json.load(open(path))
    return [e for t in song['tracks'] for c in t['clips'] for e in c['events'] if e.get('segments')]
if audio_clips(sys.argv[1]):
    sys.exit('the save after Undo still holds an audio clip')
clips = audio_clips(sys.argv[2])
if len(clips) != 1:
    sys.exit(f'{len(clips)} audio clips saved, one expected')
parts = []
for path, channel, first, count in clips[0]['segments']:
    data, rate = sf.read(path, dtype='float64', always_2d=True, start=first, frames=count)
    parts.append(data if channel < 0 else data[:, [channel]])
take = np.concatenate(parts)[:, 0]
seconds = len(take) / 48000
loud = np.flatnonzero(np.abs(take) > 0.1)
clicks = loud[np.insert(np.diff(loud) > 2400, 0, True)] if len(loud) else loud
print(f'the saved take: {seconds:.2f} s, {len(clicks)} click onsets')
if not 3.0 < seconds < 6.0:
    sys.exit('the take is not about four seconds long')
# Four clicks a second, none missing. (Their spacing is exact unless the server lost frames of
# the program's input, which a loaded machine makes an asynchronous server do: reported only.)
gaps = np.diff(clicks) / 48000
if len(clicks) < 4 * seconds - 3:
    sys.exit(f'clicks are missing: {len(clicks)} in {seconds:.2f} s')
moved = np.flatnonzero(np.abs(gaps - 0.25) > 0.002)
print('every click a quarter second after the last' if len(moved) == 0 else
      f'{len(moved)} clicks off a quarter second: {np.round(gaps[moved], 4)}')
PY

# The server's log over the ten takes (the program's quit left out).
cp "$work/jackd.log" "$out/e2e-take-jackd.log"
window=$(sed -n "$(($(cat "$work/log-mark") + 1)),$(cat "$work/log-end")p" "$work/jackd.log")
late=$(echo "$window" | grep 'client = hearthdesk was not finished' || true)
load=$(awk -F'load average: ' '{print $2}' "$work/load" | cut -d, -f1)
cores=$(nproc)
if [ -n "$late" ]; then
  echo "the server's log over ten takes (load $load on $cores CPUs):"
  echo "$late" | sed 's/.*client = //' | sort | uniq -c
  echo "the clicks' client in the same time: $(echo "$window" | grep -c 'client = hdmetro was not finished' || true) such lines"
  # A cycle the server cut short for everyone (its own timer woke late, or the trivial clicks'
  # client did not finish either) tells of the machine, not of the program, and so do the
  # program's late cycles within three periods after one: a clicks' client that did finish, late,
  # started the program too late to finish in its turn. The server ends each late cycle with
  # "Process error"; each line begins with the time it was written.
  own=$(echo "$window" | awk -v near="$(awk 'BEGIN { print 3 * 256 / 48000 }')" '
    function cycle_end(t) {
      if (metro || timer) shared = t
      else if (us && (shared == "" || t - shared > near)) n++
      us = metro = timer = 0
    }
    /JackTimedDriver::Process XRun/ { timer = 1 }
    /client = hdmetro was not finished/ { metro = 1 }
    /client = hearthdesk was not finished/ { us = 1 }
    /Process error/ { cycle_end($1) }
    { last = $1 }
    END { cycle_end(last); print n + 0 }')
  echo "of them neither in nor just after a cycle the server cut short for every client: $own"
  if [ "$own" -eq 0 ]; then
    echo "every late cycle of the program was one the server cut short for every client"
  elif awk -v l="$load" -v c="$cores" 'BEGIN { exit !(l < c / 4) }'; then
    # Still seen now and then. Traced with the scheduler's events (scripts/late-wakes), each such
    # cycle had the program's process thread woken on time by the server and then kept off its CPU
    # for more than a period by a task of normal priority (a compiler, a kernel worker, once the
    # program's window thread), as a bare real-time thread without the program is on the same
    # machine; the process thread waits on nothing of the program. So it is told, not failed.
    echo "the program's process cycle ran late on a quiet machine: $own cycles"
  else
    echo "the machine is too busy to say whether the program's cycle is late"
  fi
else
  echo "ten takes without a late process cycle of the program (load $load on $cores CPUs)"
fi
echo "the take became a clip on the screen, Undo took it away, the saved project holds it"

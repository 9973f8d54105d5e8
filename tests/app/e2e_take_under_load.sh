#!/usr/bin/env bash
# End to end under Xvfb as a new user, with the machine busy: a fresh settings folder, a user's
# JACK server (asynchronous, dummy backend at 48 kHz, period 256, its log kept) and a client of its
# own (hd_framesignal) playing into the program's input 1 a signal whose every sample is a function
# of its frame. Track 1's Source is set to Input 1 and armed by the keyboard; then, while busy loops
# (twelve, or one and a half for each processor where there are more) and a disk writer that syncs
# every file it writes run beside the program, R and Space record ten takes of two seconds. The
# saved project's ten clips are laid against what was sent, block by block of the server's cycles:
# each block must be the input of its own moment, or silence where the server logged a late cycle
# of the program or of the sender that holds it up (a late cycle may lose input, and silence keeps
# the take's place); a block of another moment's input fails the test, as does one the signal does
# not hold at all. Blocks of cycles the sender itself ran late are told apart and only reported.
# Usage: e2e_take_under_load.sh HEARTHDESK FRAMESIGNAL SONGDUMP EMPTY_SQP OUTPUT_DIR
set -euo pipefail
program=$1
framesignal=$2
songdump=$3
empty=$4
out=$5
source "$(dirname "$0")/../support/e2e.sh"
e2e_require Xvfb xdotool jackd jack_connect jack_lsp jack_wait dd
/usr/bin/python3 -c 'import soundfile, numpy' 2>/dev/null || { echo "SKIP: python3-soundfile is not available"; exit 77; }
e2e_workdir
mkdir -p "$out" "$work/files" "$work/home" "$work/sent"
file="$work/files/take.sqp"
cp "$empty" "$file"
printf '[Options]\nAutoConfigureMidi=0\n' >"$work/home/RODOVI.INI"
takes=10
seconds=2

e2e_start_async_jackd hd-e2e-load 256
"$framesignal" hdframes "$work/sent" >"$work/sender.log" 2>&1 &
sender=$!
busy=()
load_stop() {
  local p
  for p in "${busy[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${busy[@]}"; do wait "$p" 2>/dev/null || true; done
  busy=()
}
trap 'load_stop; kill $sender 2>/dev/null || true; e2e_cleanup' EXIT

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_save e2e_quit e2e_launch e2e_activate_main e2e_wait_trace e2e_arm_input_1)
work="$work"
key() { xdotool key --clearmodifiers "\$@"; sleep 0.3; }
e2e_launch "$program" "$file"
for _ in \$(seq 1 100); do jack_lsp 2>/dev/null | grep -q '^hearthdesk:audio_in_1\$' && break; sleep 0.1; done
jack_connect hdframes:out hearthdesk:audio_in_1
e2e_activate_main
sleep 0.5
e2e_arm_input_1
# The load comes now (the script outside starts it); the server's log is read from here.
touch "$work/armed"
for _ in \$(seq 1 100); do [ -e "$work/loaded" ] && break; sleep 0.1; done
wc -l <"$work/jackd.log" >"$work/log-mark"
for n in \$(seq 1 $takes); do
  key r
  e2e_wait_trace '^command 32796 ' \$n 300
  sleep $seconds
  key space
  e2e_wait_trace '^recording ' \$n 300
done
wc -l <"$work/jackd.log" >"$work/log-end"
uptime >"$work/load"
touch "$work/unloaded"
for _ in \$(seq 1 100); do [ -e "$work/idle" ] && break; sleep 0.1; done
e2e_save 1
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh" &
screen=$!
for _ in $(seq 1 1200); do [ -e "$work/armed" ] || ! kill -0 "$screen" 2>/dev/null && break; sleep 0.1; done
loops=$(( $(nproc) * 3 / 2 ))
[ "$loops" -ge 12 ] || loops=12
for _ in $(seq 1 "$loops"); do
  ( while :; do :; done ) &
  busy+=("$!")
done
# A disk writer that syncs what it writes, as a download or a backup beside the program would.
( trap 'kill $d 2>/dev/null; exit 0' TERM
  while :; do dd if=/dev/zero of="$work/disk.bin" bs=1M count=32 conv=fsync 2>/dev/null & d=$!; wait "$d"; done ) &
busy+=("$!")
touch "$work/loaded"
for _ in $(seq 1 1800); do [ -e "$work/unloaded" ] || ! kill -0 "$screen" 2>/dev/null && break; sleep 0.1; done
load_stop
touch "$work/idle"
wait "$screen"
e2e_saved take.sqp 1
kill "$sender"
wait "$sender" || { echo "the sender did not write what it sent"; cat "$work/sender.log"; exit 1; }

cp "$work/jackd.log" "$out/e2e-take-load-jackd.log"
sed -n "$(($(cat "$work/log-mark") + 1)),$(cat "$work/log-end")p" "$work/jackd.log" >"$work/window.log"
"$songdump" "$file" >"$work/saved.json"
echo "the machine while recording: $(awk -F'load average: ' '{print $2}' "$work/load" | cut -d, -f1) on $(nproc) CPUs, $loops busy loops and a syncing disk writer"
/usr/bin/python3 - "$work/saved.json" "$work/sent" "$work/window.log" "$takes" <<'PY'
import json, sys
import numpy as np, soundfile as sf
saved, sent, window, takes = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
period = 256
cycles = np.loadtxt(sent + '/cycles.txt', ndmin=2)
frames, after, when = cycles[:, 0].astype(np.int64), cycles[:, 1].astype(np.int64), cycles[:, 2]
signal = np.fromfile(sent + '/signal.f32', dtype=np.float32)
first = int(frames.min())
# The sender's own late cycles: it began after the server's next cycle, or that began while it
# wrote. What the program got there need not be the signal of those frames.
steps = np.diff(frames)
odd = np.flatnonzero((steps != period) | (after[1:] != frames[1:])) + 1
sender_late = [(int(frames[i - 1]), int(frames[i]) + period) for i in odd]
# The server's late cycles of the program, and of the sender, which holds the program up with it
# (the program waits for its input, so the server names only the sender then).
lines = open(window).read().splitlines()
ours = [float(l.split()[0]) for l in lines if 'client = hearthdesk was not finished' in l]
senders = [float(l.split()[0]) for l in lines if 'client = hdframes was not finished' in l]
late = np.array(ours + senders)
print(f'the server logged {len(ours)} late cycles of the program while recording and {len(senders)} of the sender; '
      f'the sender ran {len(odd)} of its own late by its clock')

def sent_at(pos):  # signal index of a frame
    return pos - first

def locate(x, k, length=8):
    """Signal indices where x[k:k+length] is found."""
    w = x[k:k + length]
    found = []
    for c in np.flatnonzero(signal == w[0]):
        if c + len(w) <= len(signal) and np.array_equal(signal[c:c + len(w)], w):
            found.append(int(c))
    return found

song = json.load(open(saved))
clips = [e for t in song['tracks'] for c in t['clips'] for e in c['events'] if e.get('segments')]
if len(clips) != takes:
    sys.exit(f'{len(clips)} audio clips saved, {takes} takes recorded')
failures, silences, excused, total, farthest = [], 0, 0, 0, 0.0
for n, clip in enumerate(clips):
    parts = []
    for path, channel, start, count in clip['segments']:
        data, rate = sf.read(path, dtype='float32', always_2d=True, start=start, frames=count)
        parts.append(data if channel < 0 else data[:, [channel]])
    x = np.concatenate(parts)[:, 0]
    if not 1.0 * 48000 < len(x) < 6 * 48000:
        failures.append(f'take {n + 1} is {len(x) / 48000:.2f} s long')
        continue
    # Where the take lies in what was sent: the offset most probes agree on.
    votes = {}
    for k in range(0, len(x) - 8, len(x) // 24):
        for c in locate(x, k):
            votes[c - k] = votes.get(c - k, 0) + 1
    if not votes:
        failures.append(f'take {n + 1} does not hold the signal')
        continue
    a = max(votes, key=votes.get)
    at = first + a   # the frame of the take's first sample
    idx = np.arange(len(x)) + a
    inside = (idx >= 0) & (idx < len(signal))
    right = np.zeros(len(x), bool)
    right[inside] = x[inside] == signal[idx[inside]]
    zero = x == 0
    # The server's cycles, as the sender ran them, cut the take into blocks.
    cuts = sorted({0, len(x)} | {int(f - at) for f in frames if 0 < f - at < len(x)})
    for b0, b1 in zip(cuts[:-1], cuts[1:]):
        total += 1
        if right[b0:b1].all():
            continue
        frame = at + b0
        by_sender = any(s <= frame <= e for s, e in sender_late)
        t = float(np.interp(frame, frames, when))
        if (right[b0:b1] | zero[b0:b1]).all():
            silences += 1
            near = float(np.min(np.abs(late - t))) if len(late) else float('inf')
            if by_sender:
                continue
            farthest = max(farthest, near)
            if near > 1.0:
                failures.append(f'take {n + 1}: silence at frame {frame}, {near:.2f} s from the nearest late cycle logged')
            continue
        k0 = b0 + int(np.flatnonzero(~right[b0:b1] & ~zero[b0:b1])[0])
        wrong = x[k0:b1]
        source = next((c for c in locate(x, k0, min(8, b1 - k0))
                       if c + len(wrong) <= len(signal) and np.array_equal(signal[c:c + len(wrong)], wrong)), None)
        what = (f'the input of frame {first + source}, {first + source - (at + k0):+d} frames away'
                if source is not None else 'audio the signal does not hold')
        if by_sender:
            excused += 1
            print(f'take {n + 1}: a block at frame {frame} holds {what}, in a cycle the sender ran late')
        else:
            failures.append(f'take {n + 1}: the block at frame {frame} holds {what}')
print(f'{takes} takes, {total} blocks: {silences} silent (at most {farthest:.3f} s from a late cycle logged), '
      f'{excused} in cycles the sender ran late')
if failures:
    print('\n'.join(failures))
    sys.exit(f'{len(failures)} blocks are not the input of their moment nor silence for a late cycle')
print('every block is the input of its own moment, or silence where a cycle of the program was late')
PY

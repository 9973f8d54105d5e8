#!/usr/bin/env bash
# End to end under Xvfb: the real program opens a MIDI file named on its command line (a file
# from a Debian package, written by nobody here) in one main window titled with it (the song's
# track view, "<file> - Track"); a second start
# with another file hands it to the first and ends, and the first opens it.
# Usage: e2e_second_start.sh HEARTHDESK OUTPUT_DIR [SCREENGRAB]
set -euo pipefail
program=$1
out=$2
grab=${3:-}
file1=/usr/share/planetblupi/music/music000.mid
file2=/usr/share/planetblupi/music/music001.mid
for tool in xvfb-run xdotool jackd; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -r "$file1" ] && [ -r "$file2" ] || { echo "SKIP: planetblupi-music-midi is not installed"; exit 77; }

work=$(mktemp -d)
mkdir -p "$out" "$work/run"
chmod 700 "$work/run"
export HEARTHDESK_HOME="$work/home" XDG_RUNTIME_DIR="$work/run" HEARTHDESK_TRACE="$work/trace"
export JACK_DEFAULT_SERVER="hd-e2e-$$" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
export ASAN_OPTIONS=detect_leaks=0
unset QT_QPA_PLATFORM
jackd -S -t 1000 -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
cleanup() {
  # jackd waits out a client that was killed (its short client timeout keeps that brief); a clean
  # exit frees its slot in JACK's server registry, which a killed server would keep.
  kill "$jackd_pid" 2>/dev/null || true
  for _ in $(seq 1 40); do kill -0 "$jackd_pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$jackd_pid" 2>/dev/null || true
  wait "$jackd_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
timeout 10 jack_wait -w >/dev/null 2>&1 || { echo "the private jackd did not come up"; cat "$work/jackd.log"; exit 1; }

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
wait_title() {  # pattern: the window ids whose title matches, once there are any
  for _ in \$(seq 1 200); do
    ids=\$(xdotool search --onlyvisible --name "\$1" 2>/dev/null || true)
    [ -n "\$ids" ] && { echo "\$ids"; return 0; }
    sleep 0.1
  done
  return 1
}
"$program" "$file1" >"$work/first.log" 2>&1 &
first=\$!
ids=\$(wait_title '^Hearthdesk - \\[?music000\.mid - Track\\]?\$') || { echo "no main window named after the file"; cat "$work/trace" "$work/first.log"; exit 1; }
count=\$(xdotool search --onlyvisible --name '^Hearthdesk' | wc -l)
[ "\$count" -eq 1 ] || { echo "expected one main window, found \$count"; exit 1; }
timeout 30 "$program" "$file2" >"$work/second.log" 2>&1 || { echo "the second start did not end cleanly"; cat "$work/second.log"; exit 1; }
wait_title '^Hearthdesk - \\[?music001\.mid - Track\\]?\$' >/dev/null || { echo "the first program did not open the second file"; cat "$work/trace"; exit 1; }
kill -0 \$first || { echo "the first program is gone"; exit 1; }
if [ -n "$grab" ]; then sleep 0.5; "$grab" "$out/main-window-xvfb.png" || echo "no screen grab"; fi
count=\$(xdotool search --onlyvisible --name '^Hearthdesk' | wc -l)
[ "\$count" -eq 1 ] || { echo "expected one main window after the second start, found \$count"; exit 1; }
kill \$first
wait \$first 2>/dev/null || true
INSIDE
xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inside.sh"
grep -q '^start forwarded' "$work/trace" || { echo "the second start did not forward its file"; exit 1; }
grep -q "^instance request $file2" "$work/trace" || { echo "the first program got no request"; exit 1; }
echo "one program, both files opened"

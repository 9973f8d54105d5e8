#!/usr/bin/env bash
# End to end under Xvfb: the real program opens a MIDI file named on its command line (a file
# from a Debian package, written by nobody here) in one main window titled with it (the song's
# track view, "<file> - Track"); a second start
# with another file hands it to the first and ends, and the first opens it, its main window
# brought forward in the state it had (maximised, as a fresh start shows it).
# Usage: e2e_second_start.sh HEARTHDESK OUTPUT_DIR [SCREENGRAB]
set -euo pipefail
program=$1
out=$2
grab=${3:-}
file1=/usr/share/planetblupi/music/music000.mid
file2=/usr/share/planetblupi/music/music001.mid
source "$(dirname "$0")/../support/e2e.sh"
e2e_require Xvfb xdotool jackd
[ -r "$file1" ] && [ -r "$file2" ] || { echo "SKIP: planetblupi-music-midi is not installed"; exit 77; }

e2e_workdir
mkdir -p "$out"
e2e_start_jackd hd-e2e

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
work="$work"
$(declare -f e2e_settle e2e_activate_main e2e_menu_at)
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
pid=\$first
e2e_settle
ids=\$(wait_title '^Hearthdesk - \\[?music000\.mid - Track\\]?\$') || { echo "no main window named after the file"; cat "$work/trace" "$work/first.log"; exit 1; }
count=\$(xdotool search --onlyvisible --name '^Hearthdesk' | wc -l)
[ "\$count" -eq 1 ] || { echo "expected one main window, found \$count"; exit 1; }
timeout 30 "$program" "$file2" >"$work/second.log" 2>&1 || { echo "the second start did not end cleanly"; cat "$work/second.log"; exit 1; }
wait_title '^Hearthdesk - \\[?music001\.mid - Track\\]?\$' >/dev/null || { echo "the first program did not open the second file"; cat "$work/trace"; exit 1; }
kill -0 \$first || { echo "the first program is gone"; exit 1; }
if [ -n "$grab" ]; then sleep 0.5; "$grab" "$out/main-window-xvfb.png" || echo "no screen grab"; fi
count=\$(xdotool search --onlyvisible --name '^Hearthdesk' | wc -l)
[ "\$count" -eq 1 ] || { echo "expected one main window after the second start, found \$count"; exit 1; }
# File > Exit stores the main window's placement as it is: still maximised, as it started.
e2e_menu_at 35 x
for _ in \$(seq 1 100); do kill -0 \$first 2>/dev/null || break; sleep 0.1; done
kill -0 \$first 2>/dev/null && { "$grab" "$out/second-start-exit.png" || true; tail -5 "$work/trace"; kill \$first; echo "File > Exit did not end the program"; exit 1; }
wait \$first 2>/dev/null || true
INSIDE
e2e_xvfb 1024 768 "$work/inside.sh"
# The placement's show command (its third 32-bit field): 3 maximised, 1 normal.
placement=$(sed -n 's/^hex Main Window=//p' "$HEARTHDESK_HOME/settings-user.reg" | head -1 | tr -d ' ')
[ -n "$placement" ] || { echo "File > Exit stored no placement of the main window"; exit 1; }
[ "${placement:16:8}" = 03000000 ] || { echo "the second start left the main window un-maximised (placement $placement)"; exit 1; }
grep -q '^start forwarded' "$work/trace" || { echo "the second start did not forward its file"; exit 1; }
grep -q "^instance request $file2" "$work/trace" || { echo "the first program got no request"; exit 1; }
echo "one program, both files opened"

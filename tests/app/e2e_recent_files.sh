#!/usr/bin/env bash
# End to end under Xvfb: files the real program opened are on its File menu at the next start with
# the same settings folder, newest first. Choosing one that was deleted meanwhile says it cannot be
# read and takes it off the list; choosing the other opens it.
# Usage: e2e_recent_files.sh HEARTHDESK SCREENGRAB OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
out=$3
source "$(dirname "$0")/../support/e2e.sh"
e2e_require Xvfb xdotool jackd
music=/usr/share/planetblupi/music
[ -r "$music/music000.mid" ] && [ -r "$music/music001.mid" ] || { echo "SKIP: planetblupi-music-midi is not installed"; exit 77; }

e2e_workdir
mkdir -p "$out" "$work/files"
kept="$work/files/kept.mid"
gone="$work/files/gone.mid"
cp "$music/music000.mid" "$kept"
cp "$music/music001.mid" "$gone"
e2e_start_jackd hd-e2e-recent

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_quit e2e_launch e2e_activate_main e2e_menu_at)
work="$work"
wait_trace() {  # pattern: until the trace has a line matching it
  for _ in \$(seq 1 200); do
    grep -q "\$1" "$work/trace" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "the trace never said: \$1"; tail -30 "$work/trace"; return 1
}

# The first session: one file on the command line, another handed over by a second start.
e2e_launch "$program" "$kept"
wait_trace "^document open $kept\\\$"
timeout 30 "$program" "$gone" >"$work/second.log" 2>&1 || { echo "the second start did not end cleanly"; exit 1; }
wait_trace "^document open $gone\\\$"
e2e_quit

rm -f "$gone" "$work/trace"
# The second session, with nothing on the command line.
e2e_launch "$program"
sleep 1
e2e_menu_at 35
sleep 0.5
"$grab" "$out/e2e-recent-menu.png" || true
xdotool key 1
wait_trace "^warning .*gone.mid"
sleep 0.5
"$grab" "$out/e2e-recent-missing.png" || true
box=\$(xdotool search --onlyvisible --name '^Hearthdesk\$' 2>/dev/null | head -1 || true)
[ -n "\$box" ] && { xdotool windowfocus "\$box" 2>/dev/null || true; }
xdotool key Return
sleep 0.5
e2e_menu_at 35
sleep 0.5
"$grab" "$out/e2e-recent-menu-after.png" || true
xdotool key 1
wait_trace "^document open $kept\\\$"
sleep 1
"$grab" "$out/e2e-recent-opened.png" || true
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"

# Both choices were the first place: the deleted file, then, once it had left, the kept one.
[ "$(grep -c '^command 57616' "$work/trace")" -eq 2 ] || { echo "the first recent entry did not run twice"; cat "$work/trace"; exit 1; }
store="$HEARTHDESK_HOME/settings-user.reg"
grep -q "kept.mid" "$store" || { echo "the kept file left the list"; cat "$store"; exit 1; }
if grep -q "gone.mid" "$store"; then echo "the deleted file stayed on the list"; cat "$store"; exit 1; fi
echo "the recent files came back after a restart; the deleted one left the list"

#!/usr/bin/env bash
# End to end under Xvfb: with the event list as the MIDI clips' viewer, the real program opens a
# MIDI file of another program, a double-click on the first clip opens the event list of its track,
# Tab moves from the time to the velocity column of the current row (a note), "77" and Return type a velocity,
# Ctrl+S saves. Read back by python3-mido, only that note's velocity changed.
# Usage: e2e_type_velocity.sh HEARTHDESK SCREENGRAB MIDO_REFERENCE_PY SOURCE_MID OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
reference=$3
source_mid=$4
out=$5
source "$(dirname "$0")/../../support/e2e.sh"
e2e_require Xvfb xdotool jackd
e2e_song "$source_mid"
mkdir -p "$out" "$HEARTHDESK_HOME"
/usr/bin/python3 "$reference" expect "$file" >"$work/before.txt"
# A double-click on a MIDI clip opens the event list (viewer 2) instead of the piano roll.
cat >"$HEARTHDESK_HOME/settings-user.reg" <<'REG'
HEARTHDESK-SETTINGS 1
[Software\Tunemill Music Software\Tunemill Hearthdesk Demo\8.0\Track View]
dword MidiViewer=2
REG
e2e_start_jackd hd-e2e-eventlist

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_find_clip e2e_save e2e_quit e2e_launch)
work="$work"
e2e_finder="$e2e_finder"
e2e_launch "$program" "$file"
at=\$(e2e_find_clip "$grab" "$out/e2e-eventlist-noclip.png")
xdotool mousemove \$at click --repeat 2 --delay 80 1
# The event list opens as a window inside the main window, which xdotool does not see.
sleep 2
"$grab" "$out/e2e-eventlist-opened.png" || true
# The list opens in the time column: five steps right to the velocity.
for _ in 1 2 3 4 5; do xdotool key Tab; sleep 0.1; done
xdotool type --delay 150 77
sleep 0.3
xdotool key Return
sleep 0.5
"$grab" "$out/e2e-eventlist-typed.png" || true
e2e_save
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"
e2e_saved song.mid

/usr/bin/python3 "$reference" expect "$file" >"$work/after.txt"
/usr/bin/python3 - "$work/before.txt" "$work/after.txt" <<'CHECK'
import re, sys
before, after = (open(p).read().splitlines() for p in sys.argv[1:3])
assert len(before) == len(after), "%d lines before, %d after" % (len(before), len(after))
changed = [(b, a) for b, a in zip(before, after) if b != a]
assert len(changed) == 1, "%d lines changed: %s" % (len(changed), changed[:4])
b, a = changed[0]
assert " note " in b and " v77 " in a, "not a velocity typed into a note: %s -> %s" % (b, a)
assert re.sub(r" v[0-9]+ ", " v77 ", b) == a, "more than the velocity changed: %s -> %s" % (b, a)
print("only one note's velocity changed: %s -> %s" % (b.strip(), a.strip()))
CHECK

#!/usr/bin/env bash
# End to end under Xvfb: the real program opens a MIDI file of another program, a click on the
# first clip makes its (melodic) track current, View > Lyrics opens the lyrics view on it, "hap-py
# birth-day to you" is typed, and after the write-back's pause File > Save from the menu saves
# (the view keeps its own keys, so no accelerator is used). Read back by python3-mido: the six
# syllables lie on the track's first six note-on times a sixteenth or more apart, and after
# Edit > Undo from the menu and another save no lyric is left.
# Usage: e2e_type_lyrics.sh HEARTHDESK SCREENGRAB LYRICS_MIDO_PY SOURCE_MID OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
reference=$3
source_mid=$4
out=$5
source "$(dirname "$0")/../../support/e2e.sh"
e2e_require Xvfb xdotool jackd
e2e_song "$source_mid"
mkdir -p "$out"
[ -z "$(/usr/bin/python3 "$reference" lyrics "$file")" ] || { echo "$source_mid holds lyrics already"; exit 1; }
e2e_start_jackd hd-e2e-lyrics

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_find_clip e2e_quit e2e_launch e2e_activate_main)
work="$work"
e2e_finder="$e2e_finder"
# A menu of the main window's bar by its mnemonic, then an item by its own; then until the trace
# tells of N saves when the item saves.
menu() {
  e2e_activate_main
  xdotool key "alt+\$1"
  sleep 0.6
  xdotool key "\$2"
  sleep 0.6
}
saved() {
  for _ in \$(seq 1 100); do
    [ "\$(grep -c '^document save .* ok' "$work/trace" 2>/dev/null)" -ge "\$1" ] 2>/dev/null && return 0
    sleep 0.1
  done
  echo "no save \$1 in the trace"; return 1
}
e2e_launch "$program" "$file"
at=\$(e2e_find_clip "$grab" "$out/e2e-lyrics-noclip.png")
xdotool mousemove \$at click 1
sleep 0.5
menu v l
sleep 1
"$grab" "$out/e2e-lyrics-opened.png" || true
# The edit has the focus as the view opens.
xdotool type --delay 60 "hap-py birth-day to you"
# Past the write-back's pause (1000 ms).
sleep 2
"$grab" "$out/e2e-lyrics-typed.png" || true
menu f s
saved 1
cp "$file" "$work/typed.mid"
# Edit > Undo: its mnemonic is shared with "A&udio Effects" (a second key press only moves between
# them), so the first item is picked with Home and Return.
menu e Home
xdotool key Return
sleep 0.5
"$grab" "$out/e2e-lyrics-undone.png" || true
menu f s
saved 2
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"
e2e_saved song.mid 2

/usr/bin/python3 "$reference" notes "$work/typed.mid" >"$work/notes.txt"
/usr/bin/python3 "$reference" lyrics "$work/typed.mid" >"$work/typed.txt"
/usr/bin/python3 "$reference" lyrics "$file" >"$work/undone.txt"
/usr/bin/python3 - "$work/typed.mid" "$work/notes.txt" "$work/typed.txt" "$work/undone.txt" <<'CHECK'
import json, sys
import mido
step = (mido.MidiFile(sys.argv[1]).ticks_per_beat + 8) // 16
lyrics = [l.rstrip('\n').split('\t') for l in open(sys.argv[3])]
assert lyrics, "no lyric was saved"
tracks = {name for name, _, _ in lyrics}
assert len(tracks) == 1, "lyrics on tracks %s" % sorted(tracks)
track = tracks.pop()
# The track's note-on times a sixteenth or more apart (a chord's other notes are passed over).
times = []
for line in open(sys.argv[2]):
    name, tick = line.rstrip('\n').split('\t')
    if name == track and (not times or int(tick) >= times[-1] + step):
        times.append(int(tick))
got = [(int(tick), json.loads(text)) for _, tick, text in lyrics]
want = list(zip(times[:6], ["hap-", "py", "birth-", "day", "to", "you"]))
assert got == want, "track %s: %s, not %s" % (track, got, want)
undone = open(sys.argv[4]).read()
assert not undone, "lyrics left after Undo: " + undone[:200]
print("six syllables on the first six note-on times of %s: %s; none after Undo" % (track, [t for t, _ in got]))
CHECK

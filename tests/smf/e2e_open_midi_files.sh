#!/usr/bin/env bash
# End to end under Xvfb: the real program opens MIDI files made with python3-mido and saves them
# (Ctrl+S). A file whose only tempo stands in its second and third tracks (80 BPM) is saved with
# that tempo, which songdump reads back; a file with note-offs that have no note-on is saved with
# one note-on and one note-off for each of its notes. A cut MIDI file and a text file named .mid
# each fail with a warning that says why (the box grabbed to a picture).
# Usage: e2e_open_midi_files.sh HEARTHDESK SCREENGRAB SONGDUMP MIDO_SCRIPT OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
songdump=$3
mido=$4
out=$5
source "$(dirname "$0")/../support/e2e.sh"
e2e_require Xvfb xdotool jackd
/usr/bin/python3 -c 'import mido' 2>/dev/null || { echo "SKIP: python3-mido is not available"; exit 77; }
e2e_workdir
mkdir -p "$out" "$work/files"
files="$work/files"
/usr/bin/python3 "$mido" cases "$files" >/dev/null
head -c 40 "$files/tempo_in_tracks_2_and_3.mid" >"$files/cut.mid"
echo "this is no song" >"$files/text.mid"
e2e_start_jackd hd-e2e-smf

# One start of the program on FILE: saved with Ctrl+S when the second argument is "save", else
# waited for until it warns, the screen grabbed to SHOT.
run() {
  local file=$1 what=$2 shot=${3:-}
  : >"$work/trace"
  cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_quit e2e_launch e2e_activate_main e2e_save)
work="$work"
if [ "$what" = save ]; then
  e2e_launch "$program" "$file"
  sleep 1
  e2e_activate_main
  e2e_save
else
  "$program" "$file" >"$work/program.log" 2>&1 &
  pid=\$!
  for _ in \$(seq 1 300); do
    grep -q '^warning ' "$work/trace" 2>/dev/null && break
    sleep 0.1
  done
  sleep 1
  "$grab" "$out/$shot" || echo "no screen grab"
fi
e2e_quit
INSIDE
  e2e_xvfb 1024 768 "$work/inside.sh"
}

run "$files/tempo_in_tracks_2_and_3.mid" save
e2e_saved tempo_in_tracks_2_and_3.mid
tempos=$("$songdump" "$files/tempo_in_tracks_2_and_3.mid" | grep -o '"tempos": \[[^]]*\]\]')
echo "saved $tempos"
[ "$tempos" = '"tempos": [[0, 8000]]' ] || { echo "the tempo of the second track was not kept"; exit 1; }

run "$files/stray_note_offs_format_0.mid" save
e2e_saved stray_note_offs_format_0.mid
counted=$(/usr/bin/python3 "$mido" count "$files/stray_note_offs_format_0.mid")
echo "saved note-ons and note-offs: $counted"
[ "$counted" = "3 3" ] || { echo "the saved file does not hold one note-on and one note-off per note"; exit 1; }

run "$files/cut.mid" warn midi-cut-warning.png
want="warning Cannot read file '$files/cut.mid': cannot read file (unexpected end of the file at byte 40)"
grep -qxF "$want" "$work/trace" || { echo "expected: $want"; cat "$work/trace"; exit 1; }

run "$files/text.mid" warn midi-text-warning.png
want="warning Cannot read file '$files/text.mid': not a Hearthdesk format file (no \"MThd\" header)"
grep -qxF "$want" "$work/trace" || { echo "expected: $want"; cat "$work/trace"; exit 1; }
echo "tempo kept, stray note-offs dropped, both broken files told why"

#!/usr/bin/env bash
# End to end under Xvfb: the real program opens a MIDI file python3-mido wrote, a click found on
# the screen selects the first track's clip in the clips pane, Delete removes it, Ctrl+S saves;
# read back by python3-mido, the file lacks exactly that clip's notes and keeps every other.
# Usage: e2e_delete_clip.sh HEARTHDESK SCREENGRAB CLIP_SONGS_PY OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
songs=$3
out=$4
source "$(dirname "$0")/../../support/e2e.sh"
e2e_require Xvfb xdotool jackd
e2e_workdir
mkdir -p "$out" "$work/files"
/usr/bin/python3 "$songs" make "$work/files" >/dev/null 2>&1 || { echo "SKIP: python3-mido is not available"; exit 77; }
file="$work/files/source.mid"
cp "$file" "$work/original.mid"
e2e_start_jackd hd-e2e-clip

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_find_clip e2e_save e2e_quit e2e_launch)
work="$work"
e2e_finder="$e2e_finder"
e2e_launch "$program" "$file"
at=\$(e2e_find_clip "$grab" "$out/e2e-delete-clip-noclip.png")
xdotool mousemove \$at click 1
sleep 0.5
"$grab" "$out/e2e-delete-clip-selected.png" || true
xdotool key Delete
sleep 0.5
e2e_save
"$grab" "$out/e2e-delete-clip-saved.png" || true
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"
e2e_saved source.mid

# The saved file lacks exactly the first part's notes (channel 0), and every note ends.
/usr/bin/python3 "$songs" notes "$work/original.mid" | grep -v '^tpb' | sort >"$work/before.txt"
/usr/bin/python3 "$songs" notes "$file" | grep -v '^tpb' | sort >"$work/after.txt"
grep '^on 0 ' "$work/before.txt" | sed 's/^on [0-9]* //' | sort >"$work/clip.txt"
comm -23 <(grep '^on ' "$work/before.txt" | sed 's/^on [0-9]* //' | sort) \
         <(grep '^on ' "$work/after.txt" | sed 's/^on [0-9]* //' | sort) >"$work/gone.txt"
if ! diff -u "$work/clip.txt" "$work/gone.txt"; then echo "the notes that went are not the clip's"; exit 1; fi
comm -13 <(grep '^on ' "$work/before.txt" | sed 's/^on [0-9]* //' | sort) \
         <(grep '^on ' "$work/after.txt" | sed 's/^on [0-9]* //' | sort) >"$work/new.txt"
[ ! -s "$work/new.txt" ] || { echo "notes appeared:"; cat "$work/new.txt"; exit 1; }
ons=$(grep -c '^on ' "$work/after.txt" || true)
offs=$(grep -c '^off ' "$work/after.txt" || true)
[ "$ons" -eq "$offs" ] || { echo "$ons note-ons but $offs note-offs"; exit 1; }
[ "$ons" -gt 0 ] || { echo "nothing was left"; exit 1; }
echo "the clip's $(wc -l <"$work/clip.txt") notes went, $ons stayed"

#!/usr/bin/env bash
# End to end under Xvfb: the real program opens an empty project, Insert > Wave File takes a
# sox-made 48 kHz file typed into the open dialog's name field, Ctrl+S saves; the saved project's
# clip, read from outside through songdump's segments with python3-soundfile, equals the file, and
# the track made for it is named after the file. With the JACK server at another RATE, the song runs
# at the device's rate and the clip is the file as sox's "rate -v" converts it: round(frames x ratio)
# frames, within a step of 16 bits.
# Usage: e2e_insert_wave.sh HEARTHDESK SCREENGRAB SONGDUMP EMPTY_SQP OUTPUT_DIR [RATE]
set -euo pipefail
program=$1
grab=$2
songdump=$3
empty=$4
out=$5
rate=${6:-48000}
source "$(dirname "$0")/../support/e2e.sh"
e2e_require Xvfb xdotool jackd sox
/usr/bin/python3 -c 'import soundfile, numpy' 2>/dev/null || { echo "SKIP: python3-soundfile is not available"; exit 77; }
e2e_workdir
mkdir -p "$out" "$work/files"
file="$work/files/song.sqp"
cp "$empty" "$file"
wave="$work/files/Voice.wav"
# At 48 kHz: at the device's rate the store keeps the samples as they are.
sox -D -n -r 48000 -c 1 -b 16 "$wave" synth 1.5 sine 330 vol 0.5
e2e_start_jackd hd-e2e-wave "$rate"
shot="e2e-insert-wave"
[ "$rate" = 48000 ] || shot="e2e-insert-wave-$rate"

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_save_by_menu e2e_quit e2e_launch e2e_activate_main e2e_menu_at e2e_type_in_dialog)
work="$work"
e2e_launch "$program" "$file"
sleep 1
# Insert > Wave File: the Insert menu opened with a click on its title (the main window fills the
# screen's top left, its menu bar first), then its mnemonic.
e2e_menu_at 159 w
e2e_type_in_dialog Open "$wave" "$grab" "$out/$shot"
for _ in \$(seq 1 50); do
  xdotool search --onlyvisible --name '^Open\$' >/dev/null 2>&1 || break
  sleep 0.1
done
sleep 0.5
"$grab" "$out/$shot-inserted.png" || true
e2e_save_by_menu
"$grab" "$out/$shot-saved.png" || true
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"
e2e_saved song.sqp

# The saved clip, frame runs read from the store files its segments name, equals the file.
"$songdump" "$file" >"$work/dump.json"
if [ "$rate" = 48000 ]; then
  /usr/bin/python3 "$(dirname "$0")/../support/saved_clip_equals.py" "$work/dump.json" "$wave"
else
  sox -D "$wave" -r "$rate" "$work/converted.wav" rate -v
  /usr/bin/python3 "$(dirname "$0")/../support/saved_clip_equals.py" "$work/dump.json" "$work/converted.wav" 1 500
fi
/usr/bin/python3 - "$work/dump.json" <<'CHECK'
import json, sys
song = json.load(open(sys.argv[1]))
names = [t['name'] for t in song['tracks'] if any(e.get('segments') for c in t['clips'] for e in c['events'])]
assert names == ['Voice'], f"the wave's track is named {names}"
print("the wave's track is named Voice")
CHECK

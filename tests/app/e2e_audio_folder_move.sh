#!/usr/bin/env bash
# End to end under Xvfb: the audio folder moved away and back never hands out a store file's name a
# second time, and a move counts from the next import on. The real program opens an empty project
# with its audio folder A (the settings' default, its home); Insert > Wave File stores a first
# sox-made wave in A, whose store file the user then deletes from outside. Tools > Global Options >
# Folders sets "Wave Files" to B and a second wave, inserted right after, is stored there; the same
# page sets A again, a third wave is stored in A and File > Save saves. From outside, through
# songdump's segments with python3-soundfile: the third store file in A is not named as the deleted
# first one was, and the second and third clips read their own waves.
# Usage: e2e_audio_folder_move.sh HEARTHDESK SCREENGRAB SONGDUMP EMPTY_SQP OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
songdump=$3
empty=$4
out=$5
source "$(dirname "$0")/../support/e2e.sh"
e2e_require Xvfb xdotool jackd sox
/usr/bin/python3 -c 'import soundfile, numpy' 2>/dev/null || { echo "SKIP: python3-soundfile is not available"; exit 77; }
e2e_workdir
mkdir -p "$out" "$work/files" "$HEARTHDESK_HOME"
file="$work/files/song.sqp"
cp "$empty" "$file"
folder_a="$HEARTHDESK_HOME"
folder_b="$work/folder-b"
mkdir -p "$folder_b"
# At 48 kHz the store keeps the samples as they are; each wave a tone of its own.
for take in 1 2 3; do
  sox -D -n -r 48000 -c 1 -b 16 "$work/files/Take$take.wav" synth 1 sine $((220 * take)) vol 0.5
done
e2e_start_jackd hd-e2e-folder
shot="$out/e2e-audio-folder"

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_save_by_menu e2e_quit e2e_launch e2e_activate_main e2e_menu_at e2e_type_in_dialog)
work="$work"; grab="$grab"; shot="$shot"
folder_a="$folder_a"; folder_b="$folder_b"
store_files() { ls "\$1" | grep -E '^hd-[0-9a-f]{8}\.wav\$' || true; }
# Tools > Global Options, its Folders page by a click on the tab, "Wave Files" by its mnemonic.
set_wave_folder() {
  e2e_menu_at 349 g
  local dialog=""
  for _ in \$(seq 1 50); do
    dialog=\$(xdotool search --onlyvisible --name '^Global Options\$' 2>/dev/null | head -1 || true)
    [ -n "\$dialog" ] && break
    sleep 0.1
  done
  [ -n "\$dialog" ] || { "\$grab" "\$shot-nooptions.png" || true; echo "no Global Options dialog"; return 1; }
  eval "\$(xdotool getwindowgeometry --shell "\$dialog")"
  sleep 0.5
  xdotool mousemove \$((X + 293)) \$((Y + 22)) click 1
  sleep 0.5
  xdotool key alt+w ctrl+a
  xdotool type --delay 20 "\$1"
  sleep 0.5
  "\$grab" "\$shot-\$2.png" || true
  xdotool key Return
  for _ in \$(seq 1 50); do
    xdotool search --onlyvisible --name '^Global Options\$' >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  echo "the Global Options dialog stayed open"; return 1
}
# Insert > Wave File with TAKE, until a store file lies in FOLDER (it held none); the import runs
# at once, so the file lies in the folder the store pointed at when it began.
insert_wave() {
  e2e_menu_at 159 w
  e2e_type_in_dialog Open "\$work/files/Take\$1.wav" "\$grab" "\$shot-take\$1"
  for _ in \$(seq 1 100); do
    [ -n "\$(store_files "\$2")" ] && return 0
    sleep 0.1
  done
  "\$grab" "\$shot-take\$1-nofile.png" || true
  echo "take \$1 left no store file in \$2: A holds \$(store_files "\$folder_a" | xargs) B \$(store_files "\$folder_b" | xargs)"
  return 1
}

e2e_launch "$program" "$file"
sleep 1
insert_wave 1 "\$folder_a"
first=\$(store_files "\$folder_a")
echo "take 1 stored as \$first in A"
echo "\$first" >"\$work/first"
# The user's cleanup from outside.
rm "\$folder_a/\$first"

# Right after OK: the status bar's next look at the disk may be seconds away.
set_wave_folder "\$folder_b" options-b
insert_wave 2 "\$folder_b"
echo "take 2 stored as \$(store_files "\$folder_b") in B"

set_wave_folder "\$folder_a" options-a
insert_wave 3 "\$folder_a"
echo "take 3 stored as \$(store_files "\$folder_a") in A"
sleep 0.5
"\$grab" "\$shot-inserted.png" || true
e2e_save_by_menu
"\$grab" "\$shot-saved.png" || true
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"
e2e_saved song.sqp

"$songdump" "$file" >"$work/dump.json"
# The three clips on the track the first insert made, in the order they were inserted: the first
# one's file is gone, and no other clip's file took its name.
/usr/bin/python3 - "$work/dump.json" "$work/files" "$folder_a" "$folder_b" "$(cat "$work/first")" <<'CHECK'
import json, os, sys
import numpy as np, soundfile as sf
dump, waves, folder_a, folder_b, first = sys.argv[1:]
song = json.load(open(dump))
clips = [e['segments'] for t in song['tracks'] for c in t['clips'] for e in c['events'] if e.get('segments')]
takes = {f'Take{n}': sf.read(os.path.join(waves, f'Take{n}.wav'), dtype='int16', always_2d=True)[0] for n in (1, 2, 3)}

def heard(segments):
    """Which take the clip's audio is, read from the store files its segments name."""
    parts = []
    for path, channel, start, count in segments:
        if not os.path.exists(path):
            return 'gone'
        data, _ = sf.read(path, dtype='int16', always_2d=True, start=start, frames=count)
        parts.append(data if channel < 0 else data[:, [channel]])
    saved = np.concatenate(parts)
    return next((name for name, wave in takes.items() if np.array_equal(saved, wave)), 'other audio')

saved = [({path for path, *_ in segments}, heard(segments)) for segments in clips]
for n, (paths, audio) in enumerate(saved, 1):
    print(f"clip {n}: {audio}, {' '.join(sorted(paths))}")
assert len(saved) == 3, f"{len(saved)} audio clips saved"
(paths1, audio1), (paths2, audio2), (paths3, audio3) = saved
assert paths1 == {os.path.join(folder_a, first)} and audio1 == 'gone', \
    f"take 1's clip, stored as {first} in A and deleted there, reads {audio1}"
assert {os.path.dirname(p) for p in paths2} == {folder_b} and audio2 == 'Take2', f"take 2's clip reads {audio2}"
assert {os.path.dirname(p) for p in paths3} == {folder_a} and audio3 == 'Take3', f"take 3's clip reads {audio3}"
assert os.path.join(folder_a, first) not in paths3, f"take 3 was stored as {first} again"
print(f"the third take in A is not named {first} again; takes 2 and 3 read their own waves")
CHECK

#!/usr/bin/env bash
# End to end under Xvfb: songcmd makes a project holding a sox-made sweep; the real program opens
# it, View > Audio shows it, C takes the scissors, a click on the clip's waveform cuts it there and
# Ctrl+S saves. The saved song (songdump) holds two clips on the track, the second starting where
# the first ends, near the clicked place; their audio exported (songcmd --export-audio, the
# engine's own wave export) and joined in order equals the sweep sample for sample.
# Usage: e2e_audio_split.sh HEARTHDESK SCREENGRAB SONGCMD SONGDUMP OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
songcmd=$3
songdump=$4
out=$5
source "$(dirname "$0")/../../support/e2e.sh"
e2e_require Xvfb xdotool jackd sox
/usr/bin/python3 -c 'import soundfile, numpy, mido' 2>/dev/null || { echo "SKIP: python3-soundfile, numpy or mido is not available"; exit 77; }
e2e_workdir
mkdir -p "$work/files" "$out"
wave="$work/files/sweep.wav"
# At the rate of a song made from a MIDI file (44.1 kHz), so that the store keeps the samples.
sox -D -n -r 44100 -c 1 -b 16 "$wave" synth 3 sine 200-2000 vol 0.5
e2e_empty_midi "$work/files/empty.mid"
file="$work/files/song.sqp"
"$songcmd" "$work/files/empty.mid" --audio-folder "$work/audio" --import-wave "0:0:$wave" --save "$file"
e2e_start_jackd hd-e2e-split

# Where the audio view draws the clip: the band of its waveform's face colour (0 0 88) below the
# name line, as "left right x y" with x, y in the band, two fifths along.
cat >"$work/face.py" <<'FACE'
import sys
data = open(sys.argv[1], 'rb').read()
parts = data.split(maxsplit=4)
w, h = int(parts[1]), int(parts[2])
pixels = parts[4]
face = bytes((0, 0, 88))
rows = []
for y in range(h):
    row = pixels[3 * w * y: 3 * w * (y + 1)]
    xs = [x for x in range(w) if row[3 * x: 3 * x + 3] == face]
    if len(xs) >= 30:
        rows.append((y, min(xs), max(xs)))
if len(rows) < 4:
    sys.exit(1)
top, bottom = rows[0][0], rows[-1][0]
left, right = min(r[1] for r in rows), max(r[2] for r in rows)
print(left, right, left + (right - left) * 2 // 5, (top + bottom) // 2)
FACE

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_save e2e_quit e2e_launch e2e_activate_main e2e_menu_at)
work="$work"
e2e_launch "$program" "$file"
sleep 1
# View > Audio: the View menu by a click on its title, then its mnemonic.
e2e_menu_at 112 a
at=""
for _ in \$(seq 1 50); do
  "$grab" "$work/view.ppm"
  at=\$(/usr/bin/python3 "$work/face.py" "$work/view.ppm") && break
  sleep 0.2
done
[ -n "\$at" ] || { "$grab" "$out/e2e-split-noclip.png" || true; echo "no clip in the audio view"; exit 1; }
echo "\$at" >"$work/clicked.txt"
read -r left right x y <<<"\$at"
"$grab" "$out/e2e-split-opened.png" || true
xdotool mousemove \$x \$y
sleep 0.3
xdotool key c
sleep 0.3
xdotool click 1
sleep 1
"$grab" "$out/e2e-split-cut.png" || true
e2e_save
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"
e2e_saved song.sqp
read -r left right x y <"$work/clicked.txt"

"$songdump" "$file" >"$work/dump.json"
"$songcmd" "$file" --export-audio "$work/exports"
/usr/bin/python3 - "$work/dump.json" "$wave" "$left" "$right" "$x" "$work/exports" <<'CHECK'
import json, sys
import numpy as np, soundfile as sf
song = json.load(open(sys.argv[1]))
expected, _ = sf.read(sys.argv[2], dtype='int16', always_2d=True)
left, right, x = (int(v) for v in sys.argv[3:6])
exports = sys.argv[6]
clips = []
for t in song['tracks']:
    for ci, c in enumerate(t['clips']):
        for ei, e in enumerate(c['events']):
            if e.get('segments'):
                clips.append((e['t'], c['start'], e, f"{exports}/{t['number']}-{ci}-{ei}.wav"))
if len(clips) != 2:
    sys.exit(f"{len(clips)} audio clips saved, not the two halves")
clips.sort(key=lambda c: c[:2])
parts = []
for _, _, e, path in clips:
    data, _ = sf.read(path, dtype='int16', always_2d=True)
    if len(data) != e['samples']:
        sys.exit(f"{path}: {len(data)} samples exported, the event holds {e['samples']}")
    parts.append(data)
joined = np.concatenate(parts)
if joined.shape != expected.shape or not np.array_equal(joined, expected):
    sys.exit(f"the halves joined differ from the sweep: {joined.shape} vs {expected.shape}")
cut = clips[0][2]['samples']
# The clip fills [left, right] on the screen: the cut lies where the click was, within a few
# pixels' worth of samples.
share = (x - left) / (right - left)
perPixel = len(expected) / (right - left)
if abs(cut - share * len(expected)) > 3 * perPixel:
    sys.exit(f"cut at sample {cut}, the click at {share:.3f} of the clip ({share * len(expected):.0f})")
print(f"two clips cut at sample {cut} of {len(expected)}; joined they equal the sweep")
CHECK

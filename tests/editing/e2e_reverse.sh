#!/usr/bin/env bash
# End to end under Xvfb: songcmd makes a project holding a sox-made tone; the real program opens
# it, a click selects the clip in the track view, Edit > Audio > Reverse runs from the menus and
# Ctrl+S saves. The saved clip, read from outside through songdump's segments with
# python3-soundfile, equals `sox reverse` of the tone sample for sample.
# With "split", the tone is a stereo wave imported split into two tracks, Edit > Select > All
# selects both clips, and each saved side equals sox's reverse of that side, both sides taking
# the channels of one new store file.
# Usage: e2e_reverse.sh HEARTHDESK SCREENGRAB SONGCMD SONGDUMP OUTPUT_DIR [split]
set -euo pipefail
program=$1
grab=$2
songcmd=$3
songdump=$4
out=$5
split=${6:-}
source "$(dirname "$0")/../support/e2e.sh"
e2e_require Xvfb xdotool jackd sox
/usr/bin/python3 -c 'import soundfile, numpy, mido' 2>/dev/null || { echo "SKIP: python3-soundfile or mido is not available"; exit 77; }
e2e_workdir
mkdir -p "$work/files" "$out"
wave="$work/files/tone.wav"
shot="$out/e2e-reverse${split:+-split}"
# At the rate of a song made from a MIDI file (44.1 kHz), so that the store keeps the samples as
# they are; a sweep, so that the reversed order shows (on a stereo wave, up on the left and down on
# the right).
if [ -n "$split" ]; then
  sox -D -n -r 44100 -c 2 -b 16 "$wave" synth 2 sine 200-2000 sine 3000-300 vol 0.5
  sox -D "$wave" "$work/files/reversed-left.wav" remix 1 reverse
  sox -D "$wave" "$work/files/reversed-right.wav" remix 2 reverse
  expected=("$work/files/reversed-left.wav" "$work/files/reversed-right.wav")
else
  sox -D -n -r 44100 -c 1 -b 16 "$wave" synth 2 sine 200-2000 vol 0.5
  sox -D "$wave" "$work/files/reversed.wav" reverse
  expected=("$work/files/reversed.wav")
fi
e2e_empty_midi "$work/files/empty.mid"
file="$work/files/song.sqp"
"$songcmd" "$work/files/empty.mid" --audio-folder "$work/audio" --stereo-split on --import-wave "0:0:$wave" --save "$file"
e2e_start_jackd hd-e2e-reverse

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_save e2e_quit e2e_launch e2e_activate_main e2e_menu_at)
e2e_finder="$e2e_finder"
work="$work"
e2e_launch "$program" "$file"
sleep 1
e2e_activate_main
# The clip in the track view (its name strip in the audio clips' colour), selected with a click
# below the strip, on its waveform.
at=""
for _ in \$(seq 1 50); do
  "$grab" "$work/clip.ppm"
  at=\$(/usr/bin/python3 "\$e2e_finder" "$work/clip.ppm" 0,187,187) && break
  sleep 0.2
done
[ -n "\$at" ] || { "$grab" "$shot-noclip.png" || true; echo "no clip on the screen"; exit 1; }
read -r x y <<<"\$at"
if [ -n "$split" ]; then
  # Both sides: Edit > Select > All.
  e2e_menu_at 72 l
  sleep 0.3
  xdotool key a
else
  xdotool mousemove \$x \$((y + 4)) click 1
fi
sleep 0.5
"$grab" "$shot-selected.png" || true
# Edit > Audio > Reverse: the Edit menu by a click on its title, then the mnemonics.
e2e_menu_at 72 a
sleep 0.5
"$grab" "$shot-menu.png" || true
xdotool key r
# Until the command has run to its end (it shows progress while it reverses): a save before that
# would write the clip as it was.
for _ in \$(seq 1 600); do
  grep -q '^done 32864$' "$work/trace" 2>/dev/null && break
  sleep 0.1
done
sleep 0.5
"$grab" "$shot-done.png" || true
e2e_save
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"
grep -q 'command 32864 &Reverse' "$work/trace" || { echo "Reverse did not run"; tail -30 "$work/trace"; exit 1; }
e2e_saved song.sqp

# The saved clip, frame runs read from the store files its segments name, equals sox's reverse.
"$songdump" "$file" >"$work/dump.json"
/usr/bin/python3 "$(dirname "$0")/../support/saved_clip_equals.py" "$work/dump.json" "${expected[@]}"
# The two sides take the channels of one file, as the import left them.
if [ -n "$split" ]; then
  /usr/bin/python3 - "$work/dump.json" <<'CHECK'
import json, sys
song = json.load(open(sys.argv[1]))
segments = [e['segments'] for t in song['tracks'] for c in t['clips'] for e in c['events'] if e.get('segments')]
firsts = [(s[0][0], s[0][1]) for s in segments]
if len(firsts) != 2 or firsts[0][0] != firsts[1][0] or [c for _, c in firsts] != [0, 1]:
    sys.exit(f"the sides do not take the channels of one file: {segments}")
print("both sides are the channels of", firsts[0][0])
CHECK
fi

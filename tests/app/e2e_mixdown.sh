#!/usr/bin/env bash
# End to end under Xvfb, with a fresh settings folder: the real program opens an empty project,
# Insert > Wave File takes a sox-made stereo wave (split on tracks 0 and 1, panned left and right)
# and then a mono one (a clip of its own on track 0, which keeps its pan), Tools > Mixdown Audio
# mixes them at once, and Ctrl+S saves. The saved mix, read from outside through songdump's
# segments, is on each side the sum of the sources at the gains of the volumes and pans the saved
# song holds, within a step of 16 bits. MODE "jack": on a private JACK server, where the mix runs
# in real time; "nodevices": without a JACK server (none running, starting one forbidden), where
# it is rendered offline.
# Usage: e2e_mixdown.sh HEARTHDESK SCREENGRAB SONGDUMP EMPTY_SQP OUTPUT_DIR MODE
set -euo pipefail
program=$1
grab=$2
songdump=$3
empty=$4
out=$5
mode=$6
source "$(dirname "$0")/../support/e2e.sh"
e2e_require Xvfb xdotool jackd sox
/usr/bin/python3 -c 'import soundfile, numpy' 2>/dev/null || { echo "SKIP: python3-soundfile is not available"; exit 77; }
e2e_workdir
mkdir -p "$out" "$work/files"
file="$work/files/song.sqp"
cp "$empty" "$file"
stereo="$work/files/Pair.wav"
mono="$work/files/Voice.wav"
sox -D -n -r 48000 -c 2 -b 16 "$stereo" synth 1.2 sine 300 sine 500 vol 0.3
sox -D -n -r 48000 -c 1 -b 16 "$mono" synth 1 sine 440 vol 0.3
shot="e2e-mixdown-$mode"
if [ "$mode" = jack ]; then
  e2e_start_jackd hd-e2e-mixdown
else
  export JACK_DEFAULT_SERVER="hd-e2e-nobody-$$" JACK_NO_START_SERVER=1
fi

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_save_by_menu e2e_quit e2e_launch e2e_activate_main e2e_menu_at e2e_type_in_dialog e2e_dialog_by_keys)
work="$work"
e2e_launch "$program" "$file"
sleep 1
# Insert > Wave File twice: the Insert menu by a click on its title, then its mnemonic.
for wave in "$stereo" "$mono"; do
  e2e_menu_at 159 w
  e2e_type_in_dialog Open "\$wave" "$grab" "$out/$shot-open"
  for _ in \$(seq 1 50); do
    xdotool search --onlyvisible --name '^Open\$' >/dev/null 2>&1 || break
    sleep 0.1
  done
  sleep 0.5
done
"$grab" "$out/$shot-inserted.png" || true
# Tools > Mixdown Audio by its mnemonics; Return on the dialog's first button (Start with
# devices, OK without), then until the dialog goes: in real time when the song's audio ends.
dialog=\$(e2e_dialog_by_keys o x 'Mixdown Audio') ||
  { "$grab" "$out/$shot-nodialog.png" || true; echo "no Mixdown Audio dialog"; exit 1; }
xdotool windowactivate --sync "\$dialog" 2>/dev/null || xdotool windowfocus "\$dialog" 2>/dev/null || true
sleep 1
"$grab" "$out/$shot-dialog.png" || true
xdotool key Return
for _ in \$(seq 1 300); do
  xdotool search --onlyvisible --name '^Mixdown Audio\$' >/dev/null 2>&1 || break
  sleep 0.1
done
sleep 0.5
"$grab" "$out/$shot-mixed.png" || true
e2e_save_by_menu
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"
grep -q '^command 32938' "$work/trace" || { echo "Mixdown Audio did not run"; tail -30 "$work/trace"; exit 1; }
if [ "$mode" = jack ]; then
  grep -q '^start jack-server running' "$work/trace" || { echo "the program found no server"; cat "$work/trace"; exit 1; }
else
  grep -q '^start jack-server forbidden' "$work/trace" || { echo "the program found a server"; cat "$work/trace"; exit 1; }
fi
e2e_saved song.sqp

"$songdump" "$file" >"$work/dump.json"
cp "$work/dump.json" "$out/$shot.json"
/usr/bin/python3 - "$work/dump.json" "$stereo" "$mono" <<'CHECK'
import json, sys
import numpy as np, soundfile as sf
song = json.load(open(sys.argv[1]))
stereo, _ = sf.read(sys.argv[2], dtype='float64', always_2d=True)
mono, _ = sf.read(sys.argv[3], dtype='float64')
tracks = {t['number']: t for t in song['tracks']}
def clip_audio(event):
    parts = []
    for path, channel, first, count in event['segments']:
        data, _ = sf.read(path, dtype='float64', always_2d=True, start=first, frames=count)
        parts.append(data[:, 0] if channel < 0 else data[:, channel])
    return np.concatenate(parts)
def gains(track):
    pan, volume = track['pan'], track['volume']
    left = 1.0 if pan <= 64 else (127 - pan) / 63.0
    right = 1.0 if pan >= 64 else pan / 64.0
    v = (volume / 127.0) ** 2
    return v * left, v * right
assert [tracks[n]['name'] for n in (0, 1)] == ['Pair1', 'Pair2'], [t['name'] for t in song['tracks']]
assert (tracks[0]['pan'], tracks[1]['pan'], tracks[0]['volume'], tracks[1]['volume']) == (0, 127, 127, 127), \
    'the imported tracks hold pans %d, %d and volumes %d, %d' % (tracks[0]['pan'], tracks[1]['pan'],
                                                                 tracks[0]['volume'], tracks[1]['volume'])
n = len(stereo)
sources = [(tracks[0], np.pad(mono, (0, n - len(mono)))), (tracks[0], stereo[:, 0]), (tracks[1], stereo[:, 1])]
expected = [sum(src * gains(t)[side] for t, src in sources) for side in (0, 1)]
mixes = [tracks.get(n) for n in (2, 3)]
assert all(mixes), 'no mix on tracks 2 and 3: %s' % sorted(tracks)
for side, track in enumerate(mixes):
    events = [e for c in track['clips'] for e in c['events'] if e.get('segments')]
    assert len(events) == 1, '%d mixed clips on track %d' % (len(events), track['number'])
    mixed = clip_audio(events[0])
    assert len(mixed) == n, 'the mix of side %d has %d frames, the song %d' % (side, len(mixed), n)
    worst = np.max(np.abs(mixed - expected[side])) * 32768
    print('side %d: the mix is the sum of the tracks within %.3f steps (RMS %.4f)' %
          (side, worst, np.sqrt(np.mean(mixed ** 2))))
    assert worst <= 1.0, 'side %d of the mix is %.1f steps off the sum of the tracks' % (side, worst)
CHECK

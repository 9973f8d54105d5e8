#!/usr/bin/env bash
# End to end under Xvfb: songcmd makes a project holding a sox-made tone on one track; the real
# program opens it, File > Export Audio (enabled for the song's audio) takes a name typed into its
# dialog, and the wave written there, read from outside with python3-soundfile, is the tone on both
# sides, at the song's rate and 16 bits, sample for sample. The program exports twice on a private
# JACK server and twice more without one (none running, starting one forbidden); after each run the
# audio folders (the program's, its settings' default, and the one the project's audio lies in)
# hold the store files they held before it, no more: the mix's sides pass through the store and go.
# Usage: e2e_export_audio.sh HEARTHDESK SCREENGRAB SONGCMD OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
songcmd=$3
out=$4
source "$(dirname "$0")/../support/e2e.sh"
e2e_require Xvfb xdotool jackd sox
/usr/bin/python3 -c 'import soundfile, numpy, mido' 2>/dev/null || { echo "SKIP: python3-soundfile or mido is not available"; exit 77; }
e2e_workdir
mkdir -p "$work/files" "$out"
wave="$work/files/tone.wav"
# At the rate of a song made from a MIDI file (44.1 kHz): the mix is the tone itself.
sox -D -n -r 44100 -c 1 -b 16 "$wave" synth 2 sine 200-2000 vol 0.5
e2e_empty_midi "$work/files/empty.mid"
file="$work/files/song.sqp"
"$songcmd" "$work/files/empty.mid" --audio-folder "$work/audio" --import-wave "0:0:$wave" --save "$file"
e2e_start_jackd hd-e2e-export
server=$JACK_DEFAULT_SERVER

# Every store file (and one still being written) anywhere in the run's folders but the exports'.
store_files() {
  find "$work" -path "$work/files" -prune -o \( -name 'hd-*' -o -name '*.part' \) -print | sort
}

# One start of the program on SERVER: File > Export Audio to each NAME in turn, then it ends.
export_audio() {
  local server=$1 shot=$2
  shift 2
  : >"$work/trace"
  cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_quit e2e_launch e2e_activate_main e2e_menu_at e2e_type_in_dialog)
work="$work"
export JACK_DEFAULT_SERVER="$server"
e2e_launch "$program" "$file"
sleep 1
for name in $*; do
  # File > Export Audio: the File menu by a click on its title, then its seventh item (New, New
  # From Template, Open, Close, Save, Save As before it) by the keys.
  e2e_menu_at 35
  for _ in 1 2 3 4 5 6 7; do xdotool key Down; sleep 0.1; done
  "$grab" "$out/e2e-export-audio-$shot-menu.png" || true
  xdotool key Return
  # A name without its extension: the Wave type gives it.
  e2e_type_in_dialog 'Export Audio' "$work/files/\$name" "$grab" "$out/e2e-export-audio-$shot"
  for _ in \$(seq 1 300); do
    [ -f "$work/files/\$name.wav" ] && break
    sleep 0.1
  done
  sleep 0.5
done
"$grab" "$out/e2e-export-audio-$shot-done.png" || true
e2e_quit
INSIDE
  e2e_xvfb 1280 900 "$work/inside.sh"
  [ "$(grep -c 'command 32839' "$work/trace")" -eq $# ] ||
    { echo "Export Audio did not run $# times ($shot)"; tail -30 "$work/trace"; exit 1; }
}

# Each exported wave is the tone on both sides.
check_mix() {
  [ -f "$1" ] || { echo "no $(basename "$1") written"; ls -la "$work/files"; exit 1; }
  /usr/bin/python3 - "$1" "$wave" <<'CHECK'
import sys, numpy as np, soundfile as sf
info = sf.info(sys.argv[1])
assert (info.samplerate, info.channels, info.subtype) == (44100, 2, 'PCM_16'), info
mix, _ = sf.read(sys.argv[1], dtype='int32', always_2d=True)
tone, _ = sf.read(sys.argv[2], dtype='int32', always_2d=True)
assert mix.shape[0] == tone.shape[0], (mix.shape, tone.shape)
for side in (0, 1):
    worst = int(np.max(np.abs((mix[:, side] >> 16) - (tone[:, 0] >> 16))))
    assert worst <= 1, f"side {side} is {worst} steps off the tone"
print(f"{sys.argv[1]}: the tone on both sides, {mix.shape[0]} frames")
CHECK
}

# The same folders after a run as before it.
same_store() {
  local after
  after=$(store_files)
  [ "$after" = "$1" ] || { echo "store files left behind by $2:"; diff <(echo "$1") <(echo "$after") || true; exit 1; }
}

before=$(store_files)
echo "store files before: $(echo "$before" | xargs)"
export_audio "$server" jack mix mix-again
check_mix "$work/files/mix.wav"
check_mix "$work/files/mix-again.wav"
same_store "$before" "two exports on JACK"

export_audio "hd-e2e-nobody-$$" nodev nodev nodev-again
grep -q '^start jack-server forbidden' "$work/trace" || { echo "the program found a server"; cat "$work/trace"; exit 1; }
check_mix "$work/files/nodev.wav"
check_mix "$work/files/nodev-again.wav"
same_store "$before" "two exports without devices"

#!/usr/bin/env bash
# End to end under Xvfb: with the event list as the MIDI clips' viewer, the real program opens a
# project of one note, a double-click on its clip opens the event list, Tab moves to the Kind
# column, Return opens Kind of Event, Alt+U chooses Audio and Return takes it; the wave-file dialog
# gets a sox-made file typed into its name field; Ctrl+S saves. The saved project's one audio clip,
# read from outside through songdump's segments with python3-soundfile, equals the file.
# Usage: e2e_kind_audio.sh HEARTHDESK SCREENGRAB SONGCMD SONGDUMP OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
songcmd=$3
songdump=$4
out=$5
source "$(dirname "$0")/../../support/e2e.sh"
e2e_require Xvfb xdotool jackd sox
/usr/bin/python3 -c 'import soundfile, numpy, mido' 2>/dev/null || { echo "SKIP: python3-soundfile or mido is not available"; exit 77; }
e2e_workdir
mkdir -p "$out" "$work/files" "$HEARTHDESK_HOME"
/usr/bin/python3 - "$work/files/note.mid" <<'MID'
import sys, mido
song = mido.MidiFile(type=1, ticks_per_beat=120)
song.tracks.append(mido.MidiTrack([mido.Message('note_on', note=60, velocity=100, time=0),
                                   mido.Message('note_off', note=60, velocity=0, time=120 * 16),
                                   mido.MetaMessage('end_of_track', time=0)]))
song.save(sys.argv[1])
MID
file="$work/files/song.sqp"
"$songcmd" "$work/files/note.mid" --save "$file" >/dev/null
wave="$work/files/Voice.wav"
# At the private server's rate (48 kHz), which a song without audio takes, and mono, so that the
# event holds the file's samples as they are.
sox -D -n -r 48000 -c 1 -b 16 "$wave" synth 0.75 sine 440 vol 0.5
# A double-click on a MIDI clip opens the event list (viewer 2) instead of the piano roll.
cat >"$HEARTHDESK_HOME/settings-user.reg" <<'REG'
HEARTHDESK-SETTINGS 1
[Software\Tunemill Music Software\Tunemill Hearthdesk Demo\8.0\Track View]
dword MidiViewer=2
REG
e2e_start_jackd hd-e2e-kindaudio

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_find_clip e2e_save e2e_quit e2e_launch)
work="$work"
e2e_finder="$e2e_finder"
wait_window() {
  local id=""
  for _ in \$(seq 1 80); do
    id=\$(xdotool search --onlyvisible --name "\$1" 2>/dev/null | head -1 || true)
    [ -n "\$id" ] && { echo "\$id"; return 0; }
    sleep 0.1
  done
  return 1
}
e2e_launch "$program" "$file"
at=\$(e2e_find_clip "$grab" "$out/e2e-kindaudio-noclip.png")
xdotool mousemove \$at click --repeat 2 --delay 80 1
sleep 2
# The list opens in the time column, on the note: three steps right to its kind.
for _ in 1 2 3; do xdotool key Tab; sleep 0.1; done
xdotool key Return
kind=\$(wait_window '^Kind of Event\$') || { "$grab" "$out/e2e-kindaudio-nokind.png" || true; echo "no Kind of Event"; exit 1; }
xdotool windowactivate --sync "\$kind" 2>/dev/null || xdotool windowfocus "\$kind" 2>/dev/null || true
xdotool key alt+u
sleep 0.3
"$grab" "$out/e2e-kindaudio-kind.png" || true
xdotool key Return
dialog=\$(wait_window '^Open\$') || { "$grab" "$out/e2e-kindaudio-nodialog.png" || true; echo "no wave-file dialog"; exit 1; }
xdotool windowactivate --sync "\$dialog" 2>/dev/null || xdotool windowfocus "\$dialog" 2>/dev/null || true
sleep 1
xdotool key ctrl+a
xdotool type --delay 20 "$wave"
sleep 0.5
"$grab" "$out/e2e-kindaudio-file.png" || true
xdotool key Return
for _ in \$(seq 1 50); do
  xdotool search --onlyvisible --name '^Open\$' >/dev/null 2>&1 || break
  sleep 0.1
done
sleep 1
"$grab" "$out/e2e-kindaudio-imported.png" || true
main=\$(xdotool search --onlyvisible --name 'Hearthdesk' 2>/dev/null | head -1 || true)
[ -n "\$main" ] && { xdotool windowactivate --sync "\$main" 2>/dev/null || xdotool windowfocus "\$main" 2>/dev/null || true; }
e2e_save
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"
e2e_saved song.sqp

"$songdump" "$file" >"$work/dump.json"
/usr/bin/python3 "$(dirname "$0")/../../support/saved_clip_equals.py" "$work/dump.json" "$wave"

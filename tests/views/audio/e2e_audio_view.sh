#!/usr/bin/env bash
# End to end under Xvfb: songcmd makes a project holding two of alsa-utils' wave files; the real
# program opens it, View > Audio opens the audio view, O zooms out twice, A shows samples and
# Ctrl+S saves the song with its window layout. The record stored under the audio view's
# identifier is decoded (84 + 4N bytes: both zooms 1.44 times the start, format 2, the shown
# track). The program then opens the file again with its layout.
# Usage: e2e_audio_view.sh HEARTHDESK SCREENGRAB SONGCMD OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
songcmd=$3
out=$4
source "$(dirname "$0")/../../support/e2e.sh"
e2e_require Xvfb xdotool jackd
left=/usr/share/sounds/alsa/Front_Left.wav
right=/usr/share/sounds/alsa/Front_Right.wav
[ -f "$left" ] && [ -f "$right" ] || { echo "SKIP: alsa-utils' wave files are not installed"; exit 77; }
/usr/bin/python3 -c 'import mido' 2>/dev/null || { echo "SKIP: python3-mido is not available"; exit 77; }
e2e_workdir
mkdir -p "$work/files" "$out"
e2e_empty_midi "$work/files/empty.mid"
file="$work/files/song.sqp"
"$songcmd" "$work/files/empty.mid" --audio-folder "$work/audio" --import-wave "0:0:$left" \
  --import-wave "1:240:$right" --save "$file"
e2e_start_jackd hd-e2e-audio

# The audio view's record in the song's layout: the chunk under {AFA04700-F97D-11D1-811D-00600817C3C9}
# (16-byte identifier, 4-byte length, body), printed as "format hzoom vzoom tracks...".
cat >"$work/record.py" <<'RECORD'
import struct, sys
data = open(sys.argv[1], 'rb').read()
guid = struct.pack('<IHH', 0xAFA04700, 0xF97D, 0x11D1) + bytes((0x81, 0x1D, 0x00, 0x60, 0x08, 0x17, 0xC3, 0xC9))
at = data.find(guid)
if at < 0:
    sys.exit("no audio view in the song's layout")
length, = struct.unpack_from('<I', data, at + 16)
body = data[at + 20: at + 20 + length]
fields = struct.unpack_from('<11i i f f i i i i i i i', body)
count = fields[17]
if fields[0] != 44 or length != 84 + 4 * count:
    sys.exit("record of %d bytes with %d tracks" % (length, count))
tracks = struct.unpack_from('<%di' % count, body, 84)
print(fields[11], '%.4f' % fields[13], '%.4f' % fields[12], *tracks)
RECORD

run_program() {
  cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_save e2e_quit)
work="$work"
"$program" "$file" >"$work/program.log" 2>&1 &
pid=\$!
e2e_settle
sleep 1
main=\$(xdotool search --onlyvisible --name 'Hearthdesk' 2>/dev/null | head -1 || true)
[ -z "\$main" ] || xdotool windowactivate --sync "\$main" 2>/dev/null || true
$1
e2e_save
sleep 0.5
"$grab" "$out/e2e-audio-$2.png" || true
e2e_quit
INSIDE
  e2e_xvfb 1280 900 "$work/inside.sh"
}

# First run: View > Audio (the View menu by a click on its title, then its mnemonic), two zooms
# out and the samples display, keys the view takes as it opens with the focus.
run_program "xdotool mousemove 112 9 click 1
sleep 0.8
xdotool key a
sleep 2
\"$grab\" \"$out/e2e-audio-opened.png\" || true
xdotool key o
sleep 0.3
xdotool key o
sleep 0.3
xdotool key a
sleep 0.5" zoomed
e2e_saved song.sqp 1
first=$(/usr/bin/python3 "$work/record.py" "$file")
echo "stored: $first"
read -r format hzoom vzoom tracks <<<"$first"
[ "$format" = 2 ] || { echo "format $format, not samples"; exit 1; }
[ "$hzoom" = 1440.0000 ] && [ "$vzoom" = 1440.0000 ] || { echo "zooms $hzoom $vzoom, not 1440"; exit 1; }
[ "${tracks%% *}" = 0 ] || { echo "the shown tracks ($tracks) do not start with track 1"; exit 1; }

# Second run: the program opens the song again and makes the view from the song's layout; the
# picture shows it (the in-process tests check that a record read back restores the view).
mv "$work/trace" "$work/trace-first"
cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_quit)
work="$work"
"$program" "$file" >"$work/program.log" 2>&1 &
pid=\$!
e2e_settle
sleep 2
"$grab" "$out/e2e-audio-restored.png" || true
kill -0 \$pid
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"
echo "the audio view was stored with the song; the song opened again with its layout"

#!/usr/bin/env bash
# End to end under Xvfb: a project with what a user sets on the audio side (two audio tracks on two
# outputs holding a stereo wave songcmd imported, aux sends and a send level, an amplifier as a
# track's insert, on aux bus 1 and on output 2, bus 1 returning to output 2) is opened and saved
# with File > Save As by the real program on a private JACK server (twice); that file is opened and
# saved as another by the program without a JACK server (none running, starting one forbidden),
# which is opened and saved once more with the server. All three saves hold the same bytes, and
# the routing is in them: a program that lost it in every save would not pass.
# The mixer settings come from tests/data/sqp/mixer-routing.sqp, which the program saved once
# (in-process, on a private JACK server with two outputs and two aux buses, through File > Save As
# of a new song): tracks 1 and 2 on outputs 1 and 2, track 1 sending to buses 1 and 2 (level 77 to
# bus 1) with the swh amplifier (-4 dB) as its insert, track 2 sending to bus 2 (level 45), bus 1
# returning to output 2 through the amplifier (+3 dB), the amplifier (-2 dB) on output 2, and a
# MIDI track of one note on channel 10. The import puts the wave's channels on tracks 1 and 2 and
# sets their names, volumes and pans; the rest stays as the file has it.
# Usage: e2e_save_without_devices.sh HEARTHDESK SCREENGRAB SONGCMD SONGDUMP PROJECT OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
songcmd=$3
songdump=$4
project=$5
out=$6
source "$(dirname "$0")/../support/e2e.sh"
e2e_require Xvfb xdotool jackd sox
/usr/bin/python3 -c 'import mido' 2>/dev/null || { echo "SKIP: python3-mido is not available"; exit 77; }
dpkg-query -W -f='${Status}' swh-lv2 2>/dev/null | grep -q 'install ok installed' ||
  { echo "SKIP: swh-lv2 is not installed (scripts/deps)"; exit 77; }
e2e_workdir
mkdir -p "$out" "$work/files" "$work/home"
# Only the amplifier's bundle and the LV2 core's (the port classes): reading every plug-in under
# the sanitizers takes seconds at each start.
for bundle in /usr/lib/lv2/amp-swh.lv2 $(dpkg-query -L lv2-dev | grep -E '/lv2/[^/]+[.]lv2$'); do
  ln -s "$bundle" "$work/lv2/"
done
# The machine the project was made on: two outputs, two aux buses.
printf '[Options]\nAudioOutputs=2\nAudioInputs=0\nAuxBuses=2\nAudioConnectSystem=0\n' >"$work/home/RODOVI.INI"
sox -D -n -r 48000 -c 2 -b 16 "$work/voice.wav" synth 1 sine 330 sine 440 vol 0.5
"$songcmd" "$project" --audio-folder "$work/store" --import-wave 1:0:"$work/voice.wav" --save "$work/files/made.sqp"
e2e_start_jackd hd-e2e-nodev
server=$JACK_DEFAULT_SERVER

# One start of the program: opens FROM, File > Save As TO (typed into the dialog's name field),
# ends. The second argument names the JACK server to use.
save_as() {
  local from=$1 to=$2 name=$3 shot=$4
  : >"$work/trace"
  cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_quit e2e_launch e2e_activate_main e2e_menu_at e2e_dialog_by_keys)
work="$work"
export JACK_DEFAULT_SERVER="$name"
e2e_launch "$program" "$from"
sleep 1
# File > Save As by its mnemonics (where the File title lies depends on whether the song's window
# is maximised); once more if a late start-up box took the keys.
dialog=\$(e2e_dialog_by_keys f a 'Save As') ||
  { "$grab" "$out/e2e-nodev-$shot-nodialog.png" || true; echo "no Save As dialog"; exit 1; }
xdotool windowactivate --sync "\$dialog" 2>/dev/null || true
sleep 1
xdotool key ctrl+a
xdotool type --delay 20 "$to"
sleep 0.5
"$grab" "$out/e2e-nodev-$shot.png" || true
xdotool key Return
for _ in \$(seq 1 100); do
  grep -q '^document save .* ok' "$work/trace" 2>/dev/null && break
  sleep 0.1
done
e2e_quit
INSIDE
  e2e_xvfb 1280 900 "$work/inside.sh"
  grep -q "^document save $to ok" "$work/trace" || { echo "$to was not saved"; cat "$work/trace"; exit 1; }
}

# The program's first save of songcmd's file adds its window layout (the song's window maximised
# as a first open shows it; later starts show it as the layout's normal place): the file compared
# is the save of that save.
save_as "$work/files/made.sqp" "$work/files/first.sqp" "$server" first
save_as "$work/files/first.sqp" "$work/files/jack.sqp" "$server" jack
save_as "$work/files/jack.sqp" "$work/files/nodev.sqp" "hd-e2e-nobody-$$" nodev
grep -q '^start jack-server forbidden' "$work/trace" || { echo "the program found a server"; cat "$work/trace"; exit 1; }
save_as "$work/files/nodev.sqp" "$work/files/back.sqp" "$server" back

# Every byte the same but the editing seconds of the file's statistics (the 16-byte record after
# the item's 32-byte name field: size, created, editing seconds, revision), which count how long
# each start had the song open.
same_bytes() {
  /usr/bin/python3 - "$1" "$2" <<'PY'
import sys
def masked(path):
    b = bytearray(open(path, 'rb').read())
    at = b.find(b'FILESTATS\0')
    assert at >= 0, path + ' has no file statistics'
    b[at + 32 + 8:at + 32 + 12] = b'\0\0\0\0'
    return bytes(b)
a, b = masked(sys.argv[1]), masked(sys.argv[2])
if a != b:
    first = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
    sys.exit('%s (%d bytes) and %s (%d bytes) differ from byte %d' % (sys.argv[1], len(a), sys.argv[2], len(b), first))
PY
}
cp "$work/files/jack.sqp" "$work/files/nodev.sqp" "$work/files/back.sqp" "$out/"
same_bytes "$work/files/jack.sqp" "$work/files/nodev.sqp"
same_bytes "$work/files/jack.sqp" "$work/files/back.sqp"
# What the save without devices holds: the tracks' outputs, the effects where they were put,
# the sends and their levels, the bus's output.
ports=$("$songdump" "$work/files/nodev.sqp" | grep -o '"port": -*[0-9]*' | tr '\n' ' ')
echo "ports of the save without devices: $ports"
[ "$ports" = '"port": 0 "port": -1 "port": -2 ' ] || { echo "the audio tracks lost their outputs"; exit 1; }
effects=$("$songdump" --effects "$work/files/nodev.sqp" | tr -d '\n ')
echo "effects of the save without devices: $effects"
[ "$effects" = '{"loops":[[0,["Simpleamplifier"]]],"inserts":[[1,["Simpleamplifier"]]],"outputs":[[1,["Simpleamplifier"]]]}' ] ||
  { echo "the effects were lost"; exit 1; }
/usr/bin/python3 - "$work/files/nodev.sqp" <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
chunks, at = {}, 11  # after the signature and the version
while at < len(b) and b[at] != 255:
    size = struct.unpack_from('<I', b, at + 1)[0]
    chunks.setdefault(b[at], b[at + 5:at + 5 + size])
    at += 5 + size
# Aux buses (62): sixteen use flags a track, in track order (0, 1, 2).
aux = chunks.get(62, b'')
uses = [struct.unpack_from('<2I', aux, 64 * t) for t in range(len(aux) // 64)]
# Controller values (59): the song's pairs, then each track's; a key holds the channel (the bus
# of a send level, controller 91) in its low 16 bits.
ctrl, at, levels = chunks.get(59, b''), 0, []
while at + 4 <= len(ctrl):
    n = struct.unpack_from('<I', ctrl, at)[0]
    levels.append(sorted((k & 0xffff, k >> 16, v) for k, v in (struct.unpack_from('<Ii', ctrl, at + 4 + 8 * i) for i in range(n))))
    at += 4 + 8 * n
# Loops and inserts (51): the first bus with effects, its flags and the output it returns to.
loops = chunks.get(51, b'')
bus = struct.unpack_from('<3I', loops) if len(loops) >= 12 else None
print('aux sends', uses, 'send levels', levels[1:], 'bus', bus)
ok = uses == [(0, 0), (1, 1), (0, 1)] and levels[1:] == [[], [(0, 91, 77)], [(1, 91, 45)]] and bus is not None and \
    bus[0] == 0 and bus[2] == 1
sys.exit(0 if ok else 'the aux sends, their levels or the bus output were lost')
PY
echo "three saves of $(stat -c %s "$work/files/jack.sqp") bytes each, the same bytes"

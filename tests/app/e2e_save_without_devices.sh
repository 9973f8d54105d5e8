#!/usr/bin/env bash
# End to end under Xvfb: a project with two audio tracks (a stereo wave imported by songcmd) is
# opened and saved with File > Save As by the real program on a private JACK server (twice); that file is
# opened and saved as another by the program without a JACK server (none running, starting one
# forbidden), which is opened and saved once more with the server. All three saves hold the same
# bytes: the tracks' audio port (0xFF) survives the save without devices, and songdump reads it.
# Usage: e2e_save_without_devices.sh HEARTHDESK SCREENGRAB SONGCMD SONGDUMP OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
songcmd=$3
songdump=$4
out=$5
source "$(dirname "$0")/../support/e2e.sh"
e2e_require Xvfb xdotool jackd sox
/usr/bin/python3 -c 'import mido' 2>/dev/null || { echo "SKIP: python3-mido is not available"; exit 77; }
e2e_workdir
mkdir -p "$out" "$work/files"
e2e_empty_midi "$work/empty.mid"
sox -D -n -r 48000 -c 2 -b 16 "$work/voice.wav" synth 1 sine 330 sine 440 vol 0.5
"$songcmd" "$work/empty.mid" --audio-folder "$work/store" --import-wave 1:0:"$work/voice.wav" --save "$work/files/made.sqp"
e2e_start_jackd hd-e2e-nodev
server=$JACK_DEFAULT_SERVER

# One start of the program: opens FROM, File > Save As TO (typed into the dialog's name field),
# ends. The second argument names the JACK server to use.
save_as() {
  local from=$1 to=$2 name=$3 shot=$4
  : >"$work/trace"
  cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_quit e2e_launch e2e_activate_main e2e_menu_at)
work="$work"
export JACK_DEFAULT_SERVER="$name"
e2e_launch "$program" "$from"
sleep 1
# File > Save As by its mnemonics (where the File title lies depends on whether the song's window
# is maximised); once more if a late start-up box took the keys.
dialog=""
for _ in 1 2 3; do
  e2e_activate_main
  xdotool key alt+f
  sleep 0.8
  xdotool key a
  for _ in \$(seq 1 50); do
    dialog=\$(xdotool search --onlyvisible --name '^Save As\$' 2>/dev/null | head -1 || true)
    [ -n "\$dialog" ] && break
    sleep 0.1
  done
  [ -n "\$dialog" ] && break
  xdotool key Escape
done
[ -n "\$dialog" ] || { "$grab" "$out/e2e-nodev-$shot-nodialog.png" || true; echo "no Save As dialog"; exit 1; }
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
ports=$("$songdump" "$work/files/nodev.sqp" | grep -o '"port": -*[0-9]*' | sort | uniq -c | tr -s ' ')
echo "ports of the save without devices: $ports"
[ "$ports" = " 2 \"port\": -1" ] || { echo "the audio tracks lost their port"; exit 1; }
echo "three saves of $(stat -c %s "$work/files/jack.sqp") bytes each, the same bytes"

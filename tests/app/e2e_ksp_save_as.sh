#!/usr/bin/env bash
# End to end under Xvfb with a private JACK server: a MIDI file with a panel view open on its first
# track, never saved from the menu, is saved by a KSP program run through the program's local
# service, `(FileSaveAs "ksp.sqp")`, then by File > Save As as menu.sqp. The two projects hold the
# same bytes (the panel's window among them) but for the editing time of the file statistics, and
# the KSP save is on the recent-file list.
# Usage: e2e_ksp_save_as.sh HEARTHDESK SCREENGRAB PANELDUMP OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
paneldump=$3
out=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/e2e.sh"
source "$here/../support/e2e_panel.sh"
e2e_require Xvfb xdotool jackd
e2e_song /usr/share/planetblupi/music/music000.mid
mkdir -p "$out" "$HEARTHDESK_HOME"
panel_keys
ksp="$work/files/ksp.sqp"
menu="$work/files/menu.sqp"
e2e_start_jackd hd-e2e-kspsave

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_quit e2e_launch wait_trace count wait_more key activate_main first_track_panel save_as)
work="$work"; grab="$grab"; out="$out"
e2e_launch "$program" "$file"
activate_main
first_track_panel
sleep 0.5
"$grab" "$out/e2e-ksp-save-as-panel.png" || true

/usr/bin/python3 "$here/dde_client.py" "\$XDG_RUNTIME_DIR/hearthdesk/WINTUNE" line:System \
  'exec:(FileSaveAs "$ksp")' 'line:REQUEST ReturnMessage' >"\$work/ksp-answers"
for _ in \$(seq 1 100); do [ -s "$ksp" ] && break; sleep 0.1; done
sleep 0.5
activate_main
save_as F11 "$menu"
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"

cp "$ksp" "$menu" "$out/" 2>/dev/null || true
echo "the KSP program's answers: $(tr '\n' ' ' <"$work/ksp-answers")"
[ "$(sed -n 3p "$work/ksp-answers")" = "DATA 1 " ] || { echo "FileSaveAs did not answer 1"; exit 1; }
echo "sizes: KSP FileSaveAs $(stat -c %s "$ksp"), File > Save As $(stat -c %s "$menu")"
"$paneldump" "$ksp" >"$work/ksp-panels.json" || { echo "the KSP save holds no panel"; exit 1; }
# Byte for byte, but for the editing time in the song's file statistics: whole seconds counted up
# to each save, so the later save may hold a second more.
/usr/bin/python3 - "$ksp" "$menu" <<'SAME'
import struct, sys
def masked(path):
    data = bytearray(open(path, "rb").read())
    at = data.find(b"FILESTATS")
    record = data.find(struct.pack("<I", 16), at) if at >= 0 else -1
    assert record > at >= 0, f"{path} holds no file statistics"
    seconds = struct.unpack_from("<I", data, record + 8)[0]
    data[record + 8:record + 12] = b"\0\0\0\0"
    return bytes(data), seconds
ksp, ksp_seconds = masked(sys.argv[1])
menu, menu_seconds = masked(sys.argv[2])
print(f"editing time: {ksp_seconds} s at the KSP save, {menu_seconds} s at the menu's")
if ksp != menu:
    first = next(i for i in range(min(len(ksp), len(menu))) if ksp[i] != menu[i]) if len(ksp) == len(menu) else "the length"
    sys.exit(f"the KSP save and the menu's differ (at byte {first})")
assert 0 <= menu_seconds - ksp_seconds <= 60, "the editing time went back or leapt"
SAME
grep -q "ksp.sqp" "$HEARTHDESK_HOME/settings-user.reg" || { echo "the KSP save is not on the recent-file list"; exit 1; }
echo "KSP FileSaveAs and File > Save As wrote the same project, the panel in it; the KSP save is a recent file"

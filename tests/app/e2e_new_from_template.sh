#!/usr/bin/env bash
# End to end under Xvfb, a first start (fresh settings folder, so the built-in SoundFont synth
# becomes output port 1) on a private JACK server, with a "NORMAL.TPL" in the program-data folder:
# File > New (Ctrl+N) opens a window whose empty song the template then replaces. Tools > MIDI
# Devices and OK set the ports again, after which the SoundFont banks load the banks of the song
# whose hardware state was sent last. The program must still run (it read the replaced song there
# after destroying it).
# Usage: e2e_new_from_template.sh HEARTHDESK TEMPLATE OUTPUT_DIR [SCREENGRAB]
set -euo pipefail
program=$1
template=$2
out=$3
grab=${4:-}
source "$(dirname "$0")/../support/e2e.sh"
e2e_require Xvfb xdotool jackd
[ -r /usr/share/sounds/sf2/FluidR3_GM.sf2 ] || { echo "SKIP: fluid-soundfont-gm is not installed"; exit 77; }
e2e_workdir
mkdir -p "$out" "$HEARTHDESK_HOME"
cp "$template" "$HEARTHDESK_HOME/NORMAL.TPL"
e2e_start_jackd hd-e2e-template

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_quit e2e_launch e2e_activate_main e2e_dialog_by_keys e2e_wait_trace)
work="$work"
shot() { [ -z "$grab" ] || "$grab" "$out/e2e-new-from-template-\$1.png" || true; }
alive() {  # what was just done
  kill -0 "\$pid" 2>/dev/null && return 0
  echo "the program ended after \$1:"; tail -40 "\$work/program.log"; exit 1
}
e2e_launch "$program"
grep -q '^start midi-autoconfig output SoundFont synth' "\$work/trace" ||
  { echo "the synth is not output port 1"; grep '^start' "\$work/trace"; exit 1; }
e2e_activate_main
before=\$(grep -c '^document new ' "\$work/trace" || true)
xdotool key --clearmodifiers ctrl+n
e2e_wait_trace '^document new ' \$((before + 1))
sleep 1
alive "File > New"
shot new
dialog=\$(e2e_dialog_by_keys o m 'MIDI Ports') || { shot nodialog; echo "no MIDI Ports dialog"; exit 1; }
xdotool windowactivate --sync "\$dialog" 2>/dev/null || xdotool windowfocus "\$dialog" 2>/dev/null || true
sleep 0.5
xdotool key Return
# Until the dialog has gone (a question about ports without inputs is answered with its default).
for _ in \$(seq 1 50); do
  alive "OK in the MIDI Ports dialog"
  [ -z "\$(xdotool search --onlyvisible --name '^MIDI Ports\$' 2>/dev/null || true)" ] && break
  xdotool key Return
  sleep 0.3
done
sleep 1
alive "OK in the MIDI Ports dialog"
shot ports-set
e2e_quit
INSIDE
e2e_xvfb 1280 800 "$work/inside.sh"
echo "the program set the MIDI ports again after File > New had loaded the template"

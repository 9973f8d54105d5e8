#!/usr/bin/env bash
# End to end under Xvfb: the real program opens a planetblupi MIDI file, View > Panelcraft shows a
# panel of the current track; in design mode its strip is selected and copied (Ctrl+C). xclip
# reads the clipboard under the panel image's MIME type from outside: the bytes are the image the
# program copied (its size and SHA-256 in the trace). Those bytes are given back to the clipboard
# by xclip, and pasted (Ctrl+V) into a second panel view's panel; the song saved as a project,
# paneldump finds in the second panel a strip equal to the first panel's (every field but the
# references, which a paste makes fresh).
# Usage: e2e_panel_clipboard.sh HEARTHDESK SCREENGRAB PANELDUMP OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
paneldump=$3
out=$4
mime=application/x-tunemill-cf-tunemillpanelcraft
source "$(dirname "$0")/../support/e2e.sh"
source "$(dirname "$0")/../support/e2e_panel.sh"
e2e_require Xvfb xdotool jackd xclip sha256sum
e2e_song /usr/share/planetblupi/music/music000.mid
mkdir -p "$out" "$HEARTHDESK_HOME"
panel_keys
e2e_start_jackd hd-e2e-panelclip

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_find_clip e2e_quit)
$(declare -f count wait_more activate_main geometry save_as)
work="$work"; file="$file"; grab="$grab"; out="$out"; mime="$mime"; e2e_finder="$e2e_finder"
project="$work/files/song.sqp"
click_middle() {  # name
  local x y w h
  read -r x y w h <<<"\$(geometry "\$1")"
  xdotool mousemove "\$((x + w / 2))" "\$((y + h / 2))" click 1
  sleep 0.3
}
# A panel view on the current track, in design mode.
open_panel() {
  local before
  before=\$(count '^panel view strips ')
  xdotool key --clearmodifiers F9
  wait_more '^panel view strips ' "\$before"
  before=\$(count '^panel design 1')
  click_middle 'button 4'
  wait_more '^panel design 1' "\$before"
}

"$program" "\$file" >"\$work/program.log" 2>&1 &
pid=\$!
e2e_settle
e2e_find_clip "\$grab" "\$out/e2e-panel-clip-noclip.png" >/dev/null
activate_main
open_panel
# The strip selected by a click on its title, then Edit > Copy.
read -r x y w h <<<"\$(geometry '1 strip')"
xdotool mousemove "\$((x + w / 2))" "\$((y + 5))" click 1
sleep 0.5
"\$grab" "\$out/e2e-panel-clip-selected.png" || true
before=\$(count '^panel copy ')
xdotool key --clearmodifiers ctrl+c
wait_more '^panel copy ' "\$before"
xclip -selection clipboard -t "\$mime" -o >"\$work/copied.bin" ||
  { echo "the clipboard offers:"; xclip -selection clipboard -t TARGETS -o || true; "\$grab" "\$out/e2e-panel-clip-nocopy.png" || true; exit 1; }
read -r size sum <<<"\$(grep '^panel copy ' "\$work/trace" | tail -1 | awk '{print \$3, \$4}')"
echo "copied: \$size bytes, \$sum; xclip gave \$(stat -c %s "\$work/copied.bin") bytes"
[ "\$(stat -c %s "\$work/copied.bin")" = "\$size" ] || { echo "xclip's bytes are not the copied image's size"; exit 1; }
[ "\$(sha256sum "\$work/copied.bin" | cut -d' ' -f1)" = "\$sum" ] || { echo "xclip's bytes are not the copied image"; exit 1; }

# The bytes given back by xclip, which now holds the clipboard, and pasted into a second panel.
xclip -quiet -selection clipboard -t "\$mime" -i "\$work/copied.bin" >/dev/null 2>&1 &
holder=\$!
sleep 0.5
open_panel
before=\$(count '^panel paste ok')
xdotool key --clearmodifiers ctrl+v
wait_more '^panel paste ok' "\$before"
kill \$holder 2>/dev/null || true
wait \$holder 2>/dev/null || true
sleep 0.5
"\$grab" "\$out/e2e-panel-clip-pasted.png" || true

# File > Save As... a project holding both panels in its layout.
save_as F11 "\$project"
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"

"$paneldump" "$work/files/song.sqp" >"$work/panels.json"
/usr/bin/python3 - "$work/panels.json" <<'PY'
import sys, json
panels = json.load(open(sys.argv[1]))['panels']
if len(panels) != 2:
    sys.exit('the project holds %d panels, not 2' % len(panels))

def tree(widget):
    # Everything but the references inside a body, which a paste makes fresh.
    out = {k: v for k, v in widget.items() if k not in ('number', 'group', 'radio', 'children')}
    out['children'] = [tree(c) for c in widget.get('children', [])]
    return out

first = panels[0]['root']['children']
second = panels[1]['root']['children']
if len(first) != 1 or len(second) != 2:
    sys.exit('strips: %d in the first panel, %d in the second (want 1 and 2)' % (len(first), len(second)))
copied, pasted = tree(first[0]), tree(second[1])
if copied != pasted:
    for key in copied:
        if copied[key] != pasted.get(key):
            print('differs:', key, copied[key], pasted.get(key))
    sys.exit('the pasted strip is not the copied one')
if tree(second[0]) != copied:
    sys.exit("the second panel's own strip is not the default one")
print('pasted: the second panel holds the copied strip, %d widgets inside' % len(pasted['children']))
PY
echo "the copied strip went through xclip and came back as the same tree"

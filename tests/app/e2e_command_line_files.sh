#!/usr/bin/env bash
# End to end under Xvfb, each a first start with a fresh settings folder and a file named on the
# command line:
#   panel - a panel file opens as a panel view beside a new song, as a running program opens it
#           (the trace's panel view with its strip, no warning; a picture of the screen)
#   empty - a 0-byte project is refused in the program's own warning, which says the file is
#           empty, and no song opens under its name
# Usage: e2e_command_line_files.sh SCENARIO HEARTHDESK SCREENGRAB PANEL_FILE OUTPUT_DIR
set -euo pipefail
scenario=$1
program=$2
grab=$3
panel=$4
out=$5
source "$(dirname "$0")/../support/e2e.sh"
source "$(dirname "$0")/../support/e2e_panel.sh"
e2e_require Xvfb xdotool jackd
e2e_workdir
mkdir -p "$out" "$work/files"
[ ! -e "$HEARTHDESK_HOME" ] || { echo "the settings folder is not fresh"; exit 1; }
e2e_start_jackd hd-e2e-cmdline

case $scenario in
panel)
  file="$work/files/Mixer.TunemillPanelcraft"
  cp "$panel" "$file"
  cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle wait_trace)
work="$work"
"$program" "$file" >"\$work/program.log" 2>&1 &
pid=\$!
e2e_settle
wait_trace '^panel view strips 1 ' || { "$grab" "$out/e2e-cmdline-panel-none.png" || true; exit 1; }
wait_trace '^panel strip [0-9-]* Strip\$'
sleep 0.5
"$grab" "$out/e2e-cmdline-panel.png" || echo "no screen grab"
kill \$pid; wait \$pid 2>/dev/null || true
INSIDE
  e2e_xvfb 1024 768 "$work/inside.sh"
  if grep '^warning ' "$work/trace"; then echo "the start warned"; exit 1; fi
  grep -q '^document new' "$work/trace" || { echo "no song opened beside the panel"; cat "$work/trace"; exit 1; }
  echo "the panel file opened on the first start"
  ;;
empty)
  file="$work/files/lost.sqp"
  : >"$file"
  cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
work="$work"
"$program" "$file" >"\$work/program.log" 2>&1 &
pid=\$!
# The warning box is answered; the start then ends, having opened nothing.
for _ in \$(seq 1 600); do
  kill -0 \$pid 2>/dev/null || break
  if grep -q '^warning ' "\$work/trace" 2>/dev/null; then
    for id in \$(xdotool search --onlyvisible --name '^Hearthdesk\$' 2>/dev/null || true); do
      [ -f "\$work/box-grabbed" ] || { "$grab" "$out/e2e-cmdline-empty.png" || true; touch "\$work/box-grabbed"; }
      xdotool windowfocus "\$id" 2>/dev/null || true
      xdotool key Return; sleep 0.2
    done
  fi
  sleep 0.1
done
if kill -0 \$pid 2>/dev/null; then echo "the program is still running"; kill \$pid; exit 1; fi
wait \$pid 2>/dev/null || true
INSIDE
  e2e_xvfb 1024 768 "$work/inside.sh"
  grep -qxF "warning Cannot read file '$file': the file is empty" "$work/trace" ||
    { echo "no warning that the file is empty"; cat "$work/trace"; exit 1; }
  if grep "^document open" "$work/trace"; then echo "a song opened"; exit 1; fi
  echo "the empty project was refused"
  ;;
*)
  echo "unknown scenario $scenario"; exit 2 ;;
esac

#!/usr/bin/env bash
# The MIDI activity icon in a real notification area: an Xvfb screen with trayer docked at its top,
# then the options suite's tray test on it (the test itself calls this script when it runs offscreen).
# Usage: e2e_tray.sh OPTIONS_TESTS
set -euo pipefail
tests=$1
source "$(dirname "$0")/../support/e2e.sh"
e2e_require Xvfb trayer
e2e_workdir

cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
trayer --edge top --align right --widthtype pixel --width 120 --height 24 --transparent false \
  --tint 0x808080 >"$work/trayer.log" 2>&1 &
tray=\$!
sleep 1
kill -0 \$tray || { echo "trayer did not start"; cat "$work/trayer.log"; exit 1; }
QT_QPA_PLATFORM=xcb "$tests" --gtest_filter='ActivityMonitorTray.*'
status=\$?
kill \$tray 2>/dev/null || true
exit \$status
INSIDE
e2e_xvfb 800 200 "$work/inside.sh"

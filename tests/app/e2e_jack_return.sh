#!/usr/bin/env bash
# End to end under Xvfb: what the program has on its JACK server after the server stops and a
# new one runs under the same name.
#   box   - the server stops and the program's box about it is left open: the program's port is
#           back within 5 s of the new server, before anyone answers; answering the box then
#           leaves one client with one port, and no further box. Twice.
#   input - Tools > MIDI Devices chooses another client's port (keys:out) as the input: in_1 is
#           linked to it. The server and the client stop and start again twice: the box left open
#           the first time; answered at once the second, and the dialog answered OK while no
#           server runs. Each time the link is back within 5 s of the client's return. With the
#           client away, the dialog shows keys:out chosen (grabbed active and inactive) and its OK
#           keeps it: no warning, in_1 and the setting stay, and the client is linked once back.
# Usage: e2e_jack_return.sh SCENARIO HEARTHDESK SCREENGRAB OUTPUT_DIR
set -euo pipefail
scenario=$1
program=$2
grab=$3
out=$4
source "$(dirname "$0")/../support/e2e.sh"
e2e_require Xvfb xdotool jackd jack_lsp jack_wait jack_midiseq pgrep
e2e_workdir
mkdir -p "$out" "$work/home"
# The song goes to the program's own port (no synthesizer is picked at the first start).
printf '[Options]\nAutoConfigureMidi=0\n' >"$work/home/RODOVI.INI"
e2e_start_jackd "hd-e2e-return-$scenario"

# The servers started after the first and the keyboard's client go with the run; the first is
# e2e.sh's. Their names are this run's own.
return_cleanup() {
  local p
  for p in $(pgrep -f "^jackd -S -t 1000 -n $JACK_DEFAULT_SERVER " 2>/dev/null || true) \
           $(cat "$work/keys.pid" 2>/dev/null || true); do
    kill "$p" 2>/dev/null || true
    for _ in $(seq 1 40); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$p" 2>/dev/null || true
  done
  e2e_cleanup
}
trap return_cleanup EXIT

# Stops the server as a user does (it says goodbye to its clients) and waits until it is gone.
stop_server() {
  local p
  for p in $(pgrep -f "^jackd -S -t 1000 -n $JACK_DEFAULT_SERVER " 2>/dev/null || true); do
    kill "$p" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$p" 2>/dev/null || true
  done
}
# The same server again; prints the time it answered (ns).
start_server() {
  jackd -S -t 1000 -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >>"$work/jackd-again.log" 2>&1 &
  for _ in 1 2 3 4 5; do
    timeout 10 jack_wait -w >/dev/null 2>&1 && { date +%s%N; return 0; }
    sleep 0.5
  done
  echo "the server did not come up again" >&2; cat "$work/jackd-again.log" >&2; return 1
}
# A keyboard: a client "keys" with an output port, playing one short note every ten seconds.
start_keys() {
  jack_midiseq keys 480000 0 60 100 >>"$work/keys.log" 2>&1 &
  echo $! >"$work/keys.pid"
  for _ in $(seq 1 100); do jack_lsp 2>/dev/null | grep -q '^keys:out$' && { date +%s%N; return 0; }; sleep 0.1; done
  echo "the keyboard's client did not come up" >&2; return 1
}
stop_keys() {
  local p
  p=$(cat "$work/keys.pid" 2>/dev/null || true)
  rm -f "$work/keys.pid"
  [ -n "$p" ] || return 0
  kill "$p" 2>/dev/null || true
  for _ in $(seq 1 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$p" 2>/dev/null || true
}
# Runs CHECK... until it succeeds, for at most 5 s from START (ns); prints the ms it took.
within_5s() {  # START CHECK...
  local start=$1 now
  shift
  for _ in $(seq 1 100); do
    "$@" && { now=$(date +%s%N); echo $(( (now - start) / 1000000 )); return 0; }
    now=$(date +%s%N)
    [ $(( (now - start) / 1000000 )) -ge 5000 ] && break
    sleep 0.05
  done
  echo "not within 5 s: $*" >&2; jack_lsp -c >&2 || true; return 1
}
has_port() { jack_lsp 2>/dev/null | grep -qx -- "$1"; }
# Whether keys:out feeds the program's in_1: the lines of `jack_lsp -c` under in_1.
linked() {
  jack_lsp -c 2>/dev/null | awk '/^[^ \t]/ { port = $0; next } port == "hearthdesk:in_1" { gsub(/^[ \t]+/, ""); print }' |
    grep -qx 'keys:out'
}
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true; }
# The loss is seen and its box is up; prints the box.
wait_loss_box() {  # how many losses so far
  e2e_wait_trace '^jack lost' "$1" 100 >&2
  e2e_wait_title '^Hearthdesk$' 100
}
# One client of ours with each port once, whatever came before.
ports_once() {
  local clients
  clients=$(jack_lsp 2>/dev/null | sed -n 's/^\(hearthdesk[^:]*\):.*/\1/p' | grep -v -- '-synth' | sort -u)
  [ "$clients" = hearthdesk ] || { echo "the program's clients: $clients" >&2; return 1; }
  [ -z "$(jack_lsp 2>/dev/null | grep '^hearthdesk:' | sort | uniq -d)" ] || { echo "a port twice" >&2; return 1; }
}
# A chosen row must look chosen: the share of the pixels along the list's first row (a grab in
# binary PPM) that differ from the same stretch two rows below, where the list is empty.
row_differs() {  # ppm x y w
  /usr/bin/python3 - "$@" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
parts = data.split(maxsplit=4)
width, pixels = int(parts[1]), parts[4]
x, y, w = (int(v) for v in sys.argv[2:5])
at = lambda px, py: pixels[3 * (py * width + px): 3 * (py * width + px) + 3]
print(sum(at(x + i, y) != at(x + i, y + 40) for i in range(w)) * 100 // w)
PY
}

case $scenario in
box)
  cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_launch e2e_wait_trace stop_server start_server within_5s has_port visible e2e_wait_title e2e_answer wait_loss_box ports_once)
work="$work"; JACK_DEFAULT_SERVER="$JACK_DEFAULT_SERVER"
e2e_launch "$program"
within_5s \$(date +%s%N) has_port 'hearthdesk:out_1' >/dev/null
for round in 1 2; do
  stop_server
  box=\$(wait_loss_box \$round)
  back=\$(start_server)
  # Nobody answers the box: the port comes back all the same.
  if ! ms=\$(within_5s "\$back" has_port 'hearthdesk:out_1'); then
    "$grab" "$out/e2e-jack-return-box-\$round.png" || true
    echo "restart \$round: the port did not come back while the box was up"; tail -20 "$work/trace"; exit 1
  fi
  echo "restart \$round: hearthdesk:out_1 back \$ms ms after the server, the box still up"
  [ -n "\$(visible '^Hearthdesk\$')" ] || { echo "the box went by itself"; exit 1; }
  [ \$round = 1 ] && "$grab" "$out/e2e-jack-return-box.png" || true
  e2e_answer "\$box" Return
  # Answered late: nothing more happens, and nothing is doubled.
  sleep 4
  [ -z "\$(visible '^Hearthdesk\$')" ] || { "$grab" "$out/e2e-jack-return-box-again.png" || true; echo "a box is up after the answer"; exit 1; }
  ports_once
  jack_lsp | grep -qx 'hearthdesk:out_1' || { echo "the port went after the answer"; exit 1; }
done
kill "\$pid"
wait "\$pid" 2>/dev/null || true
INSIDE
  e2e_xvfb 1280 800 "$work/inside.sh"
  echo "the port came back with the server while the box was up, twice, and the answer changed nothing"
  ;;
input)
  start_keys >/dev/null
  cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_launch e2e_wait_trace e2e_activate_main e2e_dialog_by_keys stop_server start_server \
             start_keys stop_keys within_5s has_port linked visible e2e_wait_title e2e_answer wait_loss_box ports_once row_differs)
work="$work"; JACK_DEFAULT_SERVER="$JACK_DEFAULT_SERVER"
e2e_launch "$program"
# No input is chosen while a keyboard is there: the start says so; the user picks one later.
warning=\$(e2e_wait_title '^No MIDI Inputs - Hearthdesk\$' 100)
e2e_answer "\$warning" Escape
# Tools > MIDI Devices, keys:out (the input list's only entry) clicked, OK.
dialog=\$(e2e_dialog_by_keys o m 'MIDI Ports') || { "$grab" "$out/e2e-jack-return-nodialog.png" || true; echo "no MIDI Ports dialog"; exit 1; }
sleep 0.5
eval \$(xdotool getwindowgeometry --shell "\$dialog")
xdotool mousemove --window "\$dialog" 60 36 click 1
sleep 0.5
"$grab" "$out/e2e-jack-return-chosen.png" || true
e2e_answer "\$dialog" Return
within_5s \$(date +%s%N) linked >/dev/null
grep -q '^0=keys:out' "$work/home/RODOVI.INI" || { echo "the choice was not saved"; cat "$work/home/RODOVI.INI"; exit 1; }
# The dialog's OK must keep what it shows chosen: whatever it answers, keys:out stays the input,
# in_1 stays, and no warning says that nothing is chosen.
ok_keeps_choice() {  # what the grabs are called
  e2e_answer "\$dialog" Return
  sleep 2
  if [ -n "\$(visible '^No MIDI')" ]; then
    "$grab" "$out/e2e-jack-return-\$1-lost-choice.png" || true
    echo "\$1: OK said that no port is chosen"; exit 1
  fi
  [ -z "\$(visible '^MIDI Ports\$')" ] || { echo "\$1: the dialog stayed open"; exit 1; }
  grep -q '^0=keys:out' "$work/home/RODOVI.INI" || { echo "\$1: OK dropped the saved choice"; cat "$work/home/RODOVI.INI"; exit 1; }
}
for round in 1 2; do
  stop_keys
  stop_server
  box=\$(wait_loss_box \$round)
  if [ \$round = 2 ]; then
    # Answered at once, and the dialog answered while no server runs.
    e2e_answer "\$box" Return
    sleep 1
    dialog=\$(e2e_dialog_by_keys o m 'MIDI Ports') || { "$grab" "$out/e2e-jack-return-nodialog.png" || true; echo "no MIDI Ports dialog"; exit 1; }
    sleep 0.8
    "$grab" "$out/e2e-jack-return-dialog-no-server.png" || true
    ok_keeps_choice no-server
  fi
  start_server >/dev/null
  sleep 1
  back=\$(start_keys)
  if ! ms=\$(within_5s "\$back" linked); then
    "$grab" "$out/e2e-jack-return-input-\$round.png" || true
    echo "restart \$round: keys:out did not reach hearthdesk:in_1 again"; tail -20 "$work/trace"; exit 1
  fi
  echo "restart \$round: keys:out linked to hearthdesk:in_1 \$ms ms after the client came back"
  ports_once
  [ \$round = 1 ] && e2e_answer "\$box" Return
  sleep 1
done
# With the keyboard away, the dialog shows the choice, whether it has the keys or another window
# has them; OK keeps it, and the keyboard is linked when it is back.
stop_keys
sleep 1
dialog=\$(e2e_dialog_by_keys o m 'MIDI Ports') || { "$grab" "$out/e2e-jack-return-nodialog.png" || true; echo "no MIDI Ports dialog"; exit 1; }
sleep 0.8
eval \$(xdotool getwindowgeometry --shell "\$dialog")
"$grab" "$out/e2e-jack-return-dialog-focused.png"
"$grab" "$work/focused.ppm"
focused=\$(row_differs "$work/focused.ppm" \$((X + 20)) \$((Y + 36)) 150)
# The keys to the main window (a user looking at another program): the dialog is inactive.
xdotool windowfocus "\$(xdotool search --onlyvisible --name '^Hearthdesk - ' | head -1)"
sleep 0.8
"$grab" "$out/e2e-jack-return-dialog-unfocused.png"
"$grab" "$work/unfocused.ppm"
unfocused=\$(row_differs "$work/unfocused.ppm" \$((X + 20)) \$((Y + 36)) 150)
echo "the chosen row differs from an empty one in \$unfocused % of its pixels unfocused, \$focused % focused"
[ "\$unfocused" -ge 50 ] && [ "\$focused" -ge 50 ] || { echo "the choice cannot be seen"; exit 1; }
ok_keeps_choice keyboard-away
jack_lsp | grep -qx 'hearthdesk:in_1' || { echo "OK took hearthdesk:in_1 away"; jack_lsp; exit 1; }
back=\$(start_keys)
ms=\$(within_5s "\$back" linked) || { echo "keys:out did not reach hearthdesk:in_1 after the OK"; exit 1; }
echo "after the OK keys:out linked to hearthdesk:in_1 \$ms ms after the client came back"
ports_once
kill "\$pid"
wait "\$pid" 2>/dev/null || true
INSIDE
  e2e_xvfb 1280 800 "$work/inside.sh"
  echo "the chosen input came back with its client after each restart, and the dialog's OK kept it"
  ;;
*) echo "unknown scenario $scenario"; exit 2 ;;
esac

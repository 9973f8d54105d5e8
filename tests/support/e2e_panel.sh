# Steps the panel end-to-end scripts share, on top of e2e.sh: waiting for the program's trace,
# the keyboard, a capture client on the program's first MIDI output, and where the panel view's
# widgets and strip buttons lie on the screen (the view's "panel geometry" lines). Source it after
# e2e.sh and pass the functions into the screen's script with declare -f; they read $work, and
# start_capture $capture (the midicapture tool).
#   wait_trace PATTERN [TENTHS]       until a trace line matches (20 s)
#   count PATTERN                     the trace lines matching
#   wait_more PATTERN COUNT [TENTHS]  until more than COUNT lines match (15 s)
#   key KEY...                        xdotool keys, then a short rest
#   activate_main                     the main window active
#   start_capture FILE / stop_capture a client "hdpanelcap" on the program's out_1, into FILE
#   geometry NAME                     "x y w h" of the widget or button NAME from the last lines
#   save_as KEY PATH                  KEY (bound to File > Save As...) and PATH typed into the
#                                     dialog; until the trace tells the save of PATH done. Reads
#                                     $grab and $out for a picture when no dialog comes

wait_trace() {
  for _ in $(seq 1 "${2:-200}"); do grep -q "$1" "$work/trace" 2>/dev/null && return 0; sleep 0.1; done
  echo "the trace never showed: $1"; tail -40 "$work/trace" "$work/program.log" 2>/dev/null; return 1
}

count() { grep -c "$1" "$work/trace" 2>/dev/null || true; }

wait_more() {
  for _ in $(seq 1 "${3:-150}"); do [ "$(count "$1")" -gt "$2" ] && return 0; sleep 0.1; done
  echo "the trace never showed another $1"; tail -30 "$work/trace" "$work/program.log" 2>/dev/null; return 1
}

key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }

activate_main() {
  local main
  main=$(xdotool search --onlyvisible --name '^Hearthdesk - ' 2>/dev/null | head -1 || true)
  [ -z "$main" ] || xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus "$main" 2>/dev/null || true
  sleep 0.3
}

start_capture() {
  "$capture" hdpanelcap "$1" 2>>"$work/capture.log" &
  capture_pid=$!
  for _ in $(seq 1 100); do jack_lsp 2>/dev/null | grep -q '^hdpanelcap:capture$' && break; sleep 0.1; done
  local port
  port=$(jack_lsp 2>/dev/null | grep -E '^hearthdesk[^:]*:out_1$' | head -1)
  [ -n "$port" ] || { echo "the program has no output port"; jack_lsp; return 1; }
  jack_connect "$port" hdpanelcap:capture
}

stop_capture() { kill "$capture_pid" 2>/dev/null || true; wait "$capture_pid" 2>/dev/null || true; }

geometry() {
  grep "^panel geometry $1 " "$work/trace" | tail -1 | awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}'
}

save_as() {
  local dialog="" before
  before=$(count "^document save $2 ok")
  xdotool key --clearmodifiers "$1"
  for _ in $(seq 1 100); do
    dialog=$(xdotool search --onlyvisible --name '^Save As$' 2>/dev/null | head -1 || true)
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] || { "$grab" "$out/e2e-panel-nosaveas.png" || true; echo "no Save As dialog"; return 1; }
  xdotool windowactivate --sync "$dialog" 2>/dev/null || true
  sleep 0.5
  xdotool key ctrl+a
  xdotool type "$2"
  xdotool key Return
  wait_more "^document save $2 ok" "$before" 150
}

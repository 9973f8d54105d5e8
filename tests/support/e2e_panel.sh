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
#   center NAME                       "x y", the middle of the widget or button NAME
#   first_track_panel                 track 1 picked by its number in the track grid, then F9
#                                     (bound to View > Panelcraft), until the trace tells where
#                                     the new panel's Volume slider and design button lie
#   panel_keys [LINE...]              (before the start) binds F9 to View > Panelcraft and F11 to
#                                     File > Save As (key slots 50 and 56), and the further
#                                     "SLOT command INDEX" LINEs, in $HEARTHDESK_HOME
#   save_as KEY PATH                  KEY (bound to File > Save As...) and PATH typed into the
#                                     dialog; until the trace tells the save of PATH done. Reads
#                                     $grab and $out for a picture when no dialog comes
#   design 1|0                        the strip's design button pressed, until the trace tells
#                                     design mode on (1) or off (0)
#   find_window TITLE                 the id of the window titled TITLE once it shows (15 s);
#                                     none: the screen into $out and a failure
#   click_in WINDOW X Y [N]           N clicks (1) at X Y inside WINDOW
#   give_ksp_program PROGRAM PICTURE  in design mode, Widget Properties of the first strip's
#                                     Volume slider: its primary action becomes a KSP Program
#                                     running PROGRAM (the dialog grabbed to PICTURE), OK; then
#                                     use mode again

panel_keys() {
  mkdir -p "$HEARTHDESK_HOME"
  printf '%s\n' "50 command 154" "56 command 4" "$@" >"$HEARTHDESK_HOME/KeyBindings.txt"
}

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

center() {
  local x y w h
  read -r x y w h <<<"$(geometry "$1")"
  [ -n "$h" ] || { echo "no geometry for $1"; tail -20 "$work/trace"; return 1; }
  echo "$((x + w / 2)) $((y + h / 2))"
}

first_track_panel() {
  xdotool mousemove 14 157 click 1
  sleep 0.3
  key F9
  wait_trace '^panel geometry 1 Track1Volume ' 150
  wait_trace '^panel geometry button 4 ' 50
}

design() {
  local bx by before
  read -r bx by <<<"$(center 'button 4')"
  before=$(count "^panel design $1\$")
  xdotool mousemove "$bx" "$by" click 1
  wait_more "^panel design $1\$" "$before"
}

find_window() {
  local id=""
  for _ in $(seq 1 150); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  "$grab" "$out/e2e-panel-no-window.png" || true
  echo "no window $1" >&2; return 1
}

click_in() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove "$((X + $2))" "$((Y + $3))" click --repeat "${4:-1}" --delay 80 1
  sleep 0.3
}

give_ksp_program() {
  local sx sy dialog
  design 1
  read -r sx sy <<<"$(center '1 Track1Volume')"
  xdotool mousemove "$sx" "$sy" click --repeat 2 --delay 80 1
  dialog=$(find_window 'Widget Properties')
  xdotool windowfocus "$dialog" 2>/dev/null || true
  sleep 0.5
  # The primary action's Kind (its combo at x 424, y 30 of the dialog): its list opened and
  # closed, "ks" typed at once picks KSP Program. Its program's edit lies over the first combo
  # (y 86).
  click_in "$dialog" 520 42
  key Escape
  xdotool type --delay 40 ks
  sleep 0.3
  click_in "$dialog" 520 98
  key ctrl+a
  xdotool type --delay 30 "$1"
  sleep 0.3
  "$grab" "$2" || true
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  click_in "$dialog" 440 $((HEIGHT - 22))
  for _ in $(seq 1 50); do xdotool search --onlyvisible --name '^Widget Properties$' >/dev/null 2>&1 || break; sleep 0.1; done
  if xdotool search --onlyvisible --name '^Widget Properties$' >/dev/null 2>&1; then
    "$grab" "$out/e2e-panel-still-open.png" || true; echo "OK left Widget Properties open"; return 1
  fi
  design 0
}

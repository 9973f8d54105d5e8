# What the end-to-end scripts share: the real program under Xvfb, driven from outside, with its own
# folders and a private JACK server. Source it from a script; the work folder and the server go
# when the script exits.
#   e2e_require TOOL...     skips (exit 77) when a tool is missing
#   e2e_workdir             $work with a private runtime folder; the program's folders point into it,
#                           LV2_PATH to an empty folder (set it again after this to use plug-ins)
#   e2e_song SOURCE         skips (exit 77) without SOURCE or python3-mido; else e2e_workdir, and
#                           $file, a copy of SOURCE as $work/files/song.mid, to open and save
#   e2e_empty_midi FILE     writes a MIDI file of one empty track (120 ticks a beat), from which
#                           songcmd makes the projects that hold audio
#   e2e_start_jackd NAME [RATE]  a private `jackd -d dummy` named NAME-<pid> (at 48 kHz unless
#                           RATE says otherwise), waited for
#   e2e_start_async_jackd NAME PERIOD [OPTION...]  a private asynchronous `jackd -d dummy` at
#                           48 kHz and PERIOD frames, as a user's server usually is (OPTIONs go to
#                           jackd before the driver), waited for; each line of $work/jackd.log
#                           begins with the time it was written
#   e2e_xvfb W H SCRIPT     runs SCRIPT with bash on a fresh Xvfb screen of W x H; a command that
#                           ends it under set -e is named with its line (e2e_failed_step.sh)
#   e2e_settle              (on the screen) until the program is ready, answering its start-up
#                           boxes; then the tip of the day goes; fails at once when the program
#                           started as $pid has ended. Pass it into SCRIPT with declare -f
#   e2e_launch PROGRAM ARG... (on the screen) starts the program as $pid, its output in
#                           $work/program.log, and waits with e2e_settle
#   e2e_window NAME SECONDS (on the screen) prints the first visible window named like NAME (a
#                           regular expression) once one shows, nothing when none did within
#                           SECONDS. Pass it in with declare -f
#   e2e_activate_main       (on the screen) the main window becomes the active one (the X input
#                           focus where no window manager runs)
#   e2e_menu_at X [KEY]     (on the screen) opens the main window's menu whose title lies at x = X
#                           (the main window fills the screen's top left, its menu bar first), then
#                           presses KEY, the item's mnemonic. Pass these in with declare -f, with
#                           e2e_settle
#   e2e_dialog_by_keys MENU ITEM TITLE  (on the screen) opens the main window's menu by its
#                           mnemonic MENU (Alt+MENU) and presses ITEM, until a dialog titled TITLE
#                           shows (three tries: a late start-up box may take the keys); prints the
#                           dialog's window, or fails. Pass it in with e2e_activate_main
#   e2e_type_in_dialog TITLE TEXT GRAB SHOT  (on the screen) once a dialog titled TITLE shows,
#                           replaces its focused field's text with TEXT, grabs the screen to
#                           SHOT-dialog.png and presses Return; no such dialog within 5 s: the
#                           screen to SHOT-nodialog.png and a failure. Pass it in with declare -f
#   e2e_find_clip GRAB PNG  (on the screen) prints "x y" inside the first MIDI clip the track view
#                           draws, once the song is drawn; none: the screen to PNG and a failure.
#                           Pass it in with declare -f, and $e2e_finder with it
#   e2e_save [N]            (on the screen) Ctrl+S, then until the trace tells of N saves done (1)
#   e2e_save_by_menu [N]    (on the screen) the same through File > Save by the mouse, for when a
#                           closed dialog left no focus behind; pass e2e_menu_at in with it
#   e2e_quit                (on the screen) the program started as $pid goes. Pass both in with
#                           declare -f
#   e2e_saved NAME [N]      fails unless the trace tells of N saves of a file named NAME (1)
#   e2e_wait_trace PATTERN [N [TENTHS]]  (on the screen) until the trace has N lines matching
#                           PATTERN (1), for at most TENTHS tenths of a second (100); else the
#                           trace's end and a failure. Pass it in with declare -f
#   e2e_wait_title PATTERN [TENTHS]  (on the screen) prints the first visible window whose title
#                           matches PATTERN, once there is one, for at most TENTHS tenths of a
#                           second (300); else a failure. Pass it in with declare -f
#   e2e_answer WINDOW KEY   (on the screen) gives WINDOW the keys and presses KEY (a box's answer).
#                           Pass it in with declare -f
#   e2e_arm_input_1         (on the screen) in an empty project's track view, the keyboard sets
#                           track 1's Source to Input 1 (the keypad's plus on the sixth column; its
#                           first press on an empty row makes the track) and arms it (its R column).
#                           Pass it in with declare -f

e2e_support="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
e2e_finder="$e2e_support/find_midi_clip.py"

# A server killed before it could unregister keeps its slot in JACK's registry of eight, and the
# private servers' names are never reused, so free the dead ones' slots before starting one.
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/jack_reclaim.py" >/dev/null 2>&1 || true

e2e_require() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
}

e2e_cleanup() {
  # A program a failed step left running (it never became ready, say) would outlive the run and
  # hold what the run's caller holds; it is ours only while its environment names this run's trace.
  local p
  if [ -n "${work:-}" ] && [ -s "$work/launched" ]; then
    for p in $(cat "$work/launched"); do
      tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" | grep -qxF "HEARTHDESK_TRACE=$work/trace" || continue
      kill "$p" 2>/dev/null || true
      for _ in $(seq 1 30); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$p" 2>/dev/null || true
    done
  fi
  if [ -n "${e2e_jackd_pid:-}" ]; then
    # jackd waits out a client that was killed (its short client timeout keeps that brief); a clean
    # exit frees its slot in JACK's server registry, which a killed server would keep.
    kill "$e2e_jackd_pid" 2>/dev/null || true
    for _ in $(seq 1 40); do kill -0 "$e2e_jackd_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$e2e_jackd_pid" 2>/dev/null || true
    wait "$e2e_jackd_pid" 2>/dev/null || true
    # A client killed with the program leaves its semaphores and the server's segments in
    # /dev/shm; the name is this run's own, so nothing else can be using them.
    rm -f /dev/shm/jack_sem."$(id -u)_${JACK_DEFAULT_SERVER}"_* /dev/shm/jack_"${JACK_DEFAULT_SERVER}"_*
  fi
  [ -n "${work:-}" ] && rm -rf "$work"
}

e2e_workdir() {
  work=$(mktemp -d)
  trap e2e_cleanup EXIT
  mkdir -p "$work/run"
  chmod 700 "$work/run"
  export HEARTHDESK_HOME="$work/home" XDG_RUNTIME_DIR="$work/run" HEARTHDESK_TRACE="$work/trace"
  export ASAN_OPTIONS=detect_leaks=0
  unset QT_QPA_PLATFORM
  # The program reads the LV2 plug-ins on a thread from its start, seconds of CPU under the
  # sanitizers: a run that needs none gets an empty folder; one that does sets LV2_PATH after this.
  mkdir -p "$work/lv2"
  export LV2_PATH="$work/lv2"
}

e2e_song() {
  [ -f "$1" ] || { echo "SKIP: $1 is not installed"; exit 77; }
  /usr/bin/python3 -c 'import mido' 2>/dev/null || { echo "SKIP: python3-mido is not available"; exit 77; }
  e2e_workdir
  mkdir -p "$work/files"
  file="$work/files/song.mid"
  cp "$1" "$file"
}

e2e_empty_midi() {
  /usr/bin/python3 - "$1" <<'MID'
import sys, mido
song = mido.MidiFile(type=1, ticks_per_beat=120)
song.tracks.append(mido.MidiTrack([mido.MetaMessage('end_of_track', time=0)]))
song.save(sys.argv[1])
MID
}

e2e_start_jackd() {
  export JACK_DEFAULT_SERVER="$1-$$" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
  jackd -S -t 1000 -n "$JACK_DEFAULT_SERVER" -d dummy -r "${2:-48000}" -p 1024 >"$work/jackd.log" 2>&1 &
  e2e_jackd_pid=$!
  e2e_wait_jackd
}

# Asynchronous (no -S): a synchronous server waits for a late client and passes no cycle by, and
# logs no cycle still running when the next began.
# Each line of its log begins with the time it came (seconds of the monotonic clock), so that
# late cycles can be told apart by how close they came.
e2e_start_async_jackd() {
  export JACK_DEFAULT_SERVER="$1-$$" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
  jackd "${@:3}" -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p "$2" > >(e2e_stamp_lines >"$work/jackd.log") 2>&1 &
  e2e_jackd_pid=$!
  e2e_wait_jackd
}

e2e_stamp_lines() {
  /usr/bin/python3 -u -c 'import sys, time
for line in sys.stdin:
    sys.stdout.write(f"{time.monotonic():.6f} {line}")'
}

e2e_wait_jackd() {
  # A client that knocks while the server is still registering its own ports is turned away
  # ("Cannot create new client") though the server comes up: ask again while it runs.
  for _ in 1 2 3 4 5; do
    timeout 10 jack_wait -w >/dev/null 2>&1 && return 0
    kill -0 "$e2e_jackd_pid" 2>/dev/null || break
    sleep 0.5
  done
  echo "the private jackd did not come up"; cat "$work/jackd.log"; exit 1
}

# Each run's Xvfb takes a display number drawn from a wide range, and another when that one is
# taken (it says so through -displayfd once it listens): xvfb-run -a lets two parallel tests race
# for one number, and parallel servers then do not all search from 0. -noreset: a server resets
# whenever its last client leaves, and drops a client that connects meanwhile, so the program
# started while e2e_settle's xdotool came and went found no display now and then.
e2e_xvfb() {
  local display_file xvfb_pid="" status=0 n
  display_file=$(mktemp)
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    n=$((100 + RANDOM % 900))
    : >"$display_file"
    Xvfb ":$n" -displayfd 3 -screen 0 "${1}x${2}x24" -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
      [ -s "$display_file" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    [ -s "$display_file" ] && break
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  done
  if [ ! -s "$display_file" ]; then
    echo "Xvfb did not start"
    rm -f "$display_file"
    return 1
  fi
  DISPLAY=":$(head -n 1 "$display_file")" BASH_ENV="$e2e_support/e2e_failed_step.sh" bash "$3" || status=$?
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  rm -f "$display_file"
  return "$status"
}

e2e_settle() {
  local ready=0 id
  for _ in $(seq 1 300); do
    # A program started as $pid that is gone (no display, a crash) is not waited for.
    if [ -n "${pid:-}" ] && ! kill -0 "$pid" 2>/dev/null; then
      echo "the program ended before it was ready"; tail -20 "$work/program.log" 2>/dev/null; return 1
    fi
    for id in $(xdotool search --onlyvisible --name '^Hearthdesk$' 2>/dev/null || true); do
      xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus "$id" 2>/dev/null || true
      xdotool key Return; sleep 0.2
    done
    grep -q '^start ready' "$work/trace" 2>/dev/null && ready=$((ready + 1))
    if [ "$ready" -gt 0 ]; then
      id=$(xdotool search --onlyvisible --name '^Tip of the Day$' 2>/dev/null | head -1 || true)
      if [ -n "$id" ]; then
        xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus "$id" 2>/dev/null || true
        xdotool key Escape; sleep 0.3; return 0
      fi
      [ "$ready" -gt 20 ] && return 0
    fi
    sleep 0.1
  done
  echo "the program did not become ready"; cat "$work/trace" "$work/program.log" 2>/dev/null | tail -40; return 1
}

e2e_dialog_by_keys() {
  local dialog=""
  for _ in 1 2 3; do
    e2e_activate_main
    xdotool key "alt+$1"
    sleep 0.8
    xdotool key "$2"
    for _ in $(seq 1 50); do
      dialog=$(xdotool search --onlyvisible --name "^$3\$" 2>/dev/null | head -1 || true)
      [ -n "$dialog" ] && { echo "$dialog"; return 0; }
      sleep 0.1
    done
    xdotool key Escape
  done
  return 1
}

e2e_type_in_dialog() {
  local dialog=""
  for _ in $(seq 1 50); do
    dialog=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] || { "$3" "$4-nodialog.png" || true; echo "no $1 dialog"; return 1; }
  xdotool windowactivate --sync "$dialog" 2>/dev/null || true
  # The name field has the focus once the dialog is up; what a slow start lost is typed again.
  sleep 1
  xdotool key ctrl+a
  xdotool type --delay 20 "$2"
  sleep 0.5
  "$3" "$4-dialog.png" || true
  xdotool key Return
}

e2e_find_clip() {
  local at
  # A loaded machine may draw the song a while after it says it is ready.
  for _ in $(seq 1 50); do
    "$1" "$work/clip.ppm"
    at=$(/usr/bin/python3 "$e2e_finder" "$work/clip.ppm") && { echo "$at"; return 0; }
    sleep 0.2
  done
  echo "no clip on the screen" >&2
  "$1" "$2" || true
  return 1
}

e2e_save() {
  xdotool key ctrl+s
  for _ in $(seq 1 100); do
    [ "$(grep -c '^document save .* ok' "$work/trace" 2>/dev/null)" -ge "${1:-1}" ] 2>/dev/null && return 0
    sleep 0.1
  done
}

e2e_save_by_menu() {
  # A closed dialog leaves no focus behind without a window manager: File > Save by the mouse.
  e2e_menu_at 35 s
  for _ in $(seq 1 100); do
    [ "$(grep -c '^document save .* ok' "$work/trace" 2>/dev/null)" -ge "${1:-1}" ] 2>/dev/null && return 0
    sleep 0.1
  done
}

e2e_quit() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

e2e_saved() {
  [ "$(grep -c "^document save .*$1 ok" "$work/trace" 2>/dev/null)" -ge "${2:-1}" ] 2>/dev/null && return 0
  echo "the song was not saved${2:+ $2 times}"; cat "$work/trace"; exit 1
}

e2e_wait_trace() {
  for _ in $(seq 1 "${3:-100}"); do
    [ "$(grep -c "$1" "$work/trace" 2>/dev/null || true)" -ge "${2:-1}" ] && return 0
    sleep 0.1
  done
  echo "the trace never showed ${2:-1} of: $1"; tail -30 "$work/trace"; return 1
}

e2e_wait_title() {
  local id
  for _ in $(seq 1 "${2:-300}"); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window titled $1" >&2
  return 1
}

e2e_answer() {
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null || true
  xdotool key "$2"
}

e2e_arm_input_1() {
  for _ in $(seq 1 16); do xdotool key Left; done
  for _ in 1 2 3 4 5; do xdotool key Right; done
  local k
  for k in KP_Add KP_Add Left Return; do
    xdotool key --clearmodifiers "$k"
    sleep 0.3
  done
}

# Asked again and again rather than with xdotool's --sync: a search that meets a window being
# destroyed (a closing menu, a dialog's passing helper windows) fails at once with an X error.
e2e_window() {
  local id
  for _ in $(seq 1 $(($2 * 10))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
}

e2e_launch() {
  "$@" >"$work/program.log" 2>&1 &
  pid=$!
  echo "$pid" >>"$work/launched"
  e2e_settle
}

# Bare Xvfb has no window manager, so nothing answers _NET_ACTIVE_WINDOW and windowactivate fails;
# the X input focus set directly is what Qt then takes as the active window.
e2e_activate_main() {
  local main
  main=$(xdotool search --onlyvisible --name 'Hearthdesk' 2>/dev/null | head -1 || true)
  [ -z "$main" ] && return 0
  xdotool windowactivate --sync "$main" 2>/dev/null && return 0
  xdotool windowfocus "$main" 2>/dev/null || true
  sleep 0.1
}

e2e_menu_at() {
  e2e_activate_main
  xdotool mousemove "$1" 9 click 1
  sleep 0.8
  [ -z "${2:-}" ] || xdotool key "$2"
}

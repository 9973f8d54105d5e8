# The on-screen steps the KSP end-to-end scripts share, sourced by the script that runs on the Xvfb
# screen after $work, $grab, $out and $prefix are set. Without a window manager xdotool cannot
# activate a window: the keys go where the program put its focus (a modal dialog takes it when it
# opens), and a menu is opened by a click on its title.
#   shot NAME        the screen to $out/$prefix-NAME.png
#   menu X KEY...    the menu whose title lies at x = X, then the keys that pick the item
#   no_tip           the tip of the day closed, when it shows within 10 s
#   dialog NAME      until a window other than the main one and its menus shows; its picture as
#                    NAME, its id in $dialog_id
#   gone ID          until window ID no longer shows
#   done_with ID     until the trace tells that command ID has run to its end
#   new_program      File > New... "-- KSP program --": the editor, maximised, NIL selected

shot() { "$grab" "$out/$prefix-$1.png" || true; }

# Whether one of the program's menus is open: a pop-up window of the program's shows.
menu_open() {
  local id
  for id in $(xdotool search --onlyvisible --classname '^hearthdesk$' 2>/dev/null || true); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
  done
  return 1
}

# A click that reaches the bar while the program is busy (the Edit menu's first opening lists the
# plug-ins) is answered late: the title is clicked again only when the menu has not shown in 2 s.
menu() {
  local x=$1 tries
  shift
  for tries in 1 2 3 4 5; do
    xdotool mousemove "$x" 9 click 1
    for _ in $(seq 1 20); do menu_open && break; sleep 0.1; done
    menu_open && break
  done
  menu_open || { shot "no-menu-$x"; echo "the menu at $x did not open"; return 1; }
  sleep 0.3
  for k in "$@"; do xdotool key "$k"; sleep 0.4; done
}

# A slow start can show the tip after e2e_settle stopped waiting for it.
no_tip() {
  for _ in $(seq 1 100); do
    if xdotool search --onlyvisible --name '^Tip of the Day$' >/dev/null 2>&1; then
      xdotool key Escape
      sleep 0.3
      return 0
    fi
    sleep 0.1
  done
}

dialog() {
  local id name
  for _ in $(seq 1 100); do
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null || true); do
      name=$(xdotool getwindowname "$id" 2>/dev/null || true)
      case "$name" in
        "Hearthdesk - "*|hearthdesk|"") ;;
        *) dialog_id=$id; echo "$1: $name"; sleep 0.5; shot "$1"; return 0 ;;
      esac
    done
    sleep 0.1
  done
  shot "no-$1"; echo "no dialog for $1"; return 1
}

gone() {
  for _ in $(seq 1 100); do
    xwininfo -id "$1" 2>/dev/null | grep -q IsViewable || return 0
    sleep 0.1
  done
  echo "window $1 stayed"; return 1
}

done_with() {
  for _ in $(seq 1 150); do
    grep -q "^done $1\$" "$work/trace" 2>/dev/null && return 0
    sleep 0.1
  done
  shot "stuck-$1"
  echo "command $1 did not end"; tail -15 "$work/trace"; return 1
}

# File > New... is the second item of the File menu (its title at x = 35 while a maximised song
# window puts its picture first); the list's first entry is "-- KSP program --".
new_program() {
  menu 35 Down Down Return
  dialog new-dialog
  xdotool key Home
  sleep 0.3
  xdotool key Return
  done_with 32947
  sleep 1
}

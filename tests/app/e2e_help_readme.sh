#!/usr/bin/env bash
# End to end under Xvfb: Help > View README of the program installed with `cmake --install` into a
# fresh prefix shows the installed README as rich text in a window of its own; the same program
# run from its build folder, where no README is installed, offers the item disabled and opens none.
# Usage: e2e_help_readme.sh BUILD_DIR HEARTHDESK SCREENGRAB OUTPUT_DIR
set -euo pipefail
build=$1
built_program=$2
grab=$3
out=$4
source "$(dirname "$0")/../support/e2e.sh"
e2e_require Xvfb xdotool jackd cmake
e2e_workdir
mkdir -p "$out"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
installed="$prefix/bin/$(basename "$built_program")"
[ -x "$installed" ] || { echo "cmake --install put no program in $prefix/bin"; exit 1; }
[ -f "$prefix/share/doc/hearthdesk/README.md" ] || { echo "no README installed"; exit 1; }
e2e_start_jackd hd-e2e-readme

# Opens Help > View README: the File menu by a click on its title, Left to the last menu (Help),
# then the item's mnemonic.
cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
$(declare -f e2e_settle e2e_quit e2e_launch e2e_activate_main e2e_menu_at)
work="$work"
run() {
  rm -f "$work/trace"
  e2e_launch "\$1"
  sleep 1
  e2e_menu_at 35
  xdotool key Left
  sleep 0.5
  "$grab" "$out/e2e-readme-\$2-menu.png" || true
  xdotool key r
  shown=""
  for _ in \$(seq 1 40); do
    shown=\$(xdotool search --onlyvisible --name '^README' 2>/dev/null | head -1 || true)
    [ -n "\$shown" ] && break
    sleep 0.1
  done
  sleep 0.5
  "$grab" "$out/e2e-readme-\$2.png" || true
  title=""
  [ -n "\$shown" ] && title=\$(xdotool getwindowname "\$shown" 2>/dev/null || true)
  e2e_quit
  if [ "\$2" = installed ]; then
    [ -n "\$shown" ] || { echo "the installed program showed no README"; return 1; }
    case "\$title" in
      *"$prefix/share/doc/hearthdesk/README.md") ;;
      *) echo "the README window does not name the installed file: \$title"; return 1 ;;
    esac
  else
    [ -z "\$shown" ] || { echo "the program in its build folder showed a README"; return 1; }
  fi
  echo "\$2: as expected"
}
run "$installed" installed
run "$built_program" build
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"

#!/usr/bin/env bash
# End to end under Xvfb: the real program opens a planetblupi song; File > New... "-- KSP program
# --" opens the KSP editor (NIL selected); Record; in the song window Edit > Select > All,
# Transpose +5, one track picked in the track grid and Quantize to sixteenths, Track > Key+ 3;
# Stop; Ctrl+S saves the program, and the song is saved as A. The original file is opened again,
# the program run through Tools > Run KSP... and the song saved as B: python3-mido finds A and B
# equal, and the program file, read through iconv from code page 437, holds the markers and the
# forms with CR LF line ends.
# Usage: e2e_record_replay.sh HEARTHDESK SCREENGRAB SONGS_EQUAL_PY OUTPUT_DIR
set -euo pipefail
program=$1
grab=$2
equal=$3
out=$4
source "$(dirname "$0")/../support/e2e.sh"
e2e_require Xvfb xdotool xwininfo jackd iconv
e2e_song /usr/share/planetblupi/music/music000.mid
mkdir -p "$out"
cp "$file" "$work/files/original.mid"
e2e_start_jackd hd-e2e-ksprec

# What both runs on the screen share.
cat >"$work/common.sh" <<COMMON
set -euo pipefail
$(declare -f e2e_settle e2e_find_clip e2e_save e2e_quit e2e_launch)
work="$work" e2e_finder="$e2e_finder" grab="$grab" out="$out" prefix=e2e-ksp
source "$(cd "$(dirname "$0")" && pwd)/e2e_screen.sh"
COMMON

cat >"$work/inside.sh" <<INSIDE
source "$work/common.sh"
e2e_launch "$program" "$file"
e2e_find_clip "$grab" "$out/e2e-ksp-noclip.png" >/dev/null
no_tip
shot opened
new_program
shot new-program
# Both windows side by side: the song's on the left, the editor's on the right (the maximised
# editor's picture on the bar moves the titles to the right).
menu 402 v
done_with 57652
sleep 1
shot tiled
# Record in the editor's tool bar.
xdotool mousemove 564 148 click 1
sleep 0.5
# The song window active again (an empty row of its clips pane), then the user's edits.
xdotool mousemove 370 600 click 1
sleep 0.5
shot recording
# Edit > Select > All.
menu 56 l
shot select-menu
xdotool key a
done_with 32844
# Edit > Transpose..., +5.
menu 56 n
dialog transpose
xdotool key ctrl+a
xdotool type 5
xdotool key Return
done_with 32870
# Track 4 picked by its number in the track grid, then Edit > Quantize... to sixteenths (the
# sheet's grid starts at a sixteenth).
xdotool mousemove 18 259 click 1
sleep 0.5
menu 56 q
dialog quantize
xdotool key Return
done_with 32865
# Track > Key+... 3, on the current track ("Kill" shares the letter: k only moves there).
menu 288 k Return
dialog keyplus
xdotool key ctrl+a
xdotool type 3
xdotool key Return
done_with 32920
shot edited
# Stop in the editor's tool bar; Ctrl+S there asks for the program's file.
xdotool mousemove 589 148 click 1
sleep 0.5
shot recorded
xdotool key ctrl+s
dialog save-program
xdotool key ctrl+a
xdotool type "$work/files/rec.KSP"
xdotool key Return
for _ in \$(seq 1 50); do [ -f "$work/files/rec.KSP" ] && break; sleep 0.1; done
sleep 0.5
shot saved-program
# The song saved as A.
xdotool mousemove 370 600 click 1
sleep 0.5
e2e_save
cp "$file" "$work/files/A.mid"
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/inside.sh"
e2e_saved song.mid

# The original file again: the program run through Tools > Run KSP... and the song saved as B.
cp "$work/files/original.mid" "$work/files/B.mid"
cat >"$work/replay.sh" <<INSIDE
source "$work/common.sh"
e2e_launch "$program" "$work/files/B.mid"
e2e_find_clip "$grab" "$out/e2e-ksp-replay-noclip.png" >/dev/null
no_tip
xdotool mousemove 370 600 click 1
sleep 0.5
xdotool key ctrl+F1
dialog run-ksp
xdotool key ctrl+a
xdotool type "$work/files/rec.KSP"
xdotool key Return
done_with 32874
sleep 0.5
shot replayed
# The closed file dialog leaves no window with the keys: a click gives them to the song window.
xdotool mousemove 370 600 click 1
sleep 0.5
e2e_save 2
e2e_quit
INSIDE
e2e_xvfb 1280 900 "$work/replay.sh"
e2e_saved B.mid

[ -f "$work/files/rec.KSP" ] || { echo "the program was not saved"; exit 1; }
iconv -f CP437 -t UTF-8 "$work/files/rec.KSP" >"$work/rec.txt"
cat "$work/rec.txt" | tr -d '\r'
for form in $'\t;-- Start of recording --\r' $'\t(EditTranspose40 5 0 0)\r' $'\t(TrackKey+ 3 -1)\r' \
            $'\t;-- End of recording --\r'; do
  grep -qF -- "$form" "$work/rec.txt" || { echo "the program lacks: $form"; exit 1; }
done
grep -q $'^\t(EditQuantize40 .*)\r$' "$work/rec.txt" || { echo "the program lacks Quantize"; exit 1; }
# Every line ends in CR LF.
[ "$(grep -c $'\r$' "$work/rec.txt")" -eq "$(wc -l <"$work/rec.txt")" ] || { echo "a line without CR LF"; exit 1; }
# The edits changed the song (equal A and B of an untouched song would show nothing), and the
# replay made the same song of the original.
if /usr/bin/python3 "$equal" "$work/files/original.mid" "$work/files/A.mid" >/dev/null; then
  echo "A equals the original: the edits were not made"; exit 1
fi
/usr/bin/python3 "$equal" "$work/files/A.mid" "$work/files/B.mid"

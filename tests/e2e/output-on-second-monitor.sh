#!/usr/bin/env bash
# output-on-second-monitor.sh APP MAKEDECK CURSORPROBE
#
# Starts the program on a 16:9 deck on an X server with two monitors (1440x900 and 1920x1080 to its
# right), opens the output from the Presentation menu with the keyboard, and checks from a capture of
# the X screen that the second monitor shows the slide over its whole area, that the pointer over it
# is invisible and that the control window stayed on the first monitor. Exit 77 = skipped.
set -euo pipefail
app=$1 makedeck=$2 probe=$3
# shellcheck source=tests/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"
needs xdotool xwininfo convert import

start_x 1440x900 1920x1080
QT_QPA_PLATFORM=offscreen "$makedeck" "$work/deck.pdf" 3 >/dev/null

QT_QPA_PLATFORM=xcb "$app" "$work/deck.pdf" >"$work/app.log" 2>&1 &
started+=($!)

# Waits up to 20 s for a mapped window with exactly that title; prints its id.
window() {
  for _ in $(seq 200); do
    for id in $(xdotool search --name "^$1\$" 2>/dev/null); do
      if xwininfo -id "$id" | grep -q 'IsViewable'; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}
# WxH+X+Y of a window in absolute screen coordinates.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {printf "%sx%s+%s+%s\n", w, h, x, y}'
}

control=$(window "deck.pdf - KorlamiPDFpresenter") || { cat "$work/app.log"; fail "control window did not appear"; }
# The window title is set by the loaded handler; give the first frame a moment to arrive as well.
sleep 1
xdotool windowfocus --sync "$control"
xdotool key --clearmodifiers alt+r
sleep 0.5
xdotool key Return
output=$(window "Korlami - Presentation Output") || { cat "$work/app.log"; fail "output window did not appear"; }

# The window reaches its place and its frame arrives asynchronously: wait for the geometry.
for _ in $(seq 100); do
  [ "$(geometry "$output")" = "1920x1080+1440+0" ] && break
  sleep 0.1
done
[ "$(geometry "$output")" = "1920x1080+1440+0" ] || fail "output window geometry is $(geometry "$output")"
sleep 1

xdotool mousemove 2400 540
sleep 0.3
cursor=$("$probe") || fail "cannot read the cursor image"
case "$cursor" in blank*) ;; *) fail "cursor over the output is $cursor" ;; esac

import -window root "$work/screen.png"
convert "$work/screen.png" -crop 1920x1080+1440+0 +repage "$work/output.png"
# The slide's background covers the page; a block that is all black means the frame does not fill
# the monitor (bars) or is missing.
blocks=$(convert "$work/output.png" -scale 16x9\! -depth 8 txt:- | tail -n +2)
dark=$(echo "$blocks" | awk -F'[(),]' '{ if ($3 + $4 + $5 < 30) n++ } END { print n + 0 }')
[ "$dark" -eq 0 ] || fail "$dark of 144 blocks of the output monitor are black"
colours=$(echo "$blocks" | awk '{print $3}' | sort -u | wc -l)
[ "$colours" -gt 4 ] || fail "the output monitor shows a flat area, not a slide"

read -r w h x y < <(geometry "$control" | sed 's/[x+]/ /g')
[ $((x + w)) -le 1440 ] && [ $((y + h)) -le 900 ] || fail "control window left the first monitor: ${w}x${h}+${x}+${y}"
echo "PASS: output covers the second monitor with the slide, cursor $cursor, control window ${w}x${h}+${x}+${y}"

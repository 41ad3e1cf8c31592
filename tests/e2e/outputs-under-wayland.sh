#!/usr/bin/env bash
# outputs-under-wayland.sh APP MAKEDECK SCREENGRAB WINDOWCLOSE
#
# The program as a Wayland client of Weston with three outputs of 1280x800 (Weston's X11 back-end,
# each output a window on the project's dummy Xorg server, where the screen grabber sees what the
# compositor shows). The preferred output display is stored as the third output's identity, so the
# output must go there and not to the second, which is the default. Checks from captures that the
# control window is on the first output, that the output covers the third with the slide while the
# second stays empty, that no pointer is drawn over the output (while one is over the control
# window), and that closing the third output (the compositor loses that display) closes the output
# without its slide landing on another output, the program running on. Exit 77 = skipped.
set -euo pipefail
app=$1 makedeck=$2 grab=$3 windowclose=$4
# shellcheck source=tests/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"
needs weston xdotool xwininfo convert compare identify

width=1280 height=800
start_x "$((3 * width))x$height"
export KORLAMI_VERSION_URL=off
mkdir -p "$XDG_CONFIG_HOME/Korlami"
# No panel, a flat background that no window content has, no screen lock.
cat >"$work/weston.ini" <<EOF
[core]
idle-time=0
[shell]
panel-position=none
locking=false
background-color=0xff203040
EOF
weston --config="$work/weston.ini" --backend=x11-backend.so --use-pixman --output-count=3 \
  --width=$width --height=$height --socket=korlami-test --log="$work/weston.log" &
started+=($!)
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/korlami-test" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/korlami-test" ] || { cat "$work/weston.log"; fail "Weston did not start"; }
export WAYLAND_DISPLAY=korlami-test

# Weston opens its output windows on top of each other; lay them out as the outputs lie. (xdotool's
# search does not find them: they carry their title only as the UTF-8 name.)
for i in 0 1 2; do
  for _ in $(seq 100); do
    id=$(xwininfo -root -children | awk -v name="\"Weston Compositor - screen$i\":" '$2 " " $3 " " $4 " " $5 == name { print $1 }')
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || fail "no window of Weston's output screen$i"
  xdotool windowmove --sync "$id" $((i * width)) 0
  [ $i -ne 0 ] || first=$id
  [ $i -ne 2 ] || third=$id
done
# The X server's keyboard goes to the first output's window, so the compositor gets the keys.
xdotool windowfocus --sync "$first"

# The identity the display manager gives Weston's third output: name, maker, model, no serial.
printf '[output]\ndisplay=screen2|weston-X11|none|\n' >"$XDG_CONFIG_HOME/Korlami/KorlamiPDFpresenter.conf"
QT_QPA_PLATFORM=offscreen "$makedeck" "$work/deck.pdf" 3 >/dev/null 2>&1
# New windows open on the output under the pointer: the first (here over the black below LIVE).
xdotool mousemove 300 560
QT_QPA_PLATFORM=wayland "$app" "$work/deck.pdf" >"$work/app.log" 2>&1 &
pid=$!
started+=("$pid")

ended() {
  grep -q 'platform plugin "wayland"' "$work/app.log" && skip "the Qt Wayland platform (qt6-wayland) is missing"
  cat "$work/app.log"
  fail "the program ended"
}
capture() { # OUTPUT_INDEX FILE
  "$grab" --png "$2" $(($1 * width)) 0 $width $height || fail "cannot capture output $1"
}
colours() { identify -format '%k' "$1"; }
# Waits up to 20 s until CONDITION holds for a capture of the output; the capture stays in FILE.
wait_for() { # OUTPUT_INDEX FILE CONDITION...
  local index=$1 file=$2
  shift 2
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || ended
    capture "$index" "$file"
    "$@" "$file" && return 0
    sleep 0.2
  done
  return 1
}
shows_window() { [ "$(colours "$1")" -gt 50 ]; }
# Only the background, but for the left edge: the control window is a little wider than the first
# output and its decoration's shadow reaches over.
is_empty() { [ "$(convert "$1" -crop $((width - 64))x$height+64+0 +repage -format '%k' info:)" -eq 1 ]; }
# Fit page of a 16:9 slide on 16:10: the slide's band, none of its blocks black.
shows_slide() {
  local blocks
  blocks=$(convert "$1" -crop ${width}x720+0+40 +repage -scale 16x9\! -depth 8 txt:- | tail -n +2)
  [ "$(echo "$blocks" | awk -F'[(),]' '{ if ($3 + $4 + $5 < 30) n++ } END { print n + 0 }')" -eq 0 ] &&
    [ "$(echo "$blocks" | awk '{print $3}' | sort -u | wc -l)" -gt 4 ]
}
differing() { compare -metric AE "$1" "$2" null: 2>&1 | awk '{ printf "%d", $1 }'; }
stable() { # a second capture a moment later is the same
  sleep 0.3
  capture "$index" "$work/again.png"
  [ "$(differing "$1" "$work/again.png")" = 0 ]
}

index=0 wait_for 0 "$work/control.png" shows_window || fail "the control window did not appear on the first output"
index=0 wait_for 0 "$work/control.png" stable || fail "the control window did not settle"
is_empty_now() { capture "$1" "$work/probe.png" && is_empty "$work/probe.png"; }
is_empty_now 1 && is_empty_now 2 || fail "the control window is not only on the first output"

# Presentation > Output on external screen; Return only once the menu shows (a loaded machine may
# take its time to open it). The menu bar marks the menu's title before the menu itself opens, so
# only a change below the menu bar counts.
below_bar() { convert "$1" -crop ${width}x$((height - 60))+0+60 +repage "$2"; }
below_bar "$work/control.png" "$work/control-below.png"
changed() {
  below_bar "$1" "$work/menu-below.png"
  [ "$(differing "$work/control-below.png" "$work/menu-below.png")" -gt 1000 ]
}
# A key press that reaches no window (seen once on a loaded machine) is pressed again.
opened=0
for _ in 1 2 3; do
  xdotool key --clearmodifiers alt+r
  index=0 wait_for 0 "$work/menu.png" changed && { opened=1; break; }
  xdotool key Escape
done
[ "$opened" = 1 ] || fail "the Presentation menu did not open"
xdotool key Return
index=2 wait_for 2 "$work/output.png" shows_slide || fail "the output did not show the slide on the third output"
index=2 wait_for 2 "$work/output.png" stable || fail "the output did not settle"
is_empty_now 1 || fail "the second output, not the chosen one, shows something"

# The pointer over the output leaves its picture alone; over the control window's black LIVE area
# it is drawn, so the captures would show it.
xdotool mousemove $((width + 640)) 400
sleep 0.3
capture 2 "$work/away.png"
xdotool mousemove $((2 * width + 640)) 400
sleep 0.3
capture 2 "$work/over.png"
[ "$(differing "$work/away.png" "$work/over.png")" = 0 ] || fail "a pointer is drawn over the output"
capture 0 "$work/nopointer.png"
xdotool mousemove 300 560
sleep 0.3
capture 0 "$work/pointer.png"
[ "$(differing "$work/nopointer.png" "$work/pointer.png")" != 0 ] ||
  fail "no pointer over the control window either: the captures cannot show one"

# The third output goes away. Weston moves what it showed elsewhere until the program closes it:
# in the end the first output shows the control window again and the second nothing.
"$windowclose" "$third" || fail "cannot close Weston's third output"
back() { shows_window "$1" && [ "$(differing "$work/control.png" "$1")" -lt $((width * height / 20)) ]; }
index=0 wait_for 0 "$work/after.png" back || fail "the first output does not show the control window after the unplug"
index=0 wait_for 0 "$work/after.png" stable || fail "the first output did not settle after the unplug"
back "$work/after.png" || fail "the first output changed after the unplug"
is_empty_now 1 || fail "the slide landed on the second output after the unplug"
kill -0 "$pid" 2>/dev/null || ended
echo "PASS: control window on the first output, the output on the third (chosen by identity) without a pointer, closed when that output went away"

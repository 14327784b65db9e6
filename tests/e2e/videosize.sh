#!/usr/bin/env bash
# Video size as a person sees it with the built-in test signal: the right-click
# menu on the picture, the base sizes and scale steps, the fixed aspect ratio,
# Alt+Enter in and out of full screen in both layouts, and the Help menu on the
# strip when no picture is shown.
source "$(dirname "$0")/e2e_lib.bash"

# start_with SETTINGS_LINES...: the program on a settings file holding these
# values of the General section; MAIN is its window.
start_with() {
  mkdir -p "$(dirname "$SETTINGS")"
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\Settings]\r\n'
    for line in "$@"; do printf '%s\r\n' "$line"; done
  } > "$SETTINGS"
  "$OSTREL" &
  PID=$!; PIDS+=($PID)
  MAIN=$(wait_window "^Ostrel$" 20) || fail "main window did not open"
  sleep 3 # the start screen goes by itself
  xdotool windowfocus --sync "$MAIN" 2>/dev/null || true
}

stop() {
  kill -TERM "$PID"
  wait_exit "$PID" 10 || fail "program did not end"
}

geometry() { # WINDOW: "WxH+X+Y"
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "${WIDTH}x${HEIGHT}+${X}+${Y}"
}

size_of() { eval "$(xdotool getwindowgeometry --shell "$1")"; echo "${WIDTH}x${HEIGHT}"; }

# pixel X Y: the colour on the screen, "r,g,b".
pixel() {
  import -window root -crop "1x1+$1+$2" txt:- 2>/dev/null | tail -n1 | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1,\2,\3/'
}

# menu_at WINDOW X Y SHOT KEYS...: right click at a point of a window, a
# screenshot of the open menu, then the keys (mnemonics) that choose in it.
menu_at() {
  local win=$1 x=$2 y=$3 name=$4; shift 4
  xdotool mousemove --window "$win" "$x" "$y" click 3
  sleep 0.8
  [ -n "$name" ] && shot "$name"
  keys "$@"
  sleep 0.8
}

# ---------------------------------------------------------------- integrated
start_with
main_before=$(geometry "$MAIN")
[ "$(size_of "$MAIN")" = "744x616" ] || fail "integrated main window is $(size_of "$MAIN")"
eval "$(xdotool getwindowgeometry --shell "$MAIN")"; MX=$X; MY=$Y
shot videosize-integrated-source

# The menu on the picture; the key colour shows where the picture is not.
menu_at "$MAIN" 360 250 videosize-integrated-menu Escape
pass "right click on the picture opened the video menu"

# bright X Y: true when the screen is light there (the white bar of the
# test signal's colour bars), false on the dark border around a picture.
bright() { local c; c=$(pixel "$1" "$2"); IFS=, read -r r g b <<<"$c"; [ $((r + g + b)) -gt 450 ]; }

# At the source size the 720 x 480 grid fills the area, and the picture in it
# keeps its 4:3 shape: 640 wide, black bars of 40 pixels each side.
bright $((MX + 30)) $((MY + 250)) && fail "the 4:3 source-size picture is stretched over the 720 wide area"
bright $((MX + 60)) $((MY + 250)) || fail "the 4:3 source-size picture does not start at 52"
[ "$(pixel $((MX + 30)) $((MY + 250)))" = "0,0,0" ] || fail "the bars are $(pixel $((MX + 30)) $((MY + 250))), not black"

# Base size 640 x 480: the picture is centred, 40 pixels of border each side.
menu_at "$MAIN" 360 250 "" s 6
shot videosize-integrated-640
bright $((MX + 30)) $((MY + 250)) && fail "no border beside a 640 wide picture"
bright $((MX + 60)) $((MY + 250)) || fail "the 640 wide picture does not start at 52"
pass "640 x 480 centred in the video area"

# Back to the source size: the same 4:3 picture in the whole area.
menu_at "$MAIN" 360 250 "" s s
bright $((MX + 60)) $((MY + 250)) || fail "source size does not show the picture"
pass "source size back"

# Alt+Enter: the main window covers the screen, the strip is gone; again: back.
keys alt+Return
sleep 1
[ "$(geometry "$MAIN")" = "1280x1024+0+0" ] || fail "full screen main window is $(geometry "$MAIN")"
shot videosize-integrated-fullscreen
keys alt+Return
sleep 1
[ "$(geometry "$MAIN")" = "$main_before" ] || fail "after full screen the window is $(geometry "$MAIN"), was $main_before"
shot videosize-integrated-back
pass "Alt+Enter in and out of full screen, integrated"
stop

# ---------------------------------------------------------------- separate
start_with '"Integrated"=dword:00000000'
[ "$(size_of "$MAIN")" = "744x130" ] || fail "separate main window is $(size_of "$MAIN")"
VIDEO=$(wait_window '\( [0-9]+, [0-9]+ \)' 10) || fail "no separate video window"
sleep 1
video_start=$(geometry "$VIDEO")

menu_at "$VIDEO" 100 100 videosize-separate-menu s 6
[ "$(size_of "$VIDEO")" = "640x480" ] || fail "640 x 480 base gives $(size_of "$VIDEO")"
menu_at "$VIDEO" 100 100 videosize-separate-menu-640 2
[ "$(size_of "$VIDEO")" = "1280x960" ] || fail "x2 of 640 x 480 gives $(size_of "$VIDEO")"
shot videosize-separate-x2
menu_at "$VIDEO" 100 100 "" s s
[ "$(size_of "$VIDEO")" = "720x480" ] || fail "source size gives $(size_of "$VIDEO")"
pass "separate window: 640 x 480, x2, source size"

# The fixed aspect ratio leaves the window until it is sized.
menu_at "$VIDEO" 100 100 "" a
[ "$(size_of "$VIDEO")" = "720x480" ] || fail "fixing the aspect ratio resized to $(size_of "$VIDEO")"
menu_at "$VIDEO" 100 100 videosize-separate-menu-fixed Escape
pass "fixed aspect ratio"

video_before=$(geometry "$VIDEO")
xdotool windowfocus --sync "$VIDEO" 2>/dev/null || true
keys alt+Return
sleep 1
FULL=$(wait_window '\( 1280, 1024 \)' 5) || fail "no full-screen video window"
[ "$(geometry "$FULL")" = "1280x1024+0+0" ] || fail "full-screen video window is $(geometry "$FULL")"
shot videosize-separate-fullscreen
xdotool windowfocus --sync "$FULL" 2>/dev/null || true
keys alt+Return
sleep 1
VIDEO=$(wait_window '\( 720, 480 \)' 5) || fail "the video window did not come back"
[ "$(geometry "$VIDEO")" = "$video_before" ] || fail "after full screen $(geometry "$VIDEO"), was $video_before"
shot videosize-separate-back
pass "Alt+Enter in and out of full screen, separate (started at $video_start)"
stop

# ---------------------------------------------------------------- no picture
start_with '"Integrated"=dword:00000000' '"Overlay"=dword:00000000'
xdotool search --onlyvisible --name '\( [0-9]+, [0-9]+ \)' >/dev/null 2>&1 && fail "a video window is shown"
menu_at "$MAIN" 300 60 videosize-help-menu Escape
pass "right click on the strip without a picture: the Help menu"
stop

#!/usr/bin/env bash
# The first minutes of a new user: a file that cannot be played (handed over
# to a running program, and named at start) leaves a working capture mode; the
# separate video window opens clear of the strip on common monitors; a 4:3
# picture keeps its shape full screen on a 16:9 monitor with black bars; Esc,
# the mouse wheel and tool tips do what people try.
source "$(dirname "$0")/e2e_lib.bash"

# settings LINES...: a settings file holding these values of the General section.
settings() {
  mkdir -p "$(dirname "$SETTINGS")"
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\Settings]\r\n'
    for line in "$@"; do printf '%s\r\n' "$line"; done
  } > "$SETTINGS"
}

# start [ARGS...]: the program; MAIN is its window once it is up.
start() {
  "$OSTREL" "$@" &
  PID=$!; PIDS+=($PID)
}

stop() {
  kill -TERM "$PID" 2>/dev/null || true
  wait_exit "$PID" 10 || fail "program did not end"
}

# screen WxH: a private X server of that size for what follows.
screen() {
  start_xvfb "$1x24"
  PIDS+=($XVFB_LAST_PID)
}

rect() { # WINDOW: "X Y W H"
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y $WIDTH $HEIGHT"
}
size_of() { eval "$(xdotool getwindowgeometry --shell "$1")"; echo "${WIDTH}x${HEIGHT}"; }

# apart "X Y W H" "X Y W H": true when the rectangles do not overlap.
apart() {
  read -r ax ay aw ah <<<"$1"; read -r bx by bw bh <<<"$2"
  [ $((ax + aw)) -le "$bx" ] || [ $((bx + bw)) -le "$ax" ] || [ $((ay + ah)) -le "$by" ] || [ $((by + bh)) -le "$ay" ]
}
# inside "X Y W H" SW SH: true when the rectangle lies on the screen.
inside() { read -r x y w h <<<"$1"; [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$2" ] && [ $((y + h)) -le "$3" ]; }

# pixel X Y: the colour on the screen, "r,g,b".
pixel() {
  import -window root -crop "1x1+$1+$2" txt:- 2>/dev/null | tail -n1 | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1,\2,\3/'
}
bright() { local c; c=$(pixel "$1" "$2"); IFS=, read -r r g b <<<"$c"; [ $((r + g + b)) -gt 300 ]; }
# lit X Y: some picture there (any of the colour bars), not black.
lit() { local c; c=$(pixel "$1" "$2"); IFS=, read -r r g b <<<"$c"; [ $((r + g + b)) -gt 100 ]; }

# windows_not SIZE...: the visible windows called Ostrel of none of these sizes.
windows_not() {
  local w s x
  for w in $(xdotool search --onlyvisible --name "^Ostrel$" 2>/dev/null); do
    s=$(size_of "$w")
    for x in "$@"; do [ "$s" = "$x" ] && continue 2; done
    echo "$w"
  done
}
# window_sized SIZE: the first visible window called Ostrel of that size.
window_sized() {
  local w
  for w in $(xdotool search --onlyvisible --name "^Ostrel$" 2>/dev/null); do
    [ "$(size_of "$w")" = "$1" ] && { echo "$w"; return 0; }
  done
  return 0
}

# dismiss: Return to the message box in front.
dismiss() {
  local box
  box=$(windows_not 744x616 744x130 | head -n1)
  [ -n "$box" ] || fail "no message box to dismiss"
  xdotool windowactivate --sync "$box" key --window "$box" Return 2>/dev/null || xdotool key Return
  sleep 0.5
}

# message_shown: a second window called Ostrel, the message box, is up.
message_shown() { wait_count "^Ostrel$" 2 "${1:-10}"; }

BAD="$WORK/notmpeg.mpg"
echo "This is a text file, not a video." > "$BAD"
CAPTURE="$XDG_VIDEOS_DIR/capture.m2p"

# ------------------------------------------ bad file handed to a running program
start
MAIN=$(wait_window "^Ostrel$" 20) || fail "main window did not open"
sleep 3 # the start screen goes by itself
"$OSTREL" "$BAD" &
PIDS+=($!)
message_shown || fail "no message for a file that cannot be played"
[ "$(size_of "$MAIN")" = "744x616" ] || fail "behind the message the window is $(size_of "$MAIN")"
shot bad-file-handoff-message
dismiss
sleep 1
[ "$(size_of "$MAIN")" = "744x616" ] || fail "after the message the window is $(size_of "$MAIN")"
xdotool search --onlyvisible --name "File Settings" >/dev/null 2>&1 && fail "a file dialog opened by itself"
eval "$(xdotool getwindowgeometry --shell "$MAIN")"; MX=$X; MY=$Y
lit $((MX + 360)) $((MY + 100)) || fail "no live picture after the refused file"
shot bad-file-recovered
pass "hand-off of a text file: message, then capture mode with its picture"

# Every control works: Record and Stop by key, then Play by a click.
focus_main
keys alt+r
poll_until 10 test -s "$CAPTURE" || fail "Alt+R did not record"
sleep 2
keys alt+s
message_shown 15 || fail "Alt+S did not end the recording"
grep -q . "$CAPTURE" || fail "empty recording"
shot bad-file-recorded
dismiss
# Play (323, L+89) at L = 486: the recording plays in the video area.
xdotool mousemove --window "$MAIN" 343 $((486 + 101)) click 1
sleep 2
shot bad-file-playing
[ "$(size_of "$MAIN")" = "744x616" ] || fail "playing, the window is $(size_of "$MAIN")"
lit $((MX + 360)) $((MY + 100)) || fail "no picture while playing the recording"
xdotool mousemove --window "$MAIN" 431 $((486 + 101)) click 1 # Stop
sleep 2
pass "Record and Stop by key, Play and Stop by click"
dismiss_loss_messages

# The wheel: over the picture and over the display both channels go down.
xdotool mousemove --window "$MAIN" 360 200 click 5
sleep 0.3
xdotool mousemove --window "$MAIN" 380 $((486 + 50)) click 5
sleep 0.3
# Tool tips after the message boxes: resting over Play shows one (a window
# of the program of the tool-tip type).
tip_shown() {
  local w
  for w in $(xdotool search --onlyvisible --class ostrel 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP && return 0
  done
  return 1
}
xdotool mousemove 5 5
poll_until 12 eval '! tip_shown' || fail "a tool tip stays on screen"
xdotool mousemove --window "$MAIN" 343 $((486 + 101))
sleep 0.3
xdotool mousemove --window "$MAIN" 345 $((486 + 102))
poll_until 5 tip_shown || fail "no tool tip over Play after the message boxes"
shot tooltip-after-dialog
pass "tool tip over Play after the dialogs"
stop
[ "$(reg_value '\ostrel\settings' LeftOutputAtt)" = "dword:00000061" ] || fail "wheel: left $(reg_value '\ostrel\settings' LeftOutputAtt)"
[ "$(reg_value '\ostrel\settings' RightOutputAtt)" = "dword:00000061" ] || fail "wheel: right $(reg_value '\ostrel\settings' RightOutputAtt)"
pass "the wheel over the picture and the display turned both channels down"

# ------------------------------------------ bad file named at start
start "$BAD"
message_shown 20 || fail "no message for a file named at start"
MAIN=$(window_sized 744x616)
[ -n "$MAIN" ] || fail "the main window is not up behind the message"
shot bad-file-start-message
dismiss
sleep 2
[ -z "$(windows_not 744x616)" ] || fail "the message (or another window) is still up"
xdotool search --onlyvisible --name "File Settings" >/dev/null 2>&1 && fail "a file dialog opened by itself"
[ "$(size_of "$MAIN")" = "744x616" ] || fail "after the message the window is $(size_of "$MAIN")"
shot bad-file-start-recovered
pass "text file named at start: window first, message, capture mode, no dialog"
stop

# ------------------------------------------ the separate video window's place
for case in "1920x1080 x1" "1280x1024 x1" "1600x1200 x2"; do
  read -r size scale <<<"$case"
  screen "$size"
  SW=${size%x*}; SH=${size#*x}
  extra=()
  [ "$scale" = x2 ] && extra=('"Ratio"=dword:00000001')
  settings '"Integrated"=dword:00000000' "${extra[@]}"
  start
  MAIN=$(wait_window "^Ostrel$" 20) || fail "$case: main window did not open"
  VIDEO=$(wait_window '\( [0-9]+, [0-9]+ \)' 10) || fail "$case: no separate video window"
  sleep 3
  if [ "$scale" = x2 ]; then
    xdotool mousemove --window "$VIDEO" 100 100 click 3
    sleep 0.8
    keys 2
    sleep 1
    [ "$(size_of "$VIDEO")" = "1280x960" ] || fail "$case: x2 gives $(size_of "$VIDEO")"
  fi
  m=$(rect "$MAIN"); v=$(rect "$VIDEO")
  apart "$m" "$v" || fail "$case: the video window ($v) covers the strip ($m)"
  inside "$m" "$SW" "$SH" || fail "$case: the strip ($m) is off the screen"
  inside "$v" "$SW" "$SH" || fail "$case: the video window ($v) is off the screen"
  [ "$size" = 1920x1080 ] && shot separate-placement-1080p
  shot "separate-placement-$size-$scale"
  pass "$case: video window at $v, strip at $m"

  # A place the user chooses is kept, even over the strip.
  if [ "$size" = 1920x1080 ]; then
    read -r mx my _ _ <<<"$m"
    xdotool windowmove "$VIDEO" $((mx + 10)) $((my - 20))
    sleep 1
    chosen=$(rect "$VIDEO")
    stop
    start
    VIDEO=$(wait_window '\( [0-9]+, [0-9]+ \)' 10) || fail "no separate video window after the restart"
    sleep 3
    [ "$(rect "$VIDEO")" = "$chosen" ] || fail "the chosen place $chosen became $(rect "$VIDEO")"
    pass "the place the user chose is kept"
  fi
  stop
  rm -f "$SETTINGS"
done

# ------------------------------------------ full screen keeps the 4:3 shape
screen 1920x1080
settings
start
MAIN=$(wait_window "^Ostrel$" 20) || fail "main window did not open"
sleep 3
focus_main
keys alt+Return
sleep 1.5
[ "$(size_of "$MAIN")" = "1920x1080" ] || fail "full screen is $(size_of "$MAIN")"
shot fullscreen-aspect-16x9
# 4:3 on 1920 x 1080: 1440 wide from x = 240, black bars beside it.
[ "$(pixel 100 540)" = "0,0,0" ] || fail "the left bar is $(pixel 100 540), not black"
[ "$(pixel 1820 540)" = "0,0,0" ] || fail "the right bar is $(pixel 1820 540), not black"
bright 260 300 || fail "the picture does not start at x = 240"
pass "full screen: a 4:3 picture 1440 wide with black bars on a 16:9 monitor"
keys Escape
sleep 1.5
[ "$(size_of "$MAIN")" = "744x616" ] || fail "Esc left the window at $(size_of "$MAIN")"
shot fullscreen-escape
pass "Esc leaves full screen"
stop

#!/usr/bin/env bash
# Opening another file as a person would: Ctrl+O, the "Open..." item of the
# right-click menu, and its "Recent files" submenu. Each opens the playback
# file dialog or plays the file at once; the recent files are read back
# from the settings file, newest first, with a deleted file left out.
source "$(dirname "$0")/e2e_lib.bash"

command -v ffmpeg >/dev/null || fail "ffmpeg is needed"

MEDIA="$WORK/media"
mkdir -p "$MEDIA"
for name in first second; do
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=720x480:rate=30000/1001" -f lavfi -i "sine=frequency=440" -t 3 \
    -c:v mpeg2video -b:v 4M -g 15 -c:a mp2 -b:a 192k -ac 2 -f vob "$MEDIA/$name.m2p" \
    || fail "ffmpeg could not make $name.m2p"
done

LOG="$WORK/ostrel.log"
"$OSTREL" >"$LOG" 2>&1 &
PID=$!; PIDS+=($PID)
MAIN=$(wait_window "^Ostrel$" 20) || fail "main window did not open ($(cat "$LOG"))"
sleep 2.5 # the start screen goes by itself
focus_main

# recent N: the Nth recent file in the settings, unquoted ("" when none).
recent() { reg_value 'ostrel\settings' "RecentFile$1" 2>/dev/null | tr -d '"'; }
recent_is() { [ "$(recent "$1")" = "$2" ]; }
# choose FILE: types FILE into the open file dialog and opens it.
choose() {
  local dialog
  dialog=$(wait_window "^File Settings$" 10) || fail "no file dialog ($(tail -3 "$LOG"))"
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  sleep 0.3
  xdotool type --delay 20 "$1"
  sleep 0.3
  xdotool key --clearmodifiers Return
  wait_gone "^File Settings$" 10 || fail "the file dialog stayed open"
}
# right_click: the context menu of the main window's display.
right_click() {
  local X Y WIDTH HEIGHT
  focus_main
  eval "$(xdotool getwindowgeometry --shell "$MAIN")"
  xdotool mousemove $((X + 237 + 150)) $((Y + HEIGHT - 130 + 27 + 24)) && sleep 0.2
  xdotool click 3 && sleep 0.8
}
# back_to_capture: the 3-second file plays to its end.
back_to_capture() { sleep 5; focus_main; }

# ===== Ctrl+O
keys ctrl+o
wait_window "^File Settings$" 10 >/dev/null || fail "Ctrl+O opened no file dialog"
shot open-ctrl-o-dialog
choose "$MEDIA/first.m2p"
poll_until 10 recent_is 1 "$MEDIA/first.m2p" || fail "Ctrl+O: first.m2p was not played (recent: '$(recent 1)')"
shot open-ctrl-o-playing
pass "Ctrl+O opens the playback file dialog and plays the chosen file"
back_to_capture

# ===== the context menu's Open...
right_click
shot open-context-menu
keys o
choose "$MEDIA/second.m2p"
poll_until 10 recent_is 1 "$MEDIA/second.m2p" || fail "Open...: second.m2p was not played (recent: '$(recent 1)')"
recent_is 2 "$MEDIA/first.m2p" || fail "the earlier file is not second in the recent files ('$(recent 2)')"
pass "the context menu's Open... opens the same dialog and plays the file"
back_to_capture

# ===== Recent files: the second entry (first.m2p) plays again and moves up
right_click
keys r
shot open-recent-files
keys 2
poll_until 10 recent_is 1 "$MEDIA/first.m2p" || fail "Recent files: the second entry did not play ('$(recent 1)')"
recent_is 2 "$MEDIA/second.m2p" || fail "the recent files are not newest first ('$(recent 2)')"
pass "Recent files lists the files newest first and plays the chosen one"
back_to_capture

# ===== a file that is gone is left out when the menu shows
rm "$MEDIA/second.m2p"
right_click
keys r
shot open-recent-missing-dropped
keys Escape Escape
poll_until 5 recent_is 2 "" || fail "the deleted file is still among the recent files ('$(recent 2)')"
recent_is 1 "$MEDIA/first.m2p" || fail "the remaining file was lost ('$(recent 1)')"
pass "a deleted file is dropped from the recent files when they are shown"

kill -TERM "$PID"
wait_exit "$PID" 15 || fail "the program did not end on SIGTERM"

#!/usr/bin/env bash
# Ostrel on Wayland (Qt's wayland platform) under weston's headless back end:
# the skinned window with the live picture (the overlay's non-X path), a
# message box, a clip handed over by a second start and played, the separate
# video window, and the close on SIGTERM. Weston offers no input injection, so
# what needs a click is checked under X by the other checks; here the pictures
# are read from the compositor's own screenshots (build/screenshots/wayland-*).
source "$(dirname "$0")/e2e_lib.bash"

for tool in weston weston-screenshooter convert python3; do
  command -v "$tool" >/dev/null || fail "$tool is needed"
done
[ -x "$BUILD_DIR/veltactl" ] || fail "veltactl is not built"

# No X display for the program: Qt must not fall back to it.
unset DISPLAY
export QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=ostrel-wayland-check
SHOTDIR="$WORK/weston-shots"
mkdir -p "$SHOTDIR"
# --debug lets weston-screenshooter take pictures; pixman needs no GPU.
(cd "$SHOTDIR" && exec weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --width=1280 \
  --height=1024 --use-pixman --debug --idle-time=0 >"$WORK/weston.log" 2>&1) &
PIDS+=($!)
poll_until 10 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || { cat "$WORK/weston.log" >&2; fail "weston did not start"; }
sleep 1

# wl_shot NAME: the compositor's screenshot as screenshots/wayland-NAME.png.
wl_shot() {
  rm -f "$SHOTDIR"/wayland-screenshot-*.png
  (cd "$SHOTDIR" && weston-screenshooter) || fail "weston-screenshooter failed"
  local f
  f=$(ls "$SHOTDIR"/wayland-screenshot-*.png 2>/dev/null | head -n1)
  [ -n "$f" ] || fail "no screenshot"
  mv "$f" "$SHOTS/wayland-$1.png"
}

# colour_pixels NAME R G B: how many pixels of the screenshot are within 40 of
# the colour.
colour_pixels() {
  convert "$SHOTS/wayland-$1.png" -depth 8 rgb:- | python3 -c '
import sys
r, g, b = (int(v) for v in sys.argv[1:4])
data = sys.stdin.buffer.read()
n = 0
for i in range(0, len(data) - 2, 3):
    if abs(data[i] - r) < 40 and abs(data[i + 1] - g) < 40 and abs(data[i + 2] - b) < 40:
        n += 1
print(n)' "$2" "$3" "$4"
}

settings() {
  mkdir -p "$(dirname "$SETTINGS")"
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\Settings]\r\n'
    for line in "$@"; do printf '%s\r\n' "$line"; done
  } > "$SETTINGS"
}

LOCK="$XDG_RUNTIME_DIR/Pelmora_Ostrel-$(id -u).lock"
start() {
  "$OSTREL" "$@" 2>>"$WORK/ostrel.log" &
  PID=$!; PIDS+=($PID)
  poll_until 20 test -e "$LOCK" || fail "the program did not start on Wayland: $(tail -3 "$WORK/ostrel.log")"
  sleep 4 # the start screen goes by itself
  kill -0 $PID || fail "the program ended: $(tail -3 "$WORK/ostrel.log")"
}
stop() {
  kill -TERM $PID
  wait_exit $PID 10 || fail "SIGTERM did not close the program"
}

wl_shot empty
[ "$(colour_pixels empty 255 255 0)" -lt 100 ] || fail "the empty desktop already shows yellow"

# --- a message box, and the program ends when it is answered (here: SIGTERM)
VELTA_SIM=nodevice "$OSTREL" 2>>"$WORK/ostrel.log" &
box=$!; PIDS+=($box)
sleep 4
kill -0 $box || fail "no message box without a device"
wl_shot nodevice
cmp -s "$SHOTS/wayland-empty.png" "$SHOTS/wayland-nodevice.png" && fail "the message box is not on the screen"
kill -TERM $box; wait_exit $box 5 || kill -9 $box
pass "message box shown on Wayland"

# --- capture mode: the skinned window and the live test signal
start
wl_shot capture
yellow=$(colour_pixels capture 255 255 0)
[ "$yellow" -gt 5000 ] || fail "no live picture on Wayland ($yellow yellow pixels)"
dark=$(colour_pixels capture 40 42 46)
[ "$dark" -gt 20000 ] || fail "no skin on Wayland ($dark panel pixels)"
pass "capture mode: skin and live picture ($yellow bar pixels)"

# --- playback: a recorded clip handed over by a second start plays
clip="$WORK/videos/wayland take.m2p"
"$BUILD_DIR/veltactl" capture --out "$WORK/videos/wayland take" --mode 16 --coding 2 --tv 0 --seconds 6 >/dev/null \
  || fail "veltactl could not record"
"$OSTREL" "$clip" 2>>"$WORK/ostrel.log" &
second=$!; PIDS+=($second)
wait_exit $second 3 || fail "the second start did not hand over and end"
playing() { [ "$(reg_value 'settings\playback' PlaybackFile 2>/dev/null)" = "\"$clip\"" ]; }
poll_until 10 playing || fail "the running program did not take the clip"
sleep 2
wl_shot playback
# Recorded bars are at 75 %.
yellow=$(colour_pixels playback 191 191 0)
[ "$yellow" -gt 5000 ] || fail "the clip's pictures are not shown ($yellow yellow pixels)"
pass "playback of a handed-over clip on Wayland"
stop
pass "SIGTERM closes the program"

# --- the separate video window beside the strip
settings '"Integrated"=dword:00000000'
start
wl_shot separate
yellow=$(colour_pixels separate 255 255 0)
[ "$yellow" -gt 5000 ] || fail "no live picture in the separate window ($yellow yellow pixels)"
stop
pass "separate video window on Wayland"

grep -E "wl_|protocol error|Segmentation|Aborted" "$WORK/ostrel.log" && fail "Wayland errors in the program's output"
pass "no Wayland protocol errors"

#!/usr/bin/env bash
# Start-up as a person sees it: the main window, no device, single instance
# with hand-off, numbered instances, SIGTERM and a damaged settings file.
source "$(dirname "$0")/e2e_lib.bash"

# --- no device: one message, and the program ends when it is dismissed
VELTA_SIM=nodevice "$OSTREL" &
pid=$!; PIDS+=($pid)
win=$(wait_window "^Ostrel$" 15) || fail "no message box without a device"
shot nodevice
count=$(xdotool search --onlyvisible --name "^Ostrel$" | wc -l)
[ "$count" = 1 ] || fail "expected one box, saw $count windows"
xdotool windowactivate --sync "$win" key --window "$win" Return 2>/dev/null || xdotool key Return
wait_exit $pid 5 || fail "program did not end after 'Device not found.'"
pass "no device: one message, then exit"

# --- the main window opens
"$OSTREL" &
first=$!; PIDS+=($first)
win=$(wait_window "^Ostrel$" 20) || fail "main window did not open"
sleep 1
geometry=$(xdotool getwindowgeometry "$win" | awk '/Geometry/ {print $2}')
[ "$geometry" = "744x616" ] || fail "main window is $geometry, expected 744x616"
shot main-window
pass "main window 744x616"

# --- a second start hands over its file and ends within two seconds
clip="$WORK/tapes/../tapes/clip one.m2p"
mkdir -p "$WORK/tapes"
# A real clip: a file the board cannot play is refused before it is taken.
ffmpeg -v error -y -f lavfi -i "testsrc=size=352x240:rate=30000/1001" -t 2 -c:v mpeg2video -b:v 1M -g 15 \
  -f vob "$WORK/tapes/clip one.m2p" || fail "ffmpeg could not make a clip"
start=$(date +%s%N)
"$OSTREL" "$clip" &
second=$!; PIDS+=($second)
wait_exit $second 2 || fail "second start still running after 2 s"
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
kill -0 $first || fail "first instance ended"
for _ in $(seq 30); do
  got=$(reg_value 'settings\playback' PlaybackFile || true)
  [ "$got" = "\"$WORK/tapes/clip one.m2p\"" ] && break
  sleep 0.1
done
[ "$got" = "\"$WORK/tapes/clip one.m2p\"" ] || fail "first instance got '$got'"
pass "hand-off in ${elapsed} ms with the canonical path"

# --- a numbered instance runs beside the first with its own sections
"$OSTREL" /ID:2 &
numbered=$!; PIDS+=($numbered)
sleep 3
kill -0 $numbered || fail "numbered instance did not stay"
kill -TERM $numbered
wait_exit $numbered 10 || fail "numbered instance ignored SIGTERM"
grep -qi '^\[HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\2\\Settings\]' "$SETTINGS" || fail "no 2\\Settings section"
grep -qi '^\[HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\2\\Settings\\Playback\]' "$SETTINGS" || fail "no 2\\Settings\\Playback section"
grep -qi '^\[HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\Settings\\2\]' "$SETTINGS" || fail "no Settings\\2 key of the start-up read"
pass "numbered instance uses 2\\Settings"

# --- SIGTERM closes through the close protocol and leaves complete settings
kill -TERM $first
wait_exit $first 10 || fail "SIGTERM did not end the program"
[ "$(reg_value '\ostrel\settings' ModeState)" = "dword:00000010" ] || fail "ModeState not written"
[ "$(reg_value '\ostrel\settings' CurrentFile)" = "\"$WORK/tapes/clip one.m2p\"" ] || fail "CurrentFile not written"
[ "$(reg_value '\ostrel\settings' LeftOutputAtt)" = "dword:00000063" ] || fail "LeftOutputAtt not a dword 99"
pass "SIGTERM wrote the settings"

# --- a settings file of random bytes: start with defaults, keep it aside
head -c 4096 /dev/urandom > "$SETTINGS"
cp "$SETTINGS" "$WORK/damaged"
"$OSTREL" &
third=$!; PIDS+=($third)
wait_window "^Ostrel$" 20 >/dev/null || fail "no main window with a damaged settings file"
kill -TERM $third
wait_exit $third 10 || fail "did not end"
kept=$(ls "$XDG_CONFIG_HOME/PELMORA" | grep -v '^Ostrel.reg$' | grep -v lock | head -n1)
[ -n "$kept" ] && cmp -s "$XDG_CONFIG_HOME/PELMORA/$kept" "$WORK/damaged" || fail "damaged file not kept aside"
[ "$(reg_value '\ostrel\settings' ModeState)" = "dword:00000010" ] || fail "fresh settings not written"
pass "damaged settings kept as $kept, defaults used"

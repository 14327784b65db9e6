#!/usr/bin/env bash
# Recording you can trust at a glance, on the real program and board: the
# level meters show the test signal's tone in capture mode, the muted face
# with Mute and the sound of a file in playback; a recording whose source
# leaves pictures out shows and reports the exact count, and the file holds
# the rest; a recording into a small real file system (a tmpfs, when run as
# root) stops by itself before the disk is full, playable, and says why,
# with a disk time left that fits free space / data rate.
source "$(dirname "$0")/e2e_lib.bash"

command -v ffprobe >/dev/null || fail "ffprobe is needed"
LOG="$WORK/ostrel.log"
L=486 # NTSC, integrated: the lower strip's offset

start() {
  : >"$LOG"
  "$OSTREL" "$@" >>"$LOG" 2>&1 &
  PID=$!; PIDS+=($PID)
  MAIN=$(wait_window "^Ostrel$" 20) || fail "main window did not open"
  sleep 2.5 # the start screen goes by itself
  focus_main
}
stop_program() {
  kill -TERM "$PID" 2>/dev/null || true
  wait_exit "$PID" 30 || fail "the program did not end on SIGTERM"
}
wait_log() {
  for _ in $(seq $(($2 * 10))); do grep -qF -- "$1" "$LOG" && return 0; sleep 0.1; done
  return 1
}
settings() {
  mkdir -p "$(dirname "$SETTINGS")"
  {
    printf 'Windows Registry Editor Version 5.00\n\n'
    printf '[HKEY_CURRENT_USER\\Software\\Pelmora\\Ostrel\\Settings\\Capture]\n'
    for kv in "$@"; do printf '"%s"=dword:%08x\n' "${kv%%=*}" "${kv#*=}"; done
  } >"$SETTINGS"
}
# meter_lit: how many pixels of the meters' bars are lit (bright amber or red).
meter_lit() {
  eval "$(xdotool getwindowgeometry --shell "$MAIN")"
  import -window root -crop "44x38+$((X + 12))+$((Y + L + 66 + 7))" "$WORK/bars.png" 2>/dev/null
  convert "$WORK/bars.png" -colorspace Gray -threshold 60% -format '%[fx:int(mean*w*h+0.5)]' info:
}
# meters_shot NAME: the strip's left end with the meters, for review.
meters_shot() {
  eval "$(xdotool getwindowgeometry --shell "$MAIN")"
  import -window root -crop "560x130+$X+$((Y + L))" "$SHOTS/$1.png" 2>/dev/null || true
}
dismiss() { wait_count "^Ostrel$" 2 "$1" || fail "no result message"; keys Return; sleep 1; }

# --- capture mode: the tone, then Mute
start
sleep 1
lit=$(meter_lit)
meters_shot meters-capture
[ "$lit" -gt 150 ] || fail "the meters do not show the test signal's tone ($lit lit pixels)"
pass "the meters show the test signal's tone in capture mode ($lit lit pixels)"
keys alt+m
sleep 0.5
muted=$(meter_lit)
meters_shot meters-muted
[ "$muted" -lt 10 ] || fail "with Mute the meters still show sound ($muted lit pixels)"
pass "Mute shows silence on the meters ($muted lit pixels)"
keys alt+m
sleep 0.5
[ "$(meter_lit)" -gt 150 ] || fail "the meters do not come back after Mute"
stop_program

# --- a source that leaves 25 pictures out: the panel, the message, the file
# (counts that need a recording in real time)
if ! real_time; then
  echo "skipped: the source gap's count (this build cannot record in real time)"
else
  settings TimeEnabled=1 Time=4
  VELTA_SIM=sourcegap=25 start
  keys alt+r
  sleep 2.5
  eval "$(xdotool getwindowgeometry --shell "$MAIN")"
  import -window root -crop "298x48+$((X + 237))+$((Y + L + 27))" "$SHOTS/capture-lost.png" 2>/dev/null || true
  # The board reports the first loss as it happens (error 51); answered, the
  # recording goes on to its end.
  wait_log "Few frames could not be encoded." 15 || fail "the first loss was not reported: $(cat "$LOG")"
  dismiss 10
  wait_log "pictures lost" 30 || fail "the result does not tell the lost pictures: $(cat "$LOG")"
  line=$(grep -o '[0-9]* pictures lost ([0-9]* not delivered by the source, [0-9]* not encoded in time)' "$LOG")
  read -r total gap overrun < <(echo "$line" | sed -E 's/([0-9]+) pictures lost \(([0-9]+) not delivered.*, ([0-9]+) not encoded.*/\1 \2 \3/')
  [ "$gap" = 25 ] || fail "the source gap is counted as $gap, not 25: $line"
  shown=$(grep -o 'lost=[0-9]*' "$LOG" | tail -1 | cut -d= -f2)
  [ "$shown" = "$total" ] || fail "the panel counted $shown, the result $total"
  dismiss 10
  M2P="$XDG_VIDEOS_DIR/capture.m2p"
  frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$M2P" | cut -d, -f1)
  [ "$frames" = $((120 - total)) ] || fail "the file holds $frames pictures, not 120 - $total"
  pass "$line; the file holds $frames = 120 - $total pictures"
  stop_program
fi

# --- playback of a file with sound (needs a sound server to play into)
if command -v pulseaudio >/dev/null && command -v pactl >/dev/null; then
  mkdir -p "$WORK/pulse/run" "$WORK/pulse/state"; chmod 700 "$WORK/pulse/run"
  PULSE_RUNTIME_PATH="$WORK/pulse/run" PULSE_STATE_PATH="$WORK/pulse/state" \
    pulseaudio -n --daemonize=no --system=false --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
      --realtime=no --high-priority=no --disable-shm=yes --log-target=stderr -L module-null-sink \
      -L "module-native-protocol-unix auth-anonymous=1 socket=$WORK/pulse/native" >"$WORK/pulse.log" 2>&1 &
  PIDS+=($!)
  export PULSE_SERVER="unix:$WORK/pulse/native"
  poll_until 10 pactl info >/dev/null 2>&1 || fail "the sound server did not start"
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=720x480:rate=30000/1001" -f lavfi -i "sine=frequency=440:sample_rate=48000" \
    -t 8 -c:v mpeg2video -b:v 4M -c:a mp2 -b:a 192k -ac 2 -f vob "$WORK/tone.m2p"
  start "$WORK/tone.m2p"
  sleep 2
  lit=$(meter_lit)
  meters_shot meters-playback
  [ "$lit" -gt 100 ] || fail "the meters do not move in playback ($lit lit pixels)"
  pass "the meters show the file's sound in playback ($lit lit pixels)"
  stop_program
else
  echo "note: no pulseaudio; the meters in playback are not checked"
fi

# --- a small real file system: the recording stops itself before it is full
if ! real_time; then
  echo "skipped: the small file system's disk time (this build cannot record in real time)"
elif [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: the small file system needs root to mount a tmpfs (run the check as root to include it)"
else
  SMALL="$WORK/small"
  mkdir -p "$SMALL"
  mount -t tmpfs -o size=24m tmpfs "$SMALL" || fail "cannot mount a tmpfs"
  trap 'umount "$SMALL" 2>/dev/null || true; cleanup' EXIT
  export XDG_VIDEOS_DIR="$SMALL"
  settings DiskReserveMinutes=0 DiskReserveMB=8
  start
  keys alt+r
  wait_log "stopped before the disk filled up" 90 || fail "the recording did not stop before the disk filled: $(tail -5 "$LOG")"
  shot capture-disk-reserve
  grep -qF "is free in $SMALL." "$LOG" || fail "the message does not name the folder: $(grep -A3 'stopped before' "$LOG")"
  dismiss 10
  avail=$(df -B1 --output=avail "$SMALL" | tail -1)
  [ "$avail" -gt $((6 * 1024 * 1024)) ] || fail "only $avail bytes left: the disk was allowed to fill"
  M2P="$SMALL/capture.m2p"
  errors=$(ffmpeg -v error -i "$M2P" -f null - 2>&1 | wc -l)
  [ "$errors" -eq 0 ] || fail "the recording does not play cleanly ($errors errors)"
  # The disk time shown against free space / the rate the file really grew.
  seconds=$(grep -o 'Captured [0-9]*\.[0-9]*' "$LOG" | tail -1 | cut -d' ' -f2)
  size=$(stat -c %s "$M2P")
  read -r free left < <(grep -o 'free=[0-9]* rate=[0-9]* left=[0-9]*' "$LOG" | awk -F'[= ]' '$6 >= 5 {f=$2; l=$6} END {print f, l}')
  python3 - "$free" "$left" "$size" "$seconds" <<'PY' || fail "the disk time left is off"
import sys
free, left, size, seconds = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
expected = free / (size / seconds)
print(f"disk time left shown {left} s, free {free} B / {size / seconds:.0f} B/s = {expected:.1f} s")
sys.exit(0 if abs(left - expected) <= 0.1 * expected else 1)
PY
  pass "the recording stopped with $avail bytes free, plays cleanly and said why"
  stop_program
fi

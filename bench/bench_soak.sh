#!/usr/bin/env bash
# bench_soak: the program itself recording for a long time, as a user leaves
# it: capture mode with its live picture on a private X server, the deck strip
# polling a 9-pin deck (vtrsim) whose tape plays, and a recording started
# with Alt+R. Every minute it samples the program's resident memory, open
# descriptors and threads; at the end it stops the recording with Alt+S and
# checks the file with ffprobe.
# Targets: memory within 4 MB of the first minute's, descriptors and threads
# the same as at the first minute.
#
#   bench/bench_soak.sh [--minutes N] [BUILD_DIR]   (default 10; 480 = 8 hours)
# The recording (about 2.7 GB an hour) goes to a temporary folder that is
# removed at the end; --keep DIR keeps it there instead.
set -euo pipefail

minutes=10
keep=""
build=""
while [ $# -gt 0 ]; do
  case $1 in
  --minutes) minutes=$2; shift 2 ;;
  --keep) keep=$2; shift 2 ;;
  *) build=$1; shift ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
build=${build:-$here/../build}
# The end-to-end checks' set-up: private X server, settings and folders.
source "$here/../tests/e2e/e2e_lib.bash" "$build"
[ -x "$BUILD_DIR/vtrsim" ] || fail "no vtrsim in $BUILD_DIR"
if [ -n "$keep" ]; then
  mkdir -p "$keep"
  export XDG_VIDEOS_DIR=$(cd "$keep" && pwd)
fi

mkdir -p "$(dirname "$SETTINGS")"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\Settings]\r\n"ShowDeckControl"=dword:00000001\r\n' >"$SETTINGS"

mkfifo "$WORK/vtrsim.in"
"$BUILD_DIR/vtrsim" --position 00:10:00:00 --length $((minutes + 60)) --exit-with-parent \
  <"$WORK/vtrsim.in" >"$WORK/vtrsim.out" 2>&1 &
exec 4>"$WORK/vtrsim.in"
PIDS+=($!)
poll_until 5 test -s "$WORK/vtrsim.out" || fail "vtrsim did not start"
export SERDECK_COM1=$(head -n1 "$WORK/vtrsim.out")

"$OSTREL" 2>"$WORK/ostrel.err" &
PID=$!
PIDS+=($PID)
MAIN=$(wait_window "^Ostrel$" 20) || fail "main window did not open"
sleep 3 # the start screen goes by itself
focus_main
keys ctrl+alt+p # the deck plays: its time code changes on every poll
sleep 1
focus_main
keys alt+r
poll_until 15 test -s "$XDG_VIDEOS_DIR/capture.m2p" || fail "Alt+R did not start a recording"

sample() { # minute: prints "minute rss_kb fds threads"
  local rss
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$PID/status")
  echo "$1 $rss $(ls "/proc/$PID/fd" | wc -l) $(ls "/proc/$PID/task" | wc -l)"
}

echo "bench_soak: $minutes minutes recording with the live picture and the deck strip polling vtrsim"
printf '  %6s %10s %5s %7s\n' minute "RSS (KB)" fds threads
start=$(date +%s)
: >"$WORK/samples"
for m in $(seq "$minutes"); do
  # Sampled against the clock, so the checks' own time does not add up.
  while [ $(($(date +%s) - start)) -lt $((m * 60)) ]; do sleep 1; done
  kill -0 "$PID" 2>/dev/null || fail "the program ended at minute $m: $(tail -n5 "$WORK/ostrel.err")"
  s=$(sample "$m")
  echo "$s" >>"$WORK/samples"
  read -r _ rss fds threads <<<"$s"
  printf '  %6d %10d %5d %7d\n' "$m" "$rss" "$fds" "$threads"
done
shot soak-end
# The deck's own account of its tape: it played from 00:10:00:00.
echo state >&4
sleep 0.5
echo "  deck: $(tail -n1 "$WORK/vtrsim.out")"

# A box the program showed meanwhile is answered first: it holds the keys.
for w in $(xdotool search --onlyvisible --name "^Ostrel$" 2>/dev/null); do
  [ "$w" = "$MAIN" ] && continue
  xdotool windowactivate --sync "$w" key --window "$w" Return 2>/dev/null || true
  sleep 0.5
done
focus_main
keys alt+s
# The result message, not a count of windows: a box the program showed
# meanwhile (a deck that did not answer in time) may still be open.
poll_until 60 grep -q "^Captured" "$WORK/ostrel.err" || fail "Alt+S did not end the recording"
grep -a "^Captured" "$WORK/ostrel.err" | tail -n1
file=$XDG_VIDEOS_DIR/capture.m2p
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$file")
# The whole file: a seek into a program stream starts mid-GOP, whose
# pictures would count as errors.
errors=$(ffmpeg -nostdin -v error -i "$file" -f null - 2>&1 | wc -l)
echo "  file: $(du -h "$file" | cut -f1), $duration s by ffprobe, $errors decode errors"
# What the program said meanwhile: a message box open at the end holds its
# own memory, descriptor and thread.
grep -a "^ostrel.message:" "$WORK/ostrel.err" | sort | uniq -c | sed 's/^/  said: /' || true

read -r _ rss1 fds1 threads1 <"$WORK/samples"
read -r _ rssN fdsN threadsN < <(tail -n1 "$WORK/samples")
max_rss=$(awk '{print $2}' "$WORK/samples" | sort -n | tail -n1)
grow=$(((max_rss - rss1)))
echo "  memory: first minute $rss1 KB, last $rssN KB, highest $max_rss KB (+$grow KB; target within 4096)"
echo "  descriptors: $fds1 -> $fdsN; threads: $threads1 -> $threadsN (target: no growth)"
ok=1
[ "$grow" -le 4096 ] || ok=0
[ "$(awk '{print $3}' "$WORK/samples" | sort -n | tail -n1)" -le "$fds1" ] || ok=0
[ "$(awk '{print $4}' "$WORK/samples" | sort -n | tail -n1)" -le "$threads1" ] || ok=0
[ "$errors" -eq 0 ] || ok=0
if [ "$ok" = 1 ]; then echo "bench_soak: targets met"; else echo "bench_soak: TARGETS MISSED"; fi
kill -TERM "$PID" 2>/dev/null || true
wait_exit "$PID" 15 || true
[ "$ok" = 1 ]

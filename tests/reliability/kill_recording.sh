#!/usr/bin/env bash
# Recordings killed with SIGKILL at random moments: twenty through veltactl
# (every recording form in turn) and five through the program (its headless
# batch, on the virtual VTR). Whatever a killed recording leaves decodes
# without a single error up to its last GOP and holds its pictures up to
# within one GOP (15 pictures) of the kill; an earlier recording of the same name survives a
# kill before the first GOP. Afterwards the program starts normally: it is
# the first instance (no stale lock), and its settings are as they were.
#
# The moments come from a seed, printed first; SEED=n replays a run.
#   kill_recording.sh BUILD_DIR
set -euo pipefail

BUILD_DIR=$(cd "${1:?build folder}" && pwd)
OSTREL="$BUILD_DIR/ostrel"
VELTACTL=$(find "$BUILD_DIR" -name veltactl -type f -perm -u+x | head -n1)
[ -x "$OSTREL" ] || { echo "FAIL: no ostrel in $BUILD_DIR"; exit 1; }
[ -n "$VELTACTL" ] || { echo "FAIL: no veltactl in $BUILD_DIR"; exit 1; }

SEED=${SEED:-$(od -An -N2 -tu2 /dev/urandom | tr -d ' ')}
echo "seed $SEED (SEED=$SEED replays this run)"
RANDOM=$SEED

WORK=$(mktemp -d)
export XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/run" HOME="$WORK/home"
export XDG_VIDEOS_DIR="$WORK/videos" QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME/PELMORA" "$XDG_RUNTIME_DIR" "$HOME" "$XDG_VIDEOS_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset VELTA_SIM DISPLAY WAYLAND_DISPLAY
SETTINGS="$XDG_CONFIG_HOME/PELMORA/Ostrel.reg"

PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $* (SEED=$SEED replays this run)" >&2; exit 1; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# decode_errors FILE: what ffmpeg says decoding the file up to its last GOP,
# empty when clean. A kill lands anywhere in a pack, and the program stream
# carries a sound frame across packs: the last one may be cut short, which
# is within the GOP a kill may cost.
decode_errors() {
  local duration
  duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$1" 2>/dev/null || true)
  case "$duration" in
    '' | N/A) ffmpeg -nostdin -v error -i "$1" -f null - 2>&1 || echo "ffmpeg failed on $1" ;;
    *)
      local upto
      upto=$(awk -v d="$duration" 'BEGIN { t = d - 15 * 1001 / 30000; printf "%.3f", (t > 0 ? t : 0) }')
      ffmpeg -nostdin -v error -t "$upto" -i "$1" -f null - 2>&1 || echo "ffmpeg failed on $1"
      ;;
  esac
}

# pictures FILE: the pictures ffmpeg decodes from the file's video.
pictures() {
  ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$1" | tr -d ' ,'
}

# sound_pictures FILE: the sound's length in NTSC pictures (30000/1001 a second).
sound_pictures() {
  ffmpeg -nostdin -v error -i "$1" -map 0:a:0 -f s16le -ac 1 -ar 30000 - 2>/dev/null | wc -c \
    | awk '{ printf "%d", $1 / 2 / 1001 }'
}

# check_killed FILE LEAST_MS MOST_MS: a file left by a kill that came
# between LEAST_MS and MOST_MS after the recording began (as seen from here:
# a busy machine may show the start late) decodes cleanly and reaches to
# within a GOP of the kill. The slack covers the moment of the first picture.
GOP=15
SLACK=6
WORST=0
check_killed() {
  local file=$1 least=$(($2 * 30 / 1001)) most=$(($3 * 30 / 1001)) have errors
  if [ ! -e "$file" ]; then
    [ "$least" -le $((GOP + SLACK)) ] || fail "$file missing after a kill with $least pictures due"
    echo "  $(basename "$file"): none yet ($least pictures due)"
    return 0
  fi
  errors=$(decode_errors "$file")
  [ -z "$errors" ] || fail "$file killed with $least pictures due does not decode cleanly: $errors"
  case "$file" in
    *.wav|*.m2a|*.mpa) have=$(sound_pictures "$file") ;;
    *) have=$(pictures "$file") ;;
  esac
  [ "$have" -ge $((least - GOP - SLACK)) ] || fail "$file holds $have pictures, $least were due at the kill"
  [ "$have" -le $((most + SLACK)) ] || fail "$file holds $have pictures, more than the $most recorded at most"
  [ $((least - have)) -le "$WORST" ] || WORST=$((least - have))
  echo "  $(basename "$file"): $have pictures ($least to $most due)"
}

# kill_after MS PID: SIGKILL to PID after MS milliseconds; sets $killed.
kill_after() {
  sleep "$(printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)))"
  kill -KILL "$2"
  killed=$(now_ms)
  wait "$2" 2>/dev/null || true
}

# --- veltactl: the forms in turn, each killed between 0.1 and 1.6 s in.
FORMS=(
  "m2p|--mode 16"
  "mpg|--mode 16 --coding 1"
  "mpg|--mode 16 --vcd"
  "m2v wav|--mode 3 --audio-format 2"
  "mpv mpa|--mode 3 --coding 1"
  "wav|--mode 1 --audio-format 2"
  "m2a|--mode 1"
  "m2v|--mode 2"
  "m2p|--mode 16 --audio-format 2"
  "m2p|--mode 16 --size 0"
)
OUT="$WORK/ctl"
mkdir -p "$OUT"
for trial in $(seq 1 20); do
  IFS='|' read -r exts args <<<"${FORMS[$(((trial - 1) % ${#FORMS[@]}))]}"
  delay=$((100 + RANDOM % 1500))
  base="$OUT/take$trial"
  err="$WORK/ctl$trial.err"
  # shellcheck disable=SC2086 # the form's options are words
  launched=$(now_ms)
  "$VELTACTL" capture --out "$base" --size 1 $args --seconds 60 2>"$err" >/dev/null &
  pid=$!
  PIDS+=("$pid")
  for _ in $(seq 500); do
    grep -q "veltactl: recording" "$err" && break
    kill -0 "$pid" 2>/dev/null || fail "veltactl $args ended: $(cat "$err")"
    sleep 0.01
  done
  grep -q "veltactl: recording" "$err" || fail "veltactl $args did not begin recording"
  began=$(now_ms)
  kill_after "$delay" "$pid"
  echo "veltactl trial $trial ($args): killed $((killed - began)) ms after it said it records"
  for ext in $exts; do
    check_killed "$base.$ext" $((killed - began)) $((killed - launched))
  done
done

# --- an earlier recording survives a kill before the first GOP is complete.
"$VELTACTL" capture --out "$OUT/keep" --size 1 --mode 16 --seconds 1 >/dev/null 2>&1 || fail "veltactl could not record"
before=$(md5sum <"$OUT/keep.m2p")
"$VELTACTL" capture --out "$OUT/keep" --size 1 --mode 16 --seconds 60 2>"$WORK/keep.err" >/dev/null &
pid=$!
PIDS+=("$pid")
for _ in $(seq 500); do grep -q "veltactl: recording" "$WORK/keep.err" && break; sleep 0.01; done
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
[ "$(md5sum <"$OUT/keep.m2p")" = "$before" ] || fail "a kill at once damaged the earlier keep.m2p"
[ -z "$(find "$OUT" -name '.keep*')" ] || fail "a kill at once left $(find "$OUT" -name '.keep*')"
echo "earlier recording kept whole through a kill at once"

# --- the program: a one-clip batch on the virtual VTR, killed while it records.
export VELTA_INPUT0=tape VELTA_INPUT1=tape VELTA_TAPE="$WORK/tape"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\Settings\\Capture]\r\n"VideoConvertType"=dword:00000001\r\n"VideoBitrate"=dword:001e8480\r\n' >"$SETTINGS"
CLIPS="$WORK/program"
mkdir -p "$CLIPS"
for trial in $(seq 1 5); do
  clip="$CLIPS/clip$trial.m2p"
  list="$WORK/list$trial.cbl"
  printf '; No   In            Out           Duration      FileName\r\n  1   00:00:02;00   00:00:09;00   00:00:07;00   %s\r\n' "$clip" >"$list"
  delay=$((RANDOM % 2500))
  launched=$(now_ms)
  "$OSTREL" --batch-capture "$list" --deck virtual >"$WORK/batch$trial.out" 2>&1 &
  pid=$!
  PIDS+=("$pid")
  # The clip takes its name with its first complete GOP.
  for _ in $(seq 3000); do
    [ -e "$clip" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the batch ended before recording: $(cat "$WORK/batch$trial.out")"
    sleep 0.01
  done
  [ -e "$clip" ] || fail "the batch recorded nothing in 30 s: $(cat "$WORK/batch$trial.out")"
  appeared=$(now_ms)
  kill_after "$delay" "$pid"
  echo "program trial $trial: killed $((killed - appeared)) ms after the clip appeared"
  # It appeared holding one GOP: at least that much more was due.
  check_killed "$clip" $((killed - appeared + GOP * 1001 / 30)) $((killed - launched))
done

# --- the next start is normal: the first instance, up to its first paint,
# ending cleanly on SIGTERM with the settings of before.
OSTREL_STARTUP_TRACE=1 "$OSTREL" 2>"$WORK/start.err" >/dev/null &
pid=$!
PIDS+=("$pid")
for _ in $(seq 300); do
  grep -q "first paint" "$WORK/start.err" && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended at its next start: $(cat "$WORK/start.err")"
  sleep 0.1
done
grep -q "first paint" "$WORK/start.err" || fail "the program did not show its window at its next start"
kill -TERM "$pid"
status=0
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program ignored SIGTERM"
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "the program ended with status $status"
grep -q '"VideoConvertType"=dword:00000001' "$SETTINGS" || fail "the settings lost VideoConvertType"
grep -q '"VideoBitrate"=dword:001e8480' "$SETTINGS" || fail "the settings lost VideoBitrate"
[ -z "$(find "$XDG_CONFIG_HOME" -name '*.damaged-*')" ] || fail "the settings were found damaged"
echo "the next start is normal; settings intact"
echo "ok: 20 veltactl and 5 program kills; the worst file was $WORST pictures short of the kill"

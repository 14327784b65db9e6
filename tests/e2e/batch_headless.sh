#!/usr/bin/env bash
# The headless batch, as a night's run would use it: no display, the board's
# input wired to the deck's tape, a three-clip list.
#  1. A 9-pin VTR (vtrsim) on a pseudo-terminal, `--deck serial:PTY`: three
#     files whose first picture is the tape frame In - 6 (read back from the
#     pictures) with the GOP time code saying the same (ffprobe), the pictures
#     of the record time, one line per clip, exit 0 and the report beside the
#     list.
#  2. The same list on the built-in virtual VTR (`--deck virtual`).
#  3. A deck that cannot find time codes: message 294, a non-zero status.
#  4. SIGINT during a clip: a playable file and a non-zero status.
#  5. A list that cannot be read: status 2; an unknown option: the usage line.
source "$(dirname "$0")/e2e_lib.bash"

VTRSIM="$BUILD_DIR/vtrsim"
TAPEFRAMES=$(find "$BUILD_DIR" -name tapeframes -type f -perm -u+x | head -n1)
[ -x "$VTRSIM" ] || fail "no vtrsim in $BUILD_DIR"
[ -n "$TAPEFRAMES" ] || fail "no tapeframes in $BUILD_DIR"

# No display at all: the batch must not need one.
unset DISPLAY
export VELTA_INPUT0=tape VELTA_INPUT1=tape

CLIPS="$WORK/clips"
mkdir -p "$CLIPS" "$(dirname "$SETTINGS")"
# MPEG-2 program streams (the defaults), 352 x 240 pictures to keep the
# machine's load low.
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\Settings\\Capture]\r\n"VideoConvertType"=dword:00000001\r\n"CurComPort"=dword:00000001\r\n"CplType"=dword:00000001\r\n' >"$SETTINGS"

# frames TC: the frame count of HH:MM:SS;FF at 30 frames a second.
frames() { echo "$1" | awk -F'[:;]' '{ print (($1 * 60 + $2) * 60 + $3) * 30 + $4 }'; }

# write_list FILE FOLDER (IN OUT)...: a .cbl list with CRLF lines.
write_list() {
  local file=$1 folder=$2 n=1; shift 2
  {
    printf '; No   In            Out           Duration      FileName\r\n'
    printf ';----+-------------+-------------+-------------+----------------------\r\n'
    while [ $# -gt 0 ]; do
      printf ' %3d   %s   %s   00:00:00;00   %sclip%04d.m2p\r\n' "$n" "$1" "$2" "$folder" "$n"
      n=$((n + 1)); shift 2
    done
  } >"$file"
}

# Three clips: In, Out; START = In - 6; the record time is whole seconds of
# (Out + 13) - START.
CLIP_LIST=("00:00:04;00" "00:00:05;15"  "00:00:09;10" "00:00:11;20"  "00:00:15;00" "00:00:16;00")
EXPECT_FIRST=($(( $(frames "00:00:04;00") - 6 )) $(( $(frames "00:00:09;10") - 6 )) $(( $(frames "00:00:15;00") - 6 )))
EXPECT_PICTURES=(60 60 30)

# start_vtrsim [OPTIONS]: PTY and VTR_PID of a new simulator.
start_vtrsim() {
  local out="$WORK/vtrsim.$RANDOM"
  mkfifo "$out.in"
  "$VTRSIM" --exit-with-parent "$@" <"$out.in" >"$out" 2>&1 &
  VTR_PID=$!
  PIDS+=("$VTR_PID")
  exec {VTR_IN}>"$out.in"
  poll_until 10 test -s "$out" || fail "vtrsim printed no terminal"
  PTY=$(head -n1 "$out")
  [ -e "$PTY" ] || fail "vtrsim's terminal $PTY does not exist"
}
stop_vtrsim() { kill "$VTR_PID" 2>/dev/null || true; wait "$VTR_PID" 2>/dev/null || true; exec {VTR_IN}>&-; }

# check_clips FOLDER OUT: the files, their first tape frame, GOP time code and
# picture count, and the printed lines.
check_clips() {
  local folder=$1 out=$2 i file first tc count want_tc
  for i in 0 1 2; do
    file=$(printf '%sclip%04d.m2p' "$folder" $((i + 1)))
    [ -s "$file" ] || fail "no clip $file"
    first=$("$TAPEFRAMES" "$file" | head -n1)
    [ "$first" = "${EXPECT_FIRST[$i]}" ] || fail "$file begins with tape frame $first, not ${EXPECT_FIRST[$i]}"
    want_tc=$(printf '%02d:%02d:%02d:%02d' $((first / 108000)) $((first / 1800 % 60)) $((first / 30 % 60)) $((first % 30)))
    # The decoder's picture debugging prints each GOP header's time code.
    tc=$(ffprobe -hide_banner -debug pict -select_streams v:0 -read_intervals '%+#1' -show_frames "$file" 2>&1 \
      | sed -n 's/.*GOP (\([0-9:;]*\)).*/\1/p' | head -n1)
    [ "$tc" = "$want_tc" ] || fail "$file: GOP time code $tc, not $want_tc"
    count=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of default=nw=1:nk=1 "$file")
    [ "$count" = "${EXPECT_PICTURES[$i]}" ] || fail "$file holds $count pictures, not ${EXPECT_PICTURES[$i]}"
    grep -Eq "^ +$((i + 1)) +$(printf '%02d:%02d:%02d;%02d' $((first / 108000)) $((first / 1800 % 60)) $((first / 30 % 60)) $((first % 30))) +${EXPECT_PICTURES[$i]} +0 +$file +whole\$" "$out" \
      || fail "no line for clip $((i + 1)) in: $(cat "$out")"
  done
  grep -q "^3 of 3 rows recorded, 3 whole; batch completed\$" "$out" || fail "no summary in: $(cat "$out")"
}

# The frames must be exact on a busy machine: two busy loops for the first
# two runs.
BUSY=()
for _ in 1 2; do
  bash -c 'while :; do :; done' &
  BUSY+=($!)
  PIDS+=($!)
done

# ---------------------------------------------------------------- 1. vtrsim
LIST="$WORK/night.cbl"
write_list "$LIST" "$CLIPS/" "${CLIP_LIST[@]}"
start_vtrsim
set +e
"$OSTREL" --batch-capture "$LIST" --deck "serial:$PTY" >"$WORK/out1" 2>"$WORK/err1"
status=$?
set -e
stop_vtrsim
[ "$status" = 0 ] || fail "batch on vtrsim ended with $status: $(cat "$WORK/err1" "$WORK/out1")"
check_clips "$CLIPS/" "$WORK/out1"
[ -f "$WORK/night.log" ] || fail "no report beside the list"
grep -q "^=== Batch capture of $LIST: 3 rows, started " "$WORK/night.log" || fail "report header: $(cat "$WORK/night.log")"
[ "$(grep -c ' whole$' "$WORK/night.log")" = 3 ] || fail "report lines: $(cat "$WORK/night.log")"
cp "$WORK/night.log" "$SHOTS/batch_headless_report.txt"
pass "three clips through vtrsim begin on In - 6 with the GOP time code to match; report written"

# ------------------------------------------------------- 2. the virtual VTR
VCLIPS="$WORK/virtual/"
mkdir -p "$VCLIPS"
write_list "$WORK/virtual.cbl" "$VCLIPS" "${CLIP_LIST[@]}"
set +e
"$OSTREL" --batch-capture "$WORK/virtual.cbl" --deck virtual >"$WORK/out2" 2>"$WORK/err2"
status=$?
set -e
[ "$status" = 0 ] || fail "batch on the virtual VTR ended with $status: $(cat "$WORK/err2" "$WORK/out2")"
check_clips "$VCLIPS" "$WORK/out2"
kill "${BUSY[@]}" 2>/dev/null || true
# --deck is for this run only: the stored deck choice is as it was.
[ "$(reg_value 'Settings\Capture' CplType)" = "dword:00000001" ] || fail "the stored deck type was changed"
pass "the same list on the virtual VTR"

# ------------------------------------------------ 3. time code not found
NFCLIPS="$WORK/notfound/"
mkdir -p "$NFCLIPS"
write_list "$WORK/notfound.cbl" "$NFCLIPS" "${CLIP_LIST[@]}"
start_vtrsim --fault "notfound on"
set +e
"$OSTREL" --batch-capture "$WORK/notfound.cbl" --deck "serial:$PTY" >"$WORK/out3" 2>"$WORK/err3"
status=$?
set -e
stop_vtrsim
[ "$status" != 0 ] || fail "a batch whose time codes are not found ended with 0"
grep -qx "Can not find the requested time code." "$WORK/err3" || fail "no message 294: $(cat "$WORK/err3")"
[ -z "$(ls "$NFCLIPS")" ] || fail "files recorded without a time code: $(ls "$NFCLIPS")"
pass "time code not found: 294 on stderr, status $status"

# ------------------------------------------------------- 4. SIGINT in a clip
ICLIPS="$WORK/interrupted/"
mkdir -p "$ICLIPS"
write_list "$WORK/long.cbl" "$ICLIPS" "00:00:04;00" "00:01:00;00" "00:01:10;00" "00:01:20;00"
start_vtrsim
"$OSTREL" --batch-capture "$WORK/long.cbl" --deck "serial:$PTY" >"$WORK/out4" 2>"$WORK/err4" &
BATCH_PID=$!
PIDS+=("$BATCH_PID")
file_growing() { [ "$(stat -c %s "${ICLIPS}clip0001.m2p" 2>/dev/null || echo 0)" -gt 200000 ]; }
poll_until 60 file_growing || fail "the long clip never started: $(cat "$WORK/err4")"
sleep 2
kill -INT "$BATCH_PID"
wait_exit "$BATCH_PID" 30 || fail "the batch did not end after SIGINT"
set +e
wait "$BATCH_PID"
status=$?
set -e
stop_vtrsim
[ "$status" != 0 ] || fail "an interrupted batch ended with 0"
count=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of default=nw=1:nk=1 "${ICLIPS}clip0001.m2p")
[ "${count:-0}" -gt 30 ] || fail "the interrupted clip is not playable ($count pictures)"
ffmpeg -v error -i "${ICLIPS}clip0001.m2p" -f null - 2>"$WORK/decode4" || fail "the interrupted clip does not decode"
[ ! -s "$WORK/decode4" ] || fail "the interrupted clip decodes with errors: $(head -5 "$WORK/decode4")"
[ ! -e "${ICLIPS}clip0002.m2p" ] || fail "the batch went on after SIGINT"
grep -q "stopped\$" "$WORK/out4" || fail "no summary of a stopped batch: $(cat "$WORK/out4")"
pass "SIGINT: the clip ends playable ($count pictures), status $status"

# ------------------------------------------------------- 5. bad invocations
set +e
"$OSTREL" --batch-capture "$WORK/missing.cbl" >/dev/null 2>"$WORK/err5"
status=$?
"$OSTREL" --batch-capture "$LIST" --fast >/dev/null 2>"$WORK/err6"
status6=$?
"$OSTREL" --batch-capture >/dev/null 2>"$WORK/err7"
status7=$?
set -e
[ "$status" = 2 ] || fail "a missing list ended with $status"
grep -q "cannot read the batch list" "$WORK/err5" || fail "no message for a missing list: $(cat "$WORK/err5")"
[ "$status6" = 2 ] && grep -q "^usage: ostrel --batch-capture" "$WORK/err6" || fail "unknown option: $status6 $(cat "$WORK/err6")"
[ "$status7" = 2 ] && grep -q "^usage: ostrel --batch-capture" "$WORK/err7" || fail "missing list: $status7 $(cat "$WORK/err7")"
pass "a missing list, an unknown option and no list are refused with status 2"

#!/usr/bin/env bash
# Capture as a person does it, with the keyboard and the built-in test signal:
# the live picture, Alt+R / Alt+S, the replace prompt, a record-time limit,
# the file naming of other formats, closing and SIGTERM while recording.
# The files are checked with ffprobe; the messages shown are read from the
# program's log.
source "$(dirname "$0")/e2e_lib.bash"

command -v ffprobe >/dev/null || fail "ffprobe is needed"

probe() { ffprobe -v error "$@"; }

LOG="$WORK/ostrel.log"

# start [ARGS]: the program with a fresh log; sets PID and MAIN.
start() {
  : >"$LOG"
  "$OSTREL" "$@" >>"$LOG" 2>&1 &
  PID=$!; PIDS+=($PID)
  MAIN=$(wait_window "^Ostrel$" 20) || fail "main window did not open"
  sleep 2.5 # the start screen goes by itself
  xdotool windowfocus --sync "$MAIN" 2>/dev/null || true
}

# stop_program: SIGTERM and wait.
stop_program() {
  kill -TERM "$PID" 2>/dev/null || true
  wait_exit "$PID" 20 || fail "the program did not end on SIGTERM"
}

# wait_log TEXT SECONDS: true once the log holds TEXT (a fixed string).
wait_log() {
  local text=$1 seconds=$2
  for _ in $(seq $((seconds * 10))); do
    grep -qF -- "$text" "$LOG" && return 0
    sleep 0.1
  done
  return 1
}

# settings NAME=VALUE...: a settings file with these capture values (dwords).
settings() {
  mkdir -p "$(dirname "$SETTINGS")"
  {
    printf 'Windows Registry Editor Version 5.00\n\n'
    printf '[HKEY_CURRENT_USER\\Software\\Pelmora\\Ostrel\\Settings\\Capture]\n'
    for kv in "$@"; do
      printf '"%s"=dword:%08x\n' "${kv%%=*}" "${kv#*=}"
    done
  } >"$SETTINGS"
}

# video_area_stats: mean brightness and a checksum of the integrated video area.
video_area() {
  eval "$(xdotool getwindowgeometry --shell "$MAIN")"
  import -window root -crop "720x480+$((X + 14))+$((Y + 14))" "$WORK/area.png" 2>/dev/null
  AREA_MEAN=$(convert "$WORK/area.png" -colorspace Gray -format '%[fx:int(mean*255)]' info:)
  AREA_SUM=$(md5sum <"$WORK/area.png" | cut -d' ' -f1)
}

# The capture panel's picture (integrated NTSC layout, lower strip at 486).
panel_sum() {
  eval "$(xdotool getwindowgeometry --shell "$MAIN")"
  import -window root -crop "298x48+$((X + 237))+$((Y + 27 + 486))" png:- 2>/dev/null | md5sum | cut -d' ' -f1
}

# dismiss_result: the result message is shown; Return closes it.
dismiss_result() {
  wait_count "^Ostrel$" 2 20 || fail "no result message"
  shot "capture-$1"
  keys Return
  sleep 1
}

frames_of() { probe -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$1" | cut -d, -f1; }

M2P="$XDG_VIDEOS_DIR/capture.m2p"

# --- the live picture and the panel
start
video_area
first_sum=$AREA_SUM
sleep 1
video_area
shot capture-live
[ "$AREA_MEAN" -gt 40 ] || fail "the video area is dark (mean $AREA_MEAN): no live picture"
[ "$AREA_SUM" != "$first_sum" ] || fail "the live picture does not move"
pass "the live test signal runs in the integrated video area (mean brightness $AREA_MEAN)"

skip_rest_without_real_time "the recordings, their counts and their key sequences"

# --- Alt+R records capture.m2p, the clock runs, Alt+S stops with the result
keys alt+r
sleep 1.5
clock1=$(panel_sum)
sleep 1.2
clock2=$(panel_sum)
shot capture-recording
[ "$clock1" != "$clock2" ] || fail "the capture panel's clock does not run while recording"
sleep 2
keys alt+s
wait_log "Finished capture." 20 || fail "no \"Finished capture.\" ($(cat "$LOG"))"
grep -Eq "Captured [0-9]+\.[0-9]{2} sec\. [0-9]+ frames \([0-9.]+ fps\)\." "$LOG" ||
  fail "the result does not say what was captured: $(cat "$LOG")"
dismiss_result finished
[ -s "$M2P" ] || fail "no $M2P ($(ls "$XDG_VIDEOS_DIR"))"
format=$(probe -show_entries format=format_name -of csv=p=0 "$M2P")
video=$(probe -select_streams v:0 -show_entries stream=codec_name,width,height -of csv=p=0 "$M2P" | cut -d, -f1-3)
audio=$(probe -select_streams a:0 -show_entries stream=codec_name,sample_rate,channels -of csv=p=0 "$M2P" | cut -d, -f1-3)
echo "capture.m2p: $format; video $video; audio $audio; $(grep -o 'Captured.*' "$LOG")"
[ "$format" = "mpeg" ] || fail "capture.m2p is '$format'"
[ "$video" = "mpeg2video,720,480" ] || fail "video is '$video'"
[ "$audio" = "mp2,48000,2" ] || fail "audio is '$audio'"
pass "Alt+R / Alt+S recorded an MPEG-2 program stream with the result message"

# --- Alt+R again: the replace prompt; Cancel records nothing, No opens "File Settings"
size_before=$(stat -c %s "$M2P"); mtime_before=$(stat -c %Y "$M2P")
: >"$LOG"
focus_main
keys alt+r
wait_log "already exists." 10 || fail "no replace prompt"
grep -qF "Do you want to replace it?" "$LOG" || fail "the replace prompt lacks its question"
shot capture-replace-prompt
keys Escape
sleep 3
[ "$(stat -c %s "$M2P")" = "$size_before" ] && [ "$(stat -c %Y "$M2P")" = "$mtime_before" ] ||
  fail "Cancel at the replace prompt touched the file"
! grep -qF "Finished capture." "$LOG" || fail "Cancel at the replace prompt recorded"
pass "Cancel at the replace prompt records nothing"

focus_main
keys alt+r
wait_log "already exists." 10 || fail "no replace prompt the second time"
sleep 0.5
keys alt+n
FILE_DLG=$(wait_window "^File Settings$" 10) || fail "No at the replace prompt did not open \"File Settings\""
shot capture-file-settings
xdotool windowfocus --sync "$FILE_DLG" 2>/dev/null || true
keys Escape
sleep 1
xdotool search --onlyvisible --name "^File Settings$" >/dev/null 2>&1 && fail "\"File Settings\" did not close"
[ "$(stat -c %Y "$M2P")" = "$mtime_before" ] || fail "No + cancelled file dialog recorded"
pass "No at the replace prompt opens \"File Settings\""

# --- closing while recording: "Stop capture?", No keeps recording, Yes closes without a result
xdotool windowfocus --sync "$MAIN" 2>/dev/null || true
: >"$LOG"
keys alt+r
wait_log "already exists." 10 || fail "no replace prompt before the close test"
sleep 0.5
keys alt+y
sleep 2
focus_main
keys alt+F4
wait_log "Stop capture?" 10 || { shot capture-stop-missing; fail "closing while recording did not ask \"Stop capture?\" ($(cat "$LOG"))"; }
shot capture-stop-prompt
size1=$(stat -c %s "$M2P")
keys alt+n
sleep 2
size2=$(stat -c %s "$M2P")
[ "$size2" -gt "$size1" ] || fail "No at \"Stop capture?\" did not keep recording ($size1 -> $size2)"
kill -0 "$PID" 2>/dev/null || fail "No at \"Stop capture?\" closed the program"
focus_main
keys alt+F4
wait_count "^Ostrel$" 2 10 || fail "the second close did not ask again"
keys alt+y
wait_exit "$PID" 20 || fail "Yes at \"Stop capture?\" did not close the program"
! grep -qF "Finished capture." "$LOG" || fail "a result was shown although the program closes"
duration=$(probe -show_entries format=duration -of csv=p=0 "$M2P")
frames=$(frames_of "$M2P")
echo "closed while recording: $duration s, $frames frames"
[ "$frames" -ge 90 ] || fail "the file closed while recording is short or broken ($frames frames)"
pass "closing while recording asks, keeps recording on No, and completes the file on Yes"

# --- SIGTERM while recording completes the file
rm -f "$M2P"
start
keys alt+r
sleep 3
kill -TERM "$PID"
wait_exit "$PID" 20 || fail "SIGTERM while recording did not end the program"
[ -s "$M2P" ] || fail "SIGTERM while recording left no file"
frames=$(frames_of "$M2P")
echo "SIGTERM while recording: $frames frames"
[ "$frames" -ge 60 ] || fail "SIGTERM while recording left $frames frames"
errors=$(ffmpeg -v error -i "$M2P" -f null - 2>&1 | wc -l)
[ "$errors" -eq 0 ] || fail "the file cut by SIGTERM does not decode cleanly"
pass "SIGTERM while recording completes the file ($frames frames)"

# --- a 5-second limit ends the recording by itself at exactly 150 frames
rm -f "$XDG_VIDEOS_DIR"/capture.*
settings TimeEnabled=1 Time=5
start
keys alt+r
# While it runs: the small clock counts down, and the display's tip names
# the file being written.
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
xdotool mousemove $((X + 237 + 150)) $((Y + HEIGHT - 130 + 27 + 24))
sleep 2
shot capture-countdown
wait_log "Finished capture." 25 || fail "the 5-second recording did not end by itself"
grep -A1 -F "Finished capture." "$LOG" | grep -qxF "$M2P" \
  || fail "the result does not name the file on its second line ($(grep -A3 -F 'Finished capture.' "$LOG"))"
dismiss_result limit
frames=$(frames_of "$M2P")
echo "5-second limit: $frames frames; $(grep -o 'Captured.*' "$LOG")"
[ "$frames" = "150" ] || fail "a 5-second limit recorded $frames frames, not 150"
grep -qF "Captured 5.00 sec. 150 frames" "$LOG" || fail "the result does not report 5.00 s and 150 frames"
stop_program
pass "TimeEnabled 1 / Time 5 records exactly 5 seconds"

# --- the file names follow the format: MPEG-1 .mpg, .mpa/.mpv, PCM .wav
record_short() {
  rm -f "$XDG_VIDEOS_DIR"/capture.*
  settings TimeEnabled=1 Time=2 "$@"
  start
  keys alt+r
  wait_log "Finished capture." 25 || fail "no result for $* ($(cat "$LOG"))"
  keys Return
  sleep 0.5
  stop_program
  FILES=$(cd "$XDG_VIDEOS_DIR" && ls capture.* | tr '\n' ' ')
}

record_short VideoCodingMode=1 CaptureMode=16 AudioFormat=0
[ "$FILES" = "capture.mpg " ] || fail "MPEG-1 system capture made '$FILES'"
video=$(probe -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 "$XDG_VIDEOS_DIR/capture.mpg" | cut -d, -f1)
[ "$video" = "mpeg1video" ] || fail "capture.mpg holds '$video'"
pass "MPEG-1 gives capture.mpg"

record_short VideoCodingMode=1 CaptureMode=3 AudioFormat=0
[ "$FILES" = "capture.mpa capture.mpv " ] || fail "MPEG-1 elementary capture made '$FILES'"
pass "MPEG-1 elementary streams give capture.mpa and capture.mpv"

record_short CaptureMode=1 AudioFormat=2
[ "$FILES" = "capture.wav " ] || fail "PCM audio capture made '$FILES'"
audio=$(probe -select_streams a:0 -show_entries stream=codec_name,channels -of csv=p=0 "$XDG_VIDEOS_DIR/capture.wav" | cut -d, -f1-2)
[ "$audio" = "pcm_s16le,2" ] || fail "capture.wav holds '$audio'"
pass "PCM stereo audio gives capture.wav"

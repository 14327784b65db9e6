#!/usr/bin/env bash
# The options sheet as a person uses it, with the keyboard: Alt+O opens
# "Capture Parameter Settings", the choices made there decide what Alt+R
# records, and ffprobe checks the recorded files.
source "$(dirname "$0")/e2e_lib.bash"

command -v ffprobe >/dev/null || fail "ffprobe is needed"

# The capture panel's picture: its 298 x 48 area of the main window
# (integrated NTSC layout, lower strip at 486).
panel_sum() {
  eval "$(xdotool getwindowgeometry --shell "$MAIN")"
  import -window root -crop "298x48+$((X + 237))+$((Y + 27 + 486))" png:- 2>/dev/null | md5sum | cut -d' ' -f1
}

# open_options: Alt+O in the main window, then the sheet with the focus.
open_options() {
  xdotool windowfocus --sync "$MAIN" 2>/dev/null || true
  keys alt+o
  SHEET=$(wait_window "^Capture Parameter Settings$" 10) || fail "Alt+O did not open the options"
  xdotool windowfocus --sync "$SHEET" 2>/dev/null || true
  sleep 0.5
}

# close_options: Return is the sheet's OK.
close_options() {
  keys Return
  wait_gone "^Capture Parameter Settings$" 10 || fail "the options did not close on Return"
  sleep 1
}

# record SECONDS: Alt+R, wait, Alt+S, and dismiss "Finished capture.".
record() {
  xdotool windowfocus --sync "$MAIN" 2>/dev/null || true
  keys alt+r
  sleep "$1"
  keys alt+s
  wait_count "^Ostrel$" 2 20 || fail "no result message after Stop"
  shot "options-$2-finished"
  keys Return
  sleep 1
  dismiss_loss_messages
}

probe() { ffprobe -v error "$@"; }

"$OSTREL" &
pid=$!; PIDS+=($pid)
MAIN=$(wait_window "^Ostrel$" 20) || fail "main window did not open"
sleep 2.5 # the start screen goes by itself
before=$(panel_sum)

# --- Alt+O opens the sheet on its General page
open_options
shot options-sheet-general
pass "Alt+O opened \"Capture Parameter Settings\""

# --- Video CD on the MPEG page, OK, record
keys ctrl+Tab
shot options-sheet-mpeg
keys alt+c
shot options-sheet-videocd
close_options
vcd_panel=$(panel_sum)
[ "$vcd_panel" != "$before" ] || fail "the capture panel did not change for Video CD"
shot options-main-videocd
record 4 videocd

vcd="$XDG_VIDEOS_DIR/capture.mpg"
[ -s "$vcd" ] || fail "no Video CD file $vcd ($(ls "$XDG_VIDEOS_DIR"))"
video=$(probe -select_streams v:0 -show_entries stream=codec_name,width,height,bit_rate -of csv=p=0 "$vcd")
audio=$(probe -select_streams a:0 -show_entries stream=codec_name,sample_rate,bit_rate,channels -of csv=p=0 "$vcd")
format=$(probe -show_entries format=format_name -of csv=p=0 "$vcd")
echo "Video CD: format $format; video $video; audio $audio"
[ "$format" = "mpeg" ] || fail "Video CD file is '$format', not an MPEG system stream"
[ "$video" = "mpeg1video,352,240,1150000" ] || fail "Video CD video is '$video'"
[ "$audio" = "mp2,44100,2,224000" ] || fail "Video CD audio is '$audio'"
pass "Video CD recorded: 352 x 240 MPEG-1 at 1150 kbit/s, 44.1 kHz 224 kbit/s Layer II"

# --- MPEG-2, video only, 720 x 480, I frames only, 8000000 VBR
open_options
keys ctrl+Tab alt+2 alt+v
shot options-sheet-mpeg2-video
keys ctrl+Tab alt+g alt+i alt+v alt+a ctrl+a
xdotool type --delay 50 8000000
keys Tab
shot options-sheet-video-iframe
close_options
mpeg2_panel=$(panel_sum)
[ "$mpeg2_panel" != "$vcd_panel" ] || fail "the capture panel did not change for MPEG-2"
shot options-main-mpeg2
record 4 mpeg2

es="$XDG_VIDEOS_DIR/capture.m2v"
[ -s "$es" ] || fail "no MPEG-2 elementary stream $es ($(ls "$XDG_VIDEOS_DIR"))"
format=$(probe -show_entries format=format_name -of csv=p=0 "$es")
video=$(probe -select_streams v:0 -show_entries stream=codec_name,width,height -of csv=p=0 "$es" | cut -d, -f1-3)
types=$(probe -select_streams v:0 -show_entries frame=pict_type -of default=nw=1:nk=1 "$es" | grep . | sort | uniq -c | tr -s ' ')
streams=$(probe -show_entries stream=codec_type -of default=nw=1:nk=1 "$es" | grep . | tr '\n' ' ')
echo "MPEG-2: format $format; video $video; streams $streams; picture types:$types"
[ "$format" = "mpegvideo" ] || fail "'$format' is not an elementary video stream"
[ "$streams" = "video " ] || fail "the elementary stream holds '$streams'"
[ "$video" = "mpeg2video,720,480" ] || fail "MPEG-2 video is '$video'"
echo "$types" | grep -q ' I$' || fail "no I pictures"
if echo "$types" | grep -Eq ' (P|B)$'; then fail "P or B pictures in an I-only recording: $types"; fi
pass "MPEG-2 I-only elementary stream recorded at 720 x 480"

# --- the choices are stored when the program ends
kill -TERM $pid
wait_exit $pid 15 || fail "SIGTERM did not end the program"
[ "$(reg_value 'settings\capture' VideoBitrate)" = "dword:007a1200" ] || fail "VideoBitrate not stored as 8000000"
[ "$(reg_value 'settings\capture' VideoGopPattern)" = "dword:00000000" ] || fail "VideoGopPattern not stored as 0"
[ "$(reg_value 'settings\capture' VideoEncodeType)" = "dword:00000001" ] || fail "VideoEncodeType not stored as VBR"
[ "$(reg_value 'settings\capture' CaptureMode)" = "dword:00000002" ] || fail "CaptureMode not stored as video only"
pass "the options' values were stored on exit"

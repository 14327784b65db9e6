#!/usr/bin/env bash
# Lists from editing tools, with the built-in virtual VTR and the board's
# input wired to its tape. The edit list holds cuts, a dissolve, an
# audio-only event, a clip on a second tape and a drop-frame time code.
#  1. Load in the Batch Capture dialog takes the .edl: one summary message
#     (the audio-only event, the clip on the other tape), the list filled and
#     the other tape's row marked; saved again as .cbl it holds the clips'
#     In and Out at the batch's rate and their names.
#  2. The headless batch runs the same .edl: the clips of the tape in the
#     deck are recorded from In - 6, the drop-frame one at its converted
#     position; the other tape's clip is skipped and said so.
source "$(dirname "$0")/e2e_lib.bash"

TAPEFRAMES=$(find "$BUILD_DIR" -name tapeframes -type f -perm -u+x | head -n1)
[ -n "$TAPEFRAMES" ] || fail "no tapeframes in $BUILD_DIR"

export VELTA_INPUT0=tape VELTA_INPUT1=tape
CLIPS="$WORK/clips"
mkdir -p "$CLIPS" "$(dirname "$SETTINGS")"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\Settings]\r\n"BatchCapture"=dword:00000001\r\n\r\n[HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\Settings\\Capture]\r\n"VideoConvertType"=dword:00000001\r\n"CurComPort"=dword:00000001\r\n"CplType"=dword:00000002\r\n"BatchCapturePath"="%s/"\r\n' "$CLIPS" >"$SETTINGS"

# CMX source outs are exclusive: 00:00:05:16 ends the clip on 00:00:05;15.
# Event 005 is drop-frame: 00:01:00;02 is tape frame 1800 (00:01:00;00 in
# the batch's non-drop counting).
EDL="$WORK/night.edl"
printf '%s\r\n' \
  'TITLE: Night shoot' \
  'FCM: NON-DROP FRAME' \
  '' \
  '001  A001     V     C        00:00:04:00 00:00:05:16 01:00:00:00 01:00:01:16' \
  '* FROM CLIP NAME: first' \
  '002  A001     A     C        00:00:06:00 00:00:07:00 01:00:01:16 01:00:02:16' \
  '003  A001     V     C        00:00:09:00 00:00:09:00 01:00:02:16 01:00:02:16' \
  '003  A001     V     D    015 00:00:09:10 00:00:11:21 01:00:02:16 01:00:04:27' \
  '* FROM CLIP NAME: first' \
  '* TO CLIP NAME: second' \
  '004  B002     V     C        00:00:20:00 00:00:21:00 01:00:04:27 01:00:05:27' \
  '005  A001     V     C        00:01:00;02 00:01:01;02 01:00:05;27 01:00:06;27' \
  '* FROM CLIP NAME: third' >"$EDL"

# -------------------------------------------------- 1. Load in the dialog
"$OSTREL" &
pid=$!; PIDS+=($pid)
MAIN=$(wait_window "^Ostrel$" 20) || fail "main window did not open"
sleep 2.5 # the start screen goes by itself
focus_main
keys alt+r
DLG=$(wait_window "^Batch Capture$" 10) || fail "Record did not open \"Batch Capture\""
dlg_keys() { xdotool windowfocus --sync "$DLG" 2>/dev/null || true; keys "$@"; }
sleep 1
dlg_keys alt+l
LOAD=$(wait_window "^Load batch capture file$" 10) || fail "Load did not open \"Load batch capture file\""
xdotool windowfocus --sync "$LOAD" 2>/dev/null || true
xdotool type --delay 20 "$EDL"
keys Return
# The message box has the program title as its caption, as the main window.
wait_count "^Ostrel$" 2 10 || fail "no summary message after loading the edit list"
sleep 1
shot batch-edl-summary
keys Return
wait_count "^Ostrel$" 1 10 || true
sleep 1
shot batch-edl-loaded
import -window "$DLG" "$SHOTS/batch-edl-dialog.png" 2>/dev/null || true
pass "Load of an edit list: one summary message, the list filled"

# Save as .cbl (the first filter): what the list holds, in the batch's form.
dlg_keys alt+v
SAVE=$(wait_window "^Save batch capture file$" 10) || fail "Save did not open \"Save batch capture file\""
xdotool windowfocus --sync "$SAVE" 2>/dev/null || true
xdotool type --delay 20 "$WORK/fromedl"
keys Return
poll_until 10 test -s "$WORK/fromedl.cbl" || fail "Save wrote no $WORK/fromedl.cbl"
tr -d '\r' <"$WORK/fromedl.cbl" | awk 'NR > 2 { print $2, $3, $5 }' >"$WORK/rows"
printf '%s\n' \
  "00:00:04;00 00:00:05;15 $CLIPS/first.m2p" \
  "00:00:09;10 00:00:11;20 $CLIPS/second.m2p" \
  "00:00:20;00 00:00:20;29 $CLIPS/B002_004.m2p" \
  "00:01:00;00 00:01:00;29 $CLIPS/third.m2p" >"$WORK/want"
diff "$WORK/want" "$WORK/rows" >&2 || fail "the loaded list is not the edit list's clips"
pass "the list holds the four video clips at their tape positions, named from the edit list"
dlg_keys Escape
wait_gone "^Batch Capture$" 10 || fail "the dialog did not close"
kill -TERM "$pid"
wait_exit "$pid" 15 || fail "SIGTERM did not end the program"

# ------------------------------------------- 2. the headless batch on an EDL
set +e
env -u DISPLAY "$OSTREL" --batch-capture "$EDL" --deck virtual >"$WORK/out" 2>"$WORK/err"
status=$?
set -e
# The other tape's clip is missing: not every row is whole.
[ "$status" = 1 ] || fail "the batch ended with $status: $(cat "$WORK/err" "$WORK/out")"
grep -q 'row 3 and every other clip on tape "B002" skipped: the deck holds tape "A001"' "$WORK/err" \
  || fail "the skipped tape is not said: $(cat "$WORK/err")"
grep -q "^1 audio-only event left out.\$" "$WORK/err" || fail "no load summary: $(cat "$WORK/err")"
check_clip() { # ROW NAME FIRST PICTURES
  local file="$CLIPS/$2.m2p" first count tc
  [ -s "$file" ] || fail "no clip $file: $(cat "$WORK/err")"
  first=$("$TAPEFRAMES" "$file" | head -n1)
  [ "$first" = "$3" ] || fail "$file begins with tape frame $first, not $3"
  count=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of default=nw=1:nk=1 "$file")
  [ "$count" = "$4" ] || fail "$file holds $count pictures, not $4"
  tc=$(printf '%02d:%02d:%02d;%02d' $(($3 / 108000)) $(($3 / 1800 % 60)) $(($3 / 30 % 60)) $(($3 % 30)))
  grep -Eq "^ +$1 +$tc +$4 +0 +$file +whole\$" "$WORK/out" || fail "no line for row $1 in: $(cat "$WORK/out")"
}
check_clip 1 first $((120 - 6)) 60
check_clip 2 second $((280 - 6)) 60
check_clip 4 third $((1800 - 6)) 30
[ ! -e "$CLIPS/B002_004.m2p" ] || fail "the clip on the other tape was recorded"
grep -q "^3 of 4 rows recorded, 3 whole; batch completed\$" "$WORK/out" || fail "no summary in: $(cat "$WORK/out")"
# The report beside the list names the edit list and the row left for B002.
grep -q "^=== Batch capture of $EDL: 4 rows, started " "$WORK/night.log" || fail "report header: $(cat "$WORK/night.log")"
grep -Eq "^ +3 .*B002_004.m2p +SKIPPED: on tape \"B002\", not in the deck\$" "$WORK/night.log" \
  || fail "the report does not say why row 3 is missing: $(cat "$WORK/night.log")"
pass "the headless batch records the edit list's clips of tape A001 (the drop-frame one at tape frame 1794) and skips B002"

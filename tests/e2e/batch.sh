#!/usr/bin/env bash
# Batch capture as a person does it, with "Use batch capture" ticked, the
# built-in virtual VTR (deck type 2) and the board's input wired to its tape:
#  1. Record (Alt+R) opens "Batch Capture"; three clips are marked while the
#     deck is driven with the dialog's own buttons (mouse clicks), Mark In and
#     Mark Out take the deck's time code, Add stores each row.
#  2. Save writes the .cbl list.
#  3. Capture records the three files: each begins with tape frame In - 6
#     (read back from the pictures), its GOP time code says the same
#     (ffprobe), and it holds (Out - In + 19) frames in whole seconds of
#     pictures, at least one second. Escape is refused while the batch runs.
#  4. The list loads again (new names: the files exist), and Stop in the
#     middle of the second clip leaves a playable file and the dialog idle.
source "$(dirname "$0")/e2e_lib.bash"

BITMAPS="$BUILD_DIR/skin/bitmaps"
TAPEFRAMES=$(find "$BUILD_DIR" -name tapeframes -type f -perm -u+x | head -n1)
[ -f "$BITMAPS/126.png" ] || fail "no skin bitmaps in $BITMAPS"
[ -n "$TAPEFRAMES" ] || fail "no tapeframes in $BUILD_DIR"

export VELTA_INPUT0=tape VELTA_INPUT1=tape
CLIPS="$WORK/clips"
mkdir -p "$CLIPS" "$(dirname "$SETTINGS")"
# MPEG-2 program streams, 352 x 240 pictures (a light load), batch capture
# on, the virtual VTR, the batch folder.
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\Settings]\r\n"BatchCapture"=dword:00000001\r\n\r\n[HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\Settings\\Capture]\r\n"VideoConvertType"=dword:00000001\r\n"CurComPort"=dword:00000001\r\n"CplType"=dword:00000002\r\n"BatchCapturePath"="%s/"\r\n' "$CLIPS" >"$SETTINGS"

frames() { echo "$1" | awk -F'[:;]' '{ print (($1 * 60 + $2) * 60 + $3) * 30 + $4 }'; }
tc_of() { printf '%02d:%02d:%02d:%02d' $(($1 / 108000)) $(($1 / 1800 % 60)) $(($1 / 30 % 60)) $(($1 % 30)); }

"$OSTREL" &
pid=$!; PIDS+=($pid)
MAIN=$(wait_window "^Ostrel$" 20) || fail "main window did not open"
sleep 2.5 # the start screen goes by itself
focus_main
keys alt+r
DLG=$(wait_window "^Batch Capture$" 10) || fail "Record did not open \"Batch Capture\""
xdotool windowfocus --sync "$DLG" 2>/dev/null || true
sleep 1
pass "Record (Alt+R) in batch mode opens \"Batch Capture\""

# The deck buttons, found on the screen by their art: the top-left corners of
# Stop and Play give the first button and the step between them.
eval "$(xdotool getwindowgeometry --shell "$DLG")"
DX=$X; DY=$Y
import -window root "$WORK/dlg.png" 2>/dev/null
read -r STOP_X STOP_Y STEP < <(python3 - "$WORK/dlg.png" "$DX" "$DY" "$BITMAPS" <<'PY'
import subprocess, sys
shot, dx, dy, bitmaps = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
def load(path, crop=None):
    args = ["convert", path] + (["-crop", crop, "+repage"] if crop else []) + ["-depth", "8", "rgb:-"]
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True).stdout.split()
    w, h = (int(size[0]), int(size[1])) if not crop else map(int, crop.split("+")[0].split("x"))
    data = subprocess.run(args, check=True, capture_output=True).stdout
    return w, h, data
W, H = 200, 90
_, _, area = load(shot, f"{W}x{H}+{dx}+{dy}")
def find(bitmap, x0):
    bw, bh, art = load(f"{bitmaps}/{bitmap}.png")
    fh = bh // 4
    for face in (0, 3):
        pts = [(x, y, art[((face * fh + y) * bw + x) * 3:((face * fh + y) * bw + x) * 3 + 3])
               for y in range(fh) for x in range(bw)]
        pts = [p for p in pts if p[2] != b"\xff\x00\xff"]
        for oy in range(H - fh):
            for ox in range(x0, W - bw):
                if all(area[((oy + y) * W + ox + x) * 3:((oy + y) * W + ox + x) * 3 + 3] == c for x, y, c in pts):
                    return ox, oy
    return None
stop = find(128, 0)
play = find(126, stop[0] + 20) if stop else None
if stop and play:
    print(dx + stop[0], dy + stop[1], play[0] - stop[0])
PY
) || true
[ -n "${STEP:-}" ] || fail "the deck buttons are not on the screen"
# click_deck K: the deck button 1127 + K (0 Stop, 1 Play, 2 Pause, ...).
click_deck() {
  xdotool mousemove $((STOP_X + $1 * STEP + 20)) $((STOP_Y + 12)) click 1
  sleep 0.3
}
dlg_keys() { xdotool windowfocus --sync "$DLG" 2>/dev/null || true; keys "$@"; }

# Three clips: play a while, pause, Mark In; play on, pause, Mark Out; Add.
for clip in 1 2 3; do
  click_deck 1; sleep 1.5; click_deck 2; sleep 0.5
  dlg_keys alt+r
  click_deck 1; sleep $((clip == 2 ? 3 : 1)); click_deck 2; sleep 0.5
  dlg_keys alt+k alt+a
  sleep 0.5
done
click_deck 0
shot batch-dialog-list
import -window "$DLG" "$SHOTS/batch-dialog-xvfb.png" 2>/dev/null || true

# Save: the file dialog takes the typed path.
dlg_keys alt+v
SAVE=$(wait_window "^Save batch capture file$" 10) || fail "Save did not open \"Save batch capture file\""
xdotool windowfocus --sync "$SAVE" 2>/dev/null || true
xdotool type --delay 20 "$WORK/night"
keys Return
poll_until 10 test -s "$WORK/night.cbl" || fail "Save wrote no $WORK/night.cbl"
[ "$(grep -c $'\r$' "$WORK/night.cbl")" = 5 ] || fail "the list is not 2 headers + 3 rows: $(cat -A "$WORK/night.cbl")"
mapfile -t INS < <(awk 'NR > 2 { print $2 }' "$WORK/night.cbl")
mapfile -t OUTS < <(awk 'NR > 2 { print $3 }' "$WORK/night.cbl")
echo "list: ${INS[*]} / ${OUTS[*]}"
for i in 0 1 2; do
  [ "$(frames "${OUTS[$i]}")" -gt "$(frames "${INS[$i]}")" ] || fail "clip $((i + 1)) is not marked: ${INS[$i]} .. ${OUTS[$i]}"
done
grep -q "   $CLIPS/clip0003.m2p"$'\r'"\$" "$WORK/night.cbl" || fail "the third row is not clip0003.m2p: $(cat "$WORK/night.cbl")"
pass "three clips marked with the deck buttons and Mark In/Out, saved as night.cbl"

# Capture, and the batch refuses Escape while it runs.
dlg_keys alt+c
poll_until 30 test -s "$CLIPS/clip0001.m2p" || fail "the batch recorded nothing"
dlg_keys Escape
sleep 0.5
xdotool search --onlyvisible --name "^Batch Capture$" >/dev/null || fail "Escape closed the dialog during the batch"
# Idle again once Escape closes it.
closed() { dlg_keys Escape; sleep 1; none_visible "^Batch Capture$"; }
poll_until 120 closed || fail "the batch never ended"
for i in 0 1 2; do
  file=$(printf '%s/clip%04d.m2p' "$CLIPS" $((i + 1)))
  [ -s "$file" ] || fail "no $file"
  want=$(( $(frames "${INS[$i]}") - 6 ))
  first=$("$TAPEFRAMES" "$file" | head -n1)
  [ "$first" = "$want" ] || fail "$file begins with tape frame $first, not $want"
  # The first picture's GOP time code (ffprobe 5.1 gives it per frame, not per stream).
  tc=$(ffprobe -v error -select_streams v:0 -read_intervals "%+#10" -show_frames "$file" | sed -n 's/^TAG:timecode=//p' | head -n1)
  [ "$tc" = "$(tc_of "$want")" ] || fail "$file: GOP time code $tc, not $(tc_of "$want")"
  seconds=$(( ($(frames "${OUTS[$i]}") - $(frames "${INS[$i]}") + 19) / 30 ))
  [ "$seconds" -ge 1 ] || seconds=1
  count=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of default=nw=1:nk=1 "$file")
  [ "$count" = $((seconds * 30)) ] || fail "$file holds $count pictures, not $((seconds * 30))"
  echo "clip $((i + 1)): first tape frame $first ($tc), $count pictures"
done
pass "Capture recorded three files from In - 6 with the GOP time code to match and the pictures of the record time"

# Load the list again and stop in the second clip.
focus_main
keys alt+r
DLG=$(wait_window "^Batch Capture$" 10) || fail "Record did not open \"Batch Capture\" again"
sleep 1
dlg_keys alt+l
LOAD=$(wait_window "^Load batch capture file$" 10) || fail "Load did not open \"Load batch capture file\""
xdotool windowfocus --sync "$LOAD" 2>/dev/null || true
xdotool type --delay 20 "$WORK/night.cbl"
keys Return
sleep 1
dlg_keys alt+c
second_running() { [ "$(stat -c %s "$CLIPS/clip0005.m2p" 2>/dev/null || echo 0)" -gt 150000 ]; }
poll_until 90 second_running || fail "the second clip of the loaded list (clip0005.m2p) never started"
sleep 1 # into the middle of the clip
dlg_keys alt+s
sleep 3
shot batch-dialog-stopped
dlg_keys Escape
wait_gone "^Batch Capture$" 10 || fail "the dialog is not idle after Stop"
[ ! -e "$CLIPS/clip0006.m2p" ] || fail "the batch went on after Stop"
count=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of default=nw=1:nk=1 "$CLIPS/clip0005.m2p")
[ "${count:-0}" -gt 0 ] || fail "the stopped clip is not playable"
ffmpeg -v error -i "$CLIPS/clip0005.m2p" -f null - 2>"$WORK/decode" || fail "the stopped clip does not decode"
[ ! -s "$WORK/decode" ] || fail "the stopped clip decodes with errors: $(head -5 "$WORK/decode")"
pass "Stop in the second clip: a playable file ($count pictures), the dialog idle"

kill -TERM "$pid"
wait_exit "$pid" 15 || fail "SIGTERM did not end the program"
[ "$(reg_value 'Settings\Capture' BatchCaptureFile)" = "\"$WORK/night.cbl\"" ] || fail "BatchCaptureFile not stored"
pass "the list file is remembered"

#!/usr/bin/env bash
# The deck strip as a person sees it, with "ShowDeckControl" on.
#  1. No deck library (the machine tree names an empty folder): the program
#     runs, every deck transport button shows its disabled face, the display
#     reads NO DECK and Ctrl+Alt+O opens nothing.
#  2. The library beside the program, a 9-pin deck (vtrsim) on COM 1 whose tape
#     stands at 00:10:00:00: the display shows it. Ctrl+Alt+O opens "Setup
#     communication", the keyboard picks the virtual VTR; the display then
#     reads the virtual tape, its time code runs after Ctrl+Alt+P and stands
#     after Ctrl+Alt+S. The choice is stored when the program ends.
# The digits and button faces are read off the screen by comparing them with
# the skin's own bitmaps.
source "$(dirname "$0")/e2e_lib.bash"

BITMAPS="$BUILD_DIR/skin/bitmaps"
[ -f "$BITMAPS/174.png" ] || fail "no skin bitmaps in $BITMAPS"
[ -x "$BUILD_DIR/vtrsim" ] || fail "no vtrsim in $BUILD_DIR"

MACHINE="$WORK/machine"
mkdir -p "$MACHINE/PELMORA" "$(dirname "$SETTINGS")"
export XDG_CONFIG_DIRS="$MACHINE"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\Settings]\r\n"ShowDeckControl"=dword:00000001\r\n' >"$SETTINGS"

# main_keys KEY...: to the main window (the start screen going away can take the
# focus with it), one after another.
main_keys() {
  focus_main
  keys "$@"
}

# The deck strip's top in the screen: the window's bottom 40 rows.
strip_origin() {
  eval "$(xdotool getwindowgeometry --shell "$MAIN")"
  STRIP_X=$X
  STRIP_Y=$((Y + HEIGHT - 40))
}

# screen FILE: the whole screen now.
screen() { import -window root "$1" 2>/dev/null; }

# Reads the strip off a screenshot: "timecode" prints HH:MM:SS:FF (a cell no
# glyph matches reads "?"); "faces" prints the face (0 normal, 1 pressed,
# 3 disabled, ? none) of the nine transport buttons.
read_strip() {
  local what=$1 shot=$2
  python3 - "$what" "$shot" "$STRIP_X" "$STRIP_Y" "$BITMAPS" <<'PY'
import subprocess, sys
what, shot, sx, sy, bitmaps = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]

def load(path, crop=None):
    args = ["convert", path] + (["-crop", crop, "+repage"] if crop else []) + ["-depth", "8", "ppm:-"]
    data = subprocess.run(args, check=True, capture_output=True).stdout
    parts, pos = [], 0
    while len(parts) < 4:  # P6 width height maxval, each after whitespace
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        parts.append(data[pos:end]); pos = end
    pos += 1
    w, h = int(parts[1]), int(parts[2])
    px = data[pos:]
    return w, h, [[tuple(px[(y * w + x) * 3:(y * w + x) * 3 + 3]) for x in range(w)] for y in range(h)]

if what == "timecode":
    _, _, glyphs = load(f"{bitmaps}/174.png")
    _, _, cells = load(shot, f"88x11+{sx + 611}+{sy + 15}")
    text = ""
    for k in range(11):
        found = "?"
        for g in range(11):
            if all(cells[y][8 * k + x] == glyphs[y][8 * g + x] for y in range(11) for x in range(8)):
                found = ":" if g == 10 else str(g)
                break
        text += found
    print(text)
else:
    buttons = [(104, 128), (149, 126), (194, 127), (239, 169), (284, 163), (329, 170), (374, 164), (419, 168), (464, 171)]
    faces = []
    for x, bitmap in buttons:
        _, _, face_px = load(f"{bitmaps}/{bitmap}.png")
        _, _, shown = load(shot, f"41x25+{sx + x}+{sy + 8}")
        found = "?"
        for face in (0, 1, 3):
            ok = True
            for y in range(25):
                for xx in range(41):
                    p = face_px[face * 25 + y][xx]
                    if p != (255, 0, 255) and shown[y][xx] != p:
                        ok = False; break
                if not ok:
                    break
            if ok:
                found = str(face); break
        faces.append(found)
    print(" ".join(faces))
PY
}

timecode() { screen "$WORK/now.png"; read_strip timecode "$WORK/now.png"; }
frames() { # HH:MM:SS:FF -> frames at 30 a second
  local IFS=:; set -- $1
  echo $(( ((10#$1 * 60 + 10#$2) * 60 + 10#$3) * 30 + 10#$4 ))
}

start_program() {
  "$OSTREL" &
  pid=$!; PIDS+=($pid)
  MAIN=$(wait_window "^Ostrel$" 20) || fail "main window did not open"
  sleep 2.5 # the start screen goes by itself
  xdotool windowfocus --sync "$MAIN" 2>/dev/null || true
  strip_origin
}

stop_program() {
  kill -TERM "$pid"
  wait_exit "$pid" 15 || fail "SIGTERM did not end the program"
}

# ------------------------------------------------------------ no library
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Pelmora\\Serdeck]\r\n"Shared"="%s"\r\n' \
  "$WORK/no-library-here" >"$MACHINE/PELMORA/Machine.reg"
start_program
screen "$WORK/nolib.png"
shot deck-no-library
faces=$(read_strip faces "$WORK/nolib.png")
echo "without a library: faces $faces"
[ "$faces" = "3 3 3 3 3 3 3 3 3" ] || fail "deck buttons without a library show faces '$faces', not all disabled"
convert "$WORK/nolib.png" -crop "88x11+$((STRIP_X + 611))+$((STRIP_Y + 15))" +repage "$WORK/display.png"
[ "$(compare -metric AE "$WORK/display.png" "$BITMAPS/175.png" null: 2>&1)" = 0 ] ||
  fail "the display does not read NO DECK without a deck library"
pass "no library: every transport button disabled, display NO DECK"

# The Mute button's picture: keys that change it prove the window hears keys.
mute_sum() {
  screen "$WORK/mute.png"
  convert "$WORK/mute.png" -crop "49x26+$((STRIP_X + 166))+$((STRIP_Y - 130 + 88))" +repage ppm:- | md5sum
}
unmuted=$(mute_sum)
main_keys ctrl+alt+o
sleep 2
if xdotool search --onlyvisible --name "^Setup communication$" >/dev/null 2>&1; then
  fail "Ctrl+Alt+O opened the set-up without a library"
fi
main_keys alt+m
sleep 0.5
[ "$(mute_sum)" != "$unmuted" ] || fail "the main window does not hear keys: Alt+M changed nothing"
main_keys alt+m
main_keys ctrl+alt+p
sleep 1
screen "$WORK/after.png"
convert "$WORK/after.png" -crop "88x11+$((STRIP_X + 611))+$((STRIP_Y + 15))" +repage "$WORK/display.png"
[ "$(compare -metric AE "$WORK/display.png" "$BITMAPS/175.png" null: 2>&1)" = 0 ] ||
  fail "Ctrl+Alt+P changed the display without a deck"
kill -0 "$pid" || fail "the program ended"
pass "no library: Option and Play do nothing, the program runs on"
stop_program

# ------------------------------------------- a 9-pin deck, then the virtual VTR
rm -f "$MACHINE/PELMORA/Machine.reg"
"$BUILD_DIR/vtrsim" --position 00:10:00:00 --exit-with-parent >"$WORK/vtrsim.out" 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do [ -s "$WORK/vtrsim.out" ] && break; sleep 0.1; done
export SERDECK_COM1=$(head -n1 "$WORK/vtrsim.out")
[ -e "$SERDECK_COM1" ] || fail "vtrsim gave no terminal: $(cat "$WORK/vtrsim.out")"

start_program
tc=$(timecode)
echo "9-pin deck on COM 1 ($SERDECK_COM1): display $tc"
[ "$tc" = "00:10:00:00" ] || fail "the display reads '$tc', not the 9-pin deck's 00:10:00:00"
faces=$(read_strip faces "$WORK/now.png")
[ "$faces" = "0 0 0 0 0 0 0 0 0" ] || fail "a connected stopped deck shows faces '$faces'"
pass "9-pin deck: connected, buttons enabled, display 00:10:00:00"

main_keys ctrl+alt+o
DLG=$(wait_window "^Setup communication$" 10) || fail "Ctrl+Alt+O did not open \"Setup communication\""
xdotool windowfocus --sync "$DLG" 2>/dev/null || true
sleep 0.5
for k in Down alt+1; do xdotool key --clearmodifiers "$k"; sleep 0.3; done
shot deck-setup-communication
xdotool key --clearmodifiers Return
for _ in $(seq 50); do
  xdotool search --onlyvisible --name "^Setup communication$" >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name "^Setup communication$" >/dev/null 2>&1 && fail "the dialog did not close on Return"
sleep 1
tc0=$(timecode)
echo "virtual VTR chosen: display $tc0"
[ "$(frames "$tc0")" -lt "$(frames 00:01:00:00)" ] 2>/dev/null || fail "the display reads '$tc0', not the virtual tape's start"
pass "Setup communication: the virtual VTR replaced the 9-pin deck"

main_keys ctrl+alt+p
sleep 1.5
tc1=$(timecode)
sleep 1
tc2=$(timecode)
cp "$WORK/now.png" "$WORK/playing.png"
convert "$WORK/playing.png" -crop "744x40+$STRIP_X+$STRIP_Y" +repage "$SHOTS/deck-panel.png"
echo "playing: $tc1 then $tc2"
[[ "$tc1" =~ ^[0-9:]{11}$ && "$tc2" =~ ^[0-9:]{11}$ ]] || fail "unreadable display while playing: '$tc1', '$tc2'"
[ "$(frames "$tc1")" -gt "$(frames "$tc0")" ] || fail "in play the display stayed at $tc0"
[ "$(frames "$tc2")" -gt "$(frames "$tc1")" ] || fail "in play the display stood at $tc1"
pass "Ctrl+Alt+P: the time code runs ($tc0 -> $tc1 -> $tc2)"

main_keys ctrl+alt+s
sleep 1
tc3=$(timecode)
sleep 1
tc4=$(timecode)
echo "stopped: $tc3 then $tc4"
[ "$tc3" = "$tc4" ] || fail "after Ctrl+Alt+S the display still moves: $tc3 -> $tc4"
[ "$(frames "$tc3")" -gt "$(frames "$tc2")" ] || fail "stopped at $tc3, before $tc2"
shot deck-stopped
pass "Ctrl+Alt+S: the time code stands at $tc3"

stop_program
[ "$(reg_value 'settings\capture' CplType)" = "dword:00000002" ] || fail "CplType not stored as the virtual VTR"
[ "$(reg_value 'settings\capture' CurComPort)" = "dword:00000001" ] || fail "CurComPort not stored as COM 1"
pass "the chosen deck type and port were stored on exit"

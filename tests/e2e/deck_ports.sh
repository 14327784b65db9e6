#!/usr/bin/env bash
# A real deck on a real serial adapter, as a person meets it (no SERDECK_COM
# variable anywhere): the 9-pin deck is chosen but no deck answers.
#  1. The strip reads NO DECK with every transport button grey, and going
#     back into capture mode three times (a file played to its end each time)
#     brings no message box.
#  2. A deck appears: vtrsim, its terminal linked under a by-id name in a test
#     device folder ($OSTREL_DEV_ROOT). Ctrl+Alt+O: "Setup communication"
#     lists it first; picked for Com 1 and OK, the strip shows the deck's
#     time code and its buttons come to life; the choice is stored in
#     Serdeck.conf, where the deck library reads it.
#  3. The deck's REMOTE switch set to LOCAL greys the buttons, back at REMOTE
#     they return, without anything pressed.
source "$(dirname "$0")/e2e_lib.bash"

BITMAPS="$BUILD_DIR/skin/bitmaps"
[ -f "$BITMAPS/175.png" ] || fail "no skin bitmaps in $BITMAPS"
[ -x "$BUILD_DIR/vtrsim" ] || fail "no vtrsim in $BUILD_DIR"
for tool in ffmpeg convert python3 xdotool; do command -v "$tool" >/dev/null || fail "$tool is needed"; done
unset SERDECK_COM1 SERDECK_COM2 SERDECK_COM3 SERDECK_COM4

# The library beside the program; a 9-pin deck on Com 1, whose device is an
# adapter that is not plugged in.
mkdir -p "$(dirname "$SETTINGS")"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\Settings]\r\n"ShowDeckControl"=dword:00000001\r\n\r\n[HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\Settings\\Capture]\r\n"CplType"=dword:00000001\r\n"CurComPort"=dword:00000001\r\n' >"$SETTINGS"
CONF="$XDG_CONFIG_HOME/PELMORA/Serdeck.conf"
printf '# the adapter of the edit bay\nCOM1=%s\n' "$WORK/dev/ttyUSB7" >"$CONF"
export OSTREL_DEV_ROOT="$WORK/dev"
mkdir -p "$OSTREL_DEV_ROOT/serial/by-id"
BYID="$OSTREL_DEV_ROOT/serial/by-id/usb-Pelmora_Deck_Simulator_VTR0001-if00-port0"

MEDIA="$WORK/media"
mkdir -p "$MEDIA"
ffmpeg -v error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001:duration=3 -f lavfi -i sine=duration=3 \
  -c:v mpeg2video -b:v 4M -g 15 -c:a mp2 -b:a 192k -ac 2 -f vob "$MEDIA/clip.m2p" || fail "ffmpeg made no clip"

strip_origin() {
  eval "$(xdotool getwindowgeometry --shell "$MAIN")"
  STRIP_X=$X
  STRIP_Y=$((Y + HEIGHT - 40))
}
screen() { import -window root "$1" 2>/dev/null; }

# read_strip WHAT SHOT: "display" prints nodeck, HH:MM:SS:FF or ? ; "faces"
# the face (0 normal, 3 disabled, ? other) of the nine transport buttons.
read_strip() {
  python3 - "$1" "$2" "$STRIP_X" "$STRIP_Y" "$BITMAPS" <<'PY'
import subprocess, sys
what, shot, sx, sy, bitmaps = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
def load(path, crop=None):
    args = ["convert", path] + (["-crop", crop, "+repage"] if crop else []) + ["-depth", "8", "rgb:-"]
    size = subprocess.run(["identify", "-format", "%w %h", path] if not crop else ["true"], capture_output=True).stdout
    data = subprocess.run(args, check=True, capture_output=True).stdout
    if crop:
        w, h = (int(v) for v in crop.split("+")[0].split("x"))
    else:
        w, h = (int(v) for v in size.split())
    return [[tuple(data[(y * w + x) * 3:(y * w + x) * 3 + 3]) for x in range(w)] for y in range(h)]
if what == "display":
    shown = load(shot, f"88x11+{sx + 611}+{sy + 15}")
    if shown == load(f"{bitmaps}/175.png"):
        print("nodeck"); sys.exit()
    glyphs = load(f"{bitmaps}/174.png")
    text = ""
    for k in range(11):
        found = "?"
        for g in range(11):
            if all(shown[y][8 * k + x] == glyphs[y][8 * g + x] for y in range(11) for x in range(8)):
                found = ":" if g == 10 else str(g); break
        text += found
    print(text)
else:
    faces = []
    for x, bitmap in [(104, 128), (149, 126), (194, 127), (239, 169), (284, 163), (329, 170), (374, 164), (419, 168), (464, 171)]:
        art = load(f"{bitmaps}/{bitmap}.png")
        shown = load(shot, f"41x25+{sx + x}+{sy + 8}")
        found = "?"
        for face in (0, 3):
            if all(art[face * 25 + y][xx] == (255, 0, 255) or shown[y][xx] == art[face * 25 + y][xx]
                   for y in range(25) for xx in range(41)):
                found = str(face); break
        faces.append(found)
    print(" ".join(faces))
PY
}
display() { screen "$WORK/now.png"; read_strip display "$WORK/now.png"; }
faces() { screen "$WORK/now.png"; read_strip faces "$WORK/now.png"; }
boxes() { echo $(( $(xdotool search --onlyvisible --name "^Ostrel$" 2>/dev/null | wc -l) - 1 )); }
display_is() { [ "$(display)" = "$1" ]; }
display_is_not() { [ "$(display)" != "$1" ]; }
faces_are() { [ "$(faces)" = "$1" ]; }

"$OSTREL" >"$WORK/ostrel.log" 2>&1 &
pid=$!; PIDS+=($pid)
MAIN=$(wait_window "^Ostrel$" 20) || fail "main window did not open"
sleep 2.5 # the start screen goes by itself
strip_origin

# ------------------------------------------------------------- 1. no deck
[ "$(display)" = nodeck ] || fail "without a deck the display reads '$(display)', not NO DECK"
[ "$(faces)" = "3 3 3 3 3 3 3 3 3" ] || fail "without a deck the buttons show faces '$(faces)'"
[ "$(boxes)" = 0 ] || fail "a message box came at start without a deck"
convert "$WORK/now.png" -crop "744x40+$STRIP_X+$STRIP_Y" +repage "$SHOTS/deck-no-deck-strip.png"
shot deck-no-deck
# The display's tool tip says why there is no deck.
xdotool mousemove $((STRIP_X + 650)) $((STRIP_Y + 20))
sleep 2
shot deck-no-deck-tip
xdotool mousemove $((STRIP_X + 20)) $((STRIP_Y - 300))
pass "no deck: the display reads NO DECK, the buttons are grey, nothing was announced"

for round in 1 2 3; do
  "$OSTREL" "$MEDIA/clip.m2p" >>"$WORK/second.log" 2>&1 &
  # Playback takes the strip away, its end brings capture mode back.
  poll_until 10 display_is_not nodeck || fail "round $round: the file did not start playing ($(tail -3 "$WORK/second.log"))"
  poll_until 20 display_is nodeck || fail "round $round: capture mode did not come back (display '$(display)')"
  sleep 1
  [ "$(boxes)" = 0 ] || { shot deck-no-deck-box; fail "round $round: a message box came on entering capture mode"; }
  echo "round $round: back in capture mode, NO DECK, no message"
done
pass "three entries into capture mode without a deck: no message box"

# -------------------------------------------- 2. a deck appears, chosen
mkfifo "$WORK/sim.in"
"$BUILD_DIR/vtrsim" --position 00:10:00:00 --link "$BYID" --exit-with-parent <"$WORK/sim.in" >"$WORK/sim.out" 2>&1 &
PIDS+=($!)
exec 3>"$WORK/sim.in"
poll_until 5 test -e "$BYID" || fail "vtrsim made no terminal: $(cat "$WORK/sim.out")"

focus_main
keys ctrl+alt+o
DLG=$(wait_window "^Setup communication$" 10) || fail "Ctrl+Alt+O did not open \"Setup communication\""
xdotool windowfocus --sync "$DLG" 2>/dev/null || true
sleep 0.5
for k in alt+1 alt+d alt+Down; do xdotool key --clearmodifiers "$k"; sleep 0.3; done
sleep 0.5
shot deck-setup-ports-list
# The by-id device heads the list, described by its adapter's name.
for k in Escape Down; do xdotool key --clearmodifiers "$k"; sleep 0.3; done
wait_window "^Setup communication$" 2 >/dev/null || fail "Escape in the device list closed the dialog"
shot deck-setup-ports
xdotool key --clearmodifiers Return
wait_gone "^Setup communication$" 10 || fail "the dialog did not close on Return"
sleep 1
grep -qx "COM1=$BYID" "$CONF" || fail "the choice is not stored for the library: $(cat "$CONF")"
grep -q "the adapter of the edit bay" "$CONF" || fail "the comment of Serdeck.conf was lost"
poll_until 5 display_is 00:10:00:00 || fail "the display reads '$(display)', not the deck's 00:10:00:00"
poll_until 5 faces_are "0 0 0 0 0 0 0 0 0" || fail "a connected deck shows faces '$(faces)'"
[ "$(boxes)" = 0 ] || fail "a message box came with the connection"
convert "$WORK/now.png" -crop "744x40+$STRIP_X+$STRIP_Y" +repage "$SHOTS/deck-connected-strip.png"
shot deck-connected
pass "the by-id device chosen in Setup communication: connected without SERDECK_COM1, buttons alive"

focus_main
keys ctrl+alt+p
poll_until 5 display_is_not 00:10:00:00 || fail "Ctrl+Alt+P did not run the deck's tape"
keys ctrl+alt+s
pass "the deck plays from the strip"

# ----------------------------------------- 3. REMOTE / LOCAL, nothing pressed
echo "local on" >&3
poll_until 5 faces_are "3 3 3 3 3 3 3 3 3" || fail "in LOCAL the buttons show faces '$(faces)'"
shot deck-local
echo "local off" >&3
poll_until 5 faces_are "0 0 0 0 0 0 0 0 0" || fail "back at REMOTE the buttons show faces '$(faces)'"
pass "the buttons follow the deck's REMOTE switch without a press"

exec 3>&-
kill -TERM "$pid"
wait_exit "$pid" 15 || fail "SIGTERM did not end the program"

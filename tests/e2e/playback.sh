#!/usr/bin/env bash
# Playback as a person sees it: a file named on the command line plays and
# the program goes back to capture mode by itself (one file the board
# recorded, one made by the ffmpeg command line); Repeat; files dropped on
# the window (XDND, from the dragfile helper) and handed over by a second
# start; Pause, resume, Stop and the position slider; the user manual
# without and with a PDF viewer. The playback panel is read from the screen:
# its state and time cells are matched against the skin's own bitmaps.
source "$(dirname "$0")/e2e_lib.bash"

for tool in ffmpeg ffprobe convert python3; do
  command -v "$tool" >/dev/null || fail "$tool is needed"
done
DRAG="$BUILD_DIR/tests/e2e/dragfile/dragfile"
VELTACTL="$BUILD_DIR/veltactl"
SKIN="$BUILD_DIR/skin/bitmaps"
[ -x "$DRAG" ] || fail "the drag source $DRAG is not built"
[ -x "$VELTACTL" ] || fail "veltactl is not built"
[ -f "$SKIN/132.png" ] || fail "the skin bitmaps are not in $SKIN"
[ -f "$BUILD_DIR/ostrel.pdf" ] || fail "the user manual $BUILD_DIR/ostrel.pdf is not built"

# No PDF viewer from this machine: only what the check registers itself.
export XDG_DATA_HOME="$WORK/data" XDG_DATA_DIRS="$WORK/share" XDG_CONFIG_DIRS="$WORK/etc"
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_DATA_DIRS" "$XDG_CONFIG_DIRS"
unset XDG_CURRENT_DESKTOP

# dismiss_box: Return in the message box (the other window named Ostrel).
dismiss_box() {
  local w
  for w in $(xdotool search --onlyvisible --name "^Ostrel$" 2>/dev/null); do
    [ "$w" = "$MAIN" ] && continue
    xdotool windowfocus --sync "$w" 2>/dev/null || true
    xdotool key --clearmodifiers Return
  done
  for _ in $(seq 50); do
    [ "$(xdotool search --onlyvisible --name "^Ostrel$" 2>/dev/null | wc -l)" -le 1 ] && break
    sleep 0.1
  done
  sleep 0.3
}

# --- a sound server with a null output, so that sound really plays
SOUND=no
if command -v pulseaudio >/dev/null && command -v pactl >/dev/null; then
  mkdir -p "$WORK/pulse/run" "$WORK/pulse/state"
  chmod 700 "$WORK/pulse/run"
  PULSE_RUNTIME_PATH="$WORK/pulse/run" PULSE_STATE_PATH="$WORK/pulse/state" \
    pulseaudio -n --daemonize=no --system=false --exit-idle-time=-1 --disallow-exit \
      --use-pid-file=no --realtime=no --high-priority=no --disable-shm=yes --log-target=stderr \
      -L module-null-sink -L "module-native-protocol-unix auth-anonymous=1 socket=$WORK/pulse/native" \
      >"$WORK/pulse/log" 2>&1 &
  PIDS+=($!)
  export PULSE_SERVER="unix:$WORK/pulse/native"
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && { SOUND=yes; break; }; sleep 0.1; done
  [ "$SOUND" = yes ] || echo "note: the sound server did not start; sound is not checked ($(tail -3 "$WORK/pulse/log"))"
else
  echo "note: no pulseaudio; sound is not checked"
fi

# --- the media: short files, NTSC, so that the strip sits at 486
MEDIA="$WORK/media"
mkdir -p "$MEDIA"
VELTA_INPUT0=testsignal "$VELTACTL" capture --out "$MEDIA/board" --mode 16 --coding 2 --tv 0 --seconds 10 >/dev/null \
  || fail "veltactl could not record"
BOARD="$MEDIA/board.m2p"
ff() { ffmpeg -v error -y "$@" || fail "ffmpeg could not make $*"; }
ff -f lavfi -i "testsrc2=size=720x480:rate=30000/1001" -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 10 \
  -c:v mpeg2video -b:v 4M -g 15 -c:a mp2 -b:a 192k -ac 2 -f vob "$MEDIA/ffmpeg.m2p"
ff -f lavfi -i "testsrc=size=720x480:rate=30000/1001" -f lavfi -i "sine=frequency=880:sample_rate=48000" -t 30 \
  -c:v mpeg2video -b:v 4M -g 15 -c:a mp2 -b:a 192k -ac 2 -f vob "$MEDIA/long.m2p"
ff -f lavfi -i "smptebars=size=352x240:rate=30000/1001" -f lavfi -i "sine=frequency=660:sample_rate=44100" -t 12 \
  -c:v mpeg1video -b:v 1150k -g 15 -c:a mp2 -b:a 224k -ac 2 -f mpeg "$MEDIA/other.mpg"
LONG_MS=30000
ff -f lavfi -i "sine=frequency=523:sample_rate=44100" -t 20 -ac 2 -c:a pcm_s16le "$MEDIA/tone.wav"
ff -f lavfi -i "testsrc=size=320x240:rate=25" -t 2 -c:v mpeg4 "$MEDIA/clip.mp4"
echo "not a film" >"$MEDIA/notes.txt"

# --- reading the playback panel from the screen
# The skin bitmaps the panel's cells come from, as raw RGB, once.
for id in 131 132 133; do
  convert "$SKIN/$id.png" -alpha off -depth 8 "rgb:$WORK/$id.rgb" || fail "cannot read skin bitmap $id"
done
cat >"$WORK/panel.py" <<'PY'
# panel.py SHOT.rgb WORK: "STATE TIME KIND" of the panel in SHOT, the 298
# pixel wide column of the main window that holds it (PANEL_W x PANEL_H from
# the window's top): STATE stop|rec|play|pause|?, TIME whole seconds or -1,
# KIND MPEG1|MPEG2|?. Cells are matched against the skin bitmaps they come from.
import sys
shot, work = sys.argv[1], sys.argv[2]
sw, wx, wy = 298, -237, 0
screen = open(shot, "rb").read()
bitmaps = {131: (40, open(f"{work}/131.rgb", "rb").read()), 132: (176, open(f"{work}/132.rgb", "rb").read()),
           133: (41, open(f"{work}/133.rgb", "rb").read())}

def crop(data, width, w, h, x, y):
    return b"".join(data[((y + r) * width + x) * 3:((y + r) * width + x + w) * 3] for r in range(h))

def ref(bid, w, h, x, y):
    bw, data = bitmaps[bid]
    return crop(data, bw, w, h, x, y)

def best(cell, refs):
    scored = sorted((sum(abs(a - b) for a, b in zip(cell, r)) / max(len(cell), 1), name) for name, r in refs)
    return scored[0][1] if scored[0][0] < 12 else "?"

states = [(n, ref(131, 40, 11, 0, y)) for n, y in (("stop", 0), ("rec", 11), ("play", 22), ("pause", 33))]
digits = [(str(d), ref(132, 16, 20, 16 * d, 0)) for d in range(10)] + [(":", ref(132, 16, 20, 160, 0))]
kinds = [("MPEG1", ref(133, 41, 9, 0, 0)), ("MPEG2", ref(133, 41, 9, 0, 9))]

answer = "? -1 ?"
for strip in (486, 582, 0):
    ox, oy = wx + 237, wy + strip + 27
    if ox < 0 or oy < 0 or (oy + 48) * sw * 3 > len(screen):
        continue
    state = best(crop(screen, sw, 40, 11, ox + 19, oy + 9), states)
    if state == "?":
        continue
    text = "".join(best(crop(screen, sw, 16, 20, ox + 84 + 16 * i, oy + 5), digits) for i in range(8))
    seconds = -1
    if text[2] == ":" and text[5] == ":" and "?" not in text:
        seconds = int(text[0:2]) * 3600 + int(text[3:5]) * 60 + int(text[6:8])
    kind = best(crop(screen, sw, 41, 9, ox + 237, oy + 9), kinds)
    answer = f"{state} {seconds} {kind}"
    break
print(answer)
PY

# panel: sets STATE, TIME and KIND from the screen now.
panel() {
  local X Y
  eval "$(xdotool getwindowgeometry --shell "$MAIN")"
  import -window root -crop "298x660+$((X + 237))+$Y" -depth 8 "rgb:$WORK/screen.rgb" 2>/dev/null \
    || { STATE="?"; TIME=-1; KIND="?"; return; }
  read -r STATE TIME KIND < <(python3 "$WORK/panel.py" "$WORK/screen.rgb" "$WORK")
}
# wait_state STATE SECONDS: true once the panel shows STATE.
wait_state() {
  for _ in $(seq $(($2 * 4))); do
    panel
    [ "$STATE" = "$1" ] && return 0
    sleep 0.25
  done
  return 1
}
# moving SECONDS: true when the time shown grows within that many seconds.
# (With a sound server the clock starts a moment after the picture.)
moving() {
  panel; local t0=$TIME end=$((SECONDS + ${1%.*} + 1))
  [ "$t0" -ge 0 ] || return 1
  while [ $SECONDS -lt $end ]; do
    sleep 0.3
    panel
    [ "$TIME" -gt "$t0" ] && return 0
  done
  return 1
}
geometry() { xdotool getwindowgeometry "$MAIN" | tail -n +2 | tr -s ' ' | tr '\n' ' '; }

LOG="$WORK/ostrel.log"
# start ARGS: the program with a fresh log; sets PID and MAIN.
start() {
  : >"$LOG"
  "$OSTREL" "$@" >>"$LOG" 2>&1 &
  PID=$!; PIDS+=($PID)
  MAIN=$(wait_window "^Ostrel$" 20) || fail "main window did not open ($(cat "$LOG"))"
  sleep 2.5 # the start screen goes by itself
  focus_main
}
stop_program() {
  kill -TERM "$PID"
  wait_exit "$PID" 15 || fail "the program did not end on SIGTERM"
}
# sound_playing: true when a stream plays into the sound server (or when
# there is no sound server to ask).
sound_playing() {
  [ "$SOUND" = yes ] || return 0
  for _ in $(seq 20); do
    pactl list short sink-inputs 2>/dev/null | grep -q . && return 0
    sleep 0.1
  done
  return 1
}

# plays_to_the_end FILE NAME: started with FILE, it plays, moves and returns.
plays_to_the_end() {
  local file=$1 name=$2
  start "$file"
  wait_state play 10 || fail "$name: 'ostrel $file' is not playing (panel: $STATE $TIME $KIND)"
  sound_playing || fail "$name: no sound reaches the sound server"
  [ "$KIND" = MPEG2 ] || fail "$name: the panel shows '$KIND' for an MPEG-2 program stream"
  moving 4 || fail "$name: the time does not move while playing (panel: $STATE $TIME $KIND)"
  shot "playback-$name-playing"
  wait_state stop 15 || fail "$name: did not return to capture mode at the end (panel: $STATE $TIME)"
  shot "playback-$name-ended"
  pass "$name: started in playback mode, played (time and sound), returned to capture mode"
}

# ===== a file the board recorded, then one ffmpeg made
plays_to_the_end "$BOARD" board
stop_program
plays_to_the_end "$MEDIA/ffmpeg.m2p" ffmpeg

# ===== Repeat: the file starts again, the window keeps its size
keys alt+b alt+p
wait_state play 10 || fail "Alt+P did not play the current file"
size_before=$(geometry)
seen_restart=no
for _ in $(seq 40); do # a 10 s file: the end passes within 40 readings
  panel
  [ "$STATE" = stop ] && fail "with Repeat on the program returned to capture mode"
  if [ "$TIME" -ge 7 ]; then
    for _ in $(seq 30); do
      panel
      [ "$STATE" = play ] && [ "$TIME" -ge 0 ] && [ "$TIME" -le 1 ] && { seen_restart=yes; break; }
      sleep 0.2
    done
    break
  fi
  sleep 0.25
done
[ "$seen_restart" = yes ] || fail "with Repeat on the file did not start again (panel: $STATE $TIME)"
shot playback-repeat-restarted
[ "$(geometry)" = "$size_before" ] || fail "the window changed on the repeat: '$size_before' -> '$(geometry)'"
keys alt+b alt+s
wait_state stop 10 || fail "Stop did not return to capture mode"
pass "Repeat: the file started again without changing the window; Stop returned to capture mode"

# ===== drops: a file on the window in capture mode, another while playing
# drop FILE: drags FILE onto the display panel of the main window (XDND); the
# strip is the window's lowest 130 pixels, with or without a picture above.
drop() {
  local file=$1 X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$MAIN")"
  "$DRAG" "$file" $((X + 237 + 150)) $((Y + HEIGHT - 130 + 27 + 24)) >"$WORK/drag.out" 2>&1 \
    || fail "the main window refused the drop of $file ($(cat "$WORK/drag.out"))"
  focus_main
}

drop "$MEDIA/long.m2p"
wait_state play 10 || fail "the dropped file does not play (panel: $STATE $TIME)"
[ "$KIND" = MPEG2 ] || fail "the dropped MPEG-2 file shows '$KIND'"
moving 4 || fail "the dropped file's time does not move"
shot playback-dropped-playing
pass "a file dropped in capture mode plays"

sleep 1
drop "$MEDIA/other.mpg"
for _ in $(seq 20); do panel; [ "$KIND" = MPEG1 ] && break; sleep 0.25; done
[ "$STATE" = play ] && [ "$KIND" = MPEG1 ] || fail "a drop while playing did not switch to the MPEG-1 file (panel: $STATE $TIME $KIND)"
[ "$TIME" -le 2 ] || fail "the new file did not start at its beginning (time $TIME)"
moving 4 || fail "the switched-to file's time does not move"
shot playback-dropped-switched
pass "a file dropped while playing replaced the one playing"

# ===== a second start hands its file over and ends
"$OSTREL" "$MEDIA/long.m2p" >>"$WORK/second.log" 2>&1 &
second=$!; PIDS+=($second)
wait_exit "$second" 10 || fail "the second start did not end"
for _ in $(seq 20); do panel; [ "$KIND" = MPEG2 ] && break; sleep 0.25; done
[ "$STATE" = play ] && [ "$KIND" = MPEG2 ] || fail "the handed-over file does not play (panel: $STATE $TIME $KIND)"
[ "$(xdotool search --onlyvisible --name '^Ostrel$' | wc -l)" -eq 1 ] || fail "a second main window is open"
shot playback-handed-over
pass "a second start handed its file over and ended"

# ===== Pause and resume; Play while paused resumes
focus_main
sleep 1
keys alt+d
wait_state pause 5 || fail "Alt+D did not pause"
t0=$TIME; sleep 1.5; panel
[ "$STATE" = pause ] && [ "$TIME" -eq "$t0" ] || fail "the time moved while paused ($t0 -> $TIME)"
shot playback-paused
keys alt+d
wait_state play 5 || fail "Alt+D did not resume"
moving 4 || fail "the time does not move after resuming"
[ "$TIME" -ge "$t0" ] || fail "resuming did not continue from the pause ($t0 -> $TIME)"
keys alt+d
wait_state pause 5 || fail "the second pause did not hold"
keys alt+p
wait_state play 5 || fail "Play while paused did not resume"
moving 4 || fail "the time does not move after Play while paused"
pass "Pause holds the time, Pause or Play resume from there"

# ===== the position slider
# slide FRACTION: drags the slider's knob to that share of the track.
slide() {
  eval "$(xdotool getwindowgeometry --shell "$MAIN")"
  local sx=$((X + 577)) sy=$((Y + 486 + 71 + 9))
  xdotool mousemove $((sx + 10)) "$sy" && sleep 0.2
  xdotool mousedown 1 && sleep 0.3
  xdotool mousemove $((sx + 152 * $1 / 100)) "$sy" && sleep 0.5
  panel
  DURING="$STATE $TIME"
  xdotool mouseup 1
  sleep 0.3
}
# The file restarted with the hand-off; from about 3 s in, drag to 75 %.
slide 75
for _ in $(seq 20); do panel; [ "$STATE" = play ] && break; sleep 0.25; done
[ "$STATE" = play ] || fail "after dragging the slider while playing the file does not play (panel: $STATE $TIME; during: $DURING)"
[ "$TIME" -ge $((LONG_MS * 60 / 100 / 1000)) ] || fail "dragging to 75 % while playing went to $TIME s"
moving 4 || fail "the time does not move after the slider was let go"
shot playback-slider-playing
pass "dragging the slider while playing continues playing from there"

keys alt+d
wait_state pause 5 || fail "Alt+D did not pause before the paused drag"
slide 25
sleep 1
panel
[ "$STATE" = pause ] || fail "after dragging the slider while paused the file is not paused (panel: $STATE $TIME)"
want=$((LONG_MS * 25 / 100 / 1000))
[ "$TIME" -ge $((want - 1)) ] && [ "$TIME" -le $((want + 1)) ] || fail "dragging to 25 % while paused went to $TIME s"
t0=$TIME; sleep 1.2; panel
[ "$TIME" -eq "$t0" ] || fail "the time moves after a drag while paused ($t0 -> $TIME)"
shot playback-slider-paused
keys alt+d
wait_state play 5 || fail "Alt+D did not resume after the paused drag"
moving 4 || fail "the time does not move after resuming from the dragged place"
pass "dragging the slider while paused moves there and stays paused"

keys alt+s
wait_state stop 5 || fail "Stop did not return to capture mode"
shot playback-stopped
pass "Stop while playing returned to capture mode"

# ===== a WAV file through the sound server, and its file information
drop "$MEDIA/tone.wav"
wait_state play 10 || fail "the dropped WAV file does not play (panel: $STATE $TIME)"
sound_playing || fail "the WAV file's sound does not reach the sound server"
moving 4 || fail "the WAV file's time does not move"
shot playback-wav-playing
keys alt+o
SHEET=$(wait_window "^File information$" 10) || fail "Alt+O did not open the file information of the WAV file"
sleep 0.5
shot playback-wav-fileinfo
xdotool windowfocus --sync "$SHEET" 2>/dev/null || true
keys Escape
for _ in $(seq 50); do xdotool search --onlyvisible --name "^File information$" >/dev/null 2>&1 || break; sleep 0.1; done
pass "a WAV file plays through the sound server; its file information opens"

# ===== files the program cannot play, dropped while playing
for name in clip.mp4 notes.txt; do
  focus_main
  drop "$MEDIA/$name"
  wait_count "^Ostrel$" 2 10 || fail "no message for $name"
  grep -qF "$MEDIA/$name" "$LOG" && grep -qF "This file is not an MPEG file, or the file format is not supported." "$LOG" \
    || fail "the message for $name is not the path and string 268 ($(tail -3 "$LOG"))"
  shot "playback-unsupported-${name%.*}"
  dismiss_box
  : >"$LOG"
done
panel
[ "$STATE" = play ] || fail "the WAV file stopped after the unsupported drops (panel: $STATE $TIME)"
pass "an MP4 and a text file are refused with the path and \"This file is not an MPEG file ...\""
focus_main
keys alt+s
wait_state stop 5 || fail "Stop did not end the WAV file"

# ===== the user manual, without and then with a PDF viewer
# manual_command: the User Manual item of the right-click menu.
manual_command() {
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$MAIN")"
  xdotool mousemove $((X + 237 + 150)) $((Y + HEIGHT - 130 + 27 + 24)) && sleep 0.2
  xdotool click 3 && sleep 0.8
  shot "playback-manual-menu-$1"
  keys u
}
focus_main
manual_command none
wait_count "^Ostrel$" 2 10 || fail "no message without a PDF viewer"
grep -qF "You need a PDF viewer to read the Ostrel user manual." "$LOG" \
  || fail "the message without a PDF viewer is not string 281 ($(tail -5 "$LOG"))"
shot playback-manual-no-viewer
dismiss_box
pass "without a PDF viewer the user manual command says so"

STARTED="$WORK/viewer-args"
cat >"$WORK/fakepdf" <<EOF
#!/bin/sh
printf '%s\n' "\$#" "\$@" >"$STARTED.tmp" && mv "$STARTED.tmp" "$STARTED"
EOF
chmod +x "$WORK/fakepdf"
cat >"$XDG_DATA_HOME/applications/fakepdf.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Fake PDF viewer
Exec=$WORK/fakepdf %U
MimeType=application/pdf;
EOF
mkdir -p "$XDG_CONFIG_HOME"
printf '[Default Applications]\napplication/pdf=fakepdf.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"
focus_main
manual_command viewer
for _ in $(seq 50); do [ -f "$STARTED" ] && break; sleep 0.1; done
[ -f "$STARTED" ] || fail "the PDF viewer was not started"
[ "$(cat "$STARTED")" = "$(printf '1\n%s' "$BUILD_DIR/ostrel.pdf")" ] \
  || fail "the viewer got '$(tr '\n' ' ' <"$STARTED")', not the manual $BUILD_DIR/ostrel.pdf"
[ "$(xdotool search --onlyvisible --name '^Ostrel$' | wc -l)" -eq 1 ] || fail "a message came with a viewer registered"
head -c 5 "$BUILD_DIR/ostrel.pdf" | grep -q '%PDF-' || fail "ostrel.pdf is not a PDF"
pass "with a PDF viewer the user manual opens in it, the manual's path as its one argument"

stop_program

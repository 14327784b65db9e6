# Shared set-up of the end-to-end checks: a private X server, settings folder
# and runtime folder per check, and helpers to wait for windows and processes.
# Sourced by the check scripts; $1 of the script is the build folder.

set -euo pipefail

BUILD_DIR=$(cd "${1:?build folder}" && pwd)
OSTREL="$BUILD_DIR/ostrel"
SHOTS="$BUILD_DIR/screenshots"
mkdir -p "$SHOTS"

WORK=$(mktemp -d)
export XDG_CONFIG_HOME="$WORK/config"
export XDG_RUNTIME_DIR="$WORK/run"
export XDG_VIDEOS_DIR="$WORK/videos"
export HOME="$WORK/home"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$XDG_VIDEOS_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
export VELTA_INPUT0=testsignal VELTA_INPUT1=testsignal
unset VELTA_SIM QT_QPA_PLATFORM
SETTINGS="$XDG_CONFIG_HOME/PELMORA/Ostrel.reg"

# start_xvfb WxHxD: a private X server. Xvfb picks a free display itself, so
# locks left behind by killed runs never send a client to another server.
# -noreset: a server that resets when its last client leaves refuses the
# connections that arrive during the reset (about 2 in 100 back to back).
start_xvfb() {
  local numfile="$WORK/display.$RANDOM" n=""
  : > "$numfile"
  Xvfb -displayfd 3 -noreset -screen 0 "$1" -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
  XVFB_LAST_PID=$!
  for _ in $(seq 100); do
    n=$(tr -dc '0-9' < "$numfile")
    [ -n "$n" ] && break
    sleep 0.1
  done
  rm -f "$numfile"
  [ -n "$n" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "FAIL: Xvfb on $DISPLAY does not answer"; exit 1
}
start_xvfb 1280x1024x24
XVFB_PID=$XVFB_LAST_PID

PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# wait_window NAME [SECONDS]: the id of the first visible window whose name matches.
wait_window() {
  local name=$1 seconds=${2:-15} id
  for _ in $(seq $((seconds * 10))); do
    id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# poll_until SECONDS COMMAND...: true once the command succeeds, tried every 0.1 s.
poll_until() {
  local seconds=$1; shift
  for _ in $(seq $((seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# wait_exit PID SECONDS: true when the process ended in time.
process_gone() { ! kill -0 "$1" 2>/dev/null; }
wait_exit() { poll_until "$2" process_gone "$1"; }

# reg_value KEY_SUFFIX NAME: the raw right-hand side of a value in the settings file.
reg_value() {
  python3 - "$SETTINGS" "$1" "$2" <<'PY'
import sys
path, key, name = sys.argv[1], sys.argv[2].lower(), sys.argv[3].lower()
current = None
for line in open(path, encoding="utf-8"):
    line = line.strip()
    if line.startswith("["):
        current = line.strip("[]").lower()
    elif current is not None and current.endswith(key) and line.lower().startswith('"' + name + '"='):
        print(line.split("=", 1)[1]); break
PY
}

shot() { import -window root "$SHOTS/$1.png" 2>/dev/null || true; }

# keys KEY...: one key stroke after another to the window with the focus.
keys() {
  for k in "$@"; do
    xdotool key --clearmodifiers "$k"
    sleep 0.3
  done
}

# focus_main: the keyboard focus to the main window ($MAIN).
focus_main() { xdotool windowfocus --sync "$MAIN" 2>/dev/null || true; }

# at_least_visible NAME N: N or more visible windows match.
at_least_visible() { [ "$(xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l)" -ge "$2" ]; }

# wait_count NAME N SECONDS: true once N visible windows match.
wait_count() { poll_until "$3" at_least_visible "$1" "$2"; }

# wait_gone NAME SECONDS: true when no visible window matches any more.
none_visible() { ! at_least_visible "$1" 1; }
wait_gone() { poll_until "$2" none_visible "$1"; }

# A build that records slower than real time (ThreadSanitizer) loses pictures
# and says so in message boxes of its own: checks of counts and timing skip
# themselves there, and the key sequences clear the extra boxes.
real_time() { [ -z "${VELTA_TESTS_NOT_REAL_TIME:-}" ]; }
# skip_rest_without_real_time WHAT: ends the check here, passed, in such a build.
skip_rest_without_real_time() {
  real_time && return 0
  echo "skipped: $1 (this build cannot record in real time)"
  exit 0
}
# dismiss_loss_messages: in such a build, Return while a box of the program is
# open beside its main window.
dismiss_loss_messages() {
  real_time && return 0
  for _ in 1 2 3 4 5; do
    at_least_visible "^Ostrel$" 2 || return 0
    xdotool key Return
    sleep 1
  done
}

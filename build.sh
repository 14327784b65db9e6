#!/usr/bin/env bash
# Set up, build and start Ostrel, or run its tests.
#   ./build.sh run    install what is missing, build, start the program
#   ./build.sh test   install what is missing, build, run the whole test suite
# Extra CMake options can be given in OSTREL_CMAKE_ARGS, e.g.
#   OSTREL_CMAKE_ARGS="-DOSTREL_SANITIZE_ADDRESS=ON" BUILD_DIR=build-asan ./build.sh test
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
build_dir=${BUILD_DIR:-build}

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-serialport-dev qt6-svg-dev
  libqt6multimedia6 qt6-qpa-plugins
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev libavdevice-dev
  libxcb1-dev libxcb-shm0-dev libxcb-render0-dev libpng-dev
  libgtest-dev libgmock-dev
  ffmpeg xvfb xauth x11-utils xdotool imagemagick python3 dvdauthor vcdimager
  pulseaudio pulseaudio-utils dbus dbus-x11
  qt6-svg-dev qt6-wayland weston libglib2.0-dev
  desktop-file-utils appstream dpkg-dev file man-db ccache clang-format
  # The fuzz targets' short run in the tests: clang and libFuzzer's runtime.
  clang libclang-rt-14-dev
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
  # shellcheck disable=SC2086
  cmake -S . -B "$build_dir" -G Ninja ${OSTREL_CMAKE_ARGS:-}
  cmake --build "$build_dir" -j2
}

case "${1:-}" in
  run)
    install_missing
    build
    shift
    # The built-in test signal feeds both inputs unless the user bound others.
    export VELTA_INPUT0=${VELTA_INPUT0:-testsignal}
    export VELTA_INPUT1=${VELTA_INPUT1:-testsignal}
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "No display found: starting Ostrel on a virtual X server (xvfb-run)."
      exec xvfb-run -a -s "-screen 0 1280x1024x24" "$build_dir/ostrel" "$@"
    fi
    exec "$build_dir/ostrel" "$@"
    ;;
  test)
    install_missing
    # The house style on the lines this branch changed since main.
    tools/ci/check-format.sh
    build
    cd "$build_dir"
    ctest --output-on-failure -j2
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

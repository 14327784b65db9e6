#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs them.
#   run_fuzz.sh [--merge] [TARGET|all] [SECONDS]   default: all, 300 seconds each
#   run_fuzz.sh --build-only                       build and write the seeds only
#   run_fuzz.sh --no-build --fresh TARGET SECONDS  the test suite's short run
# Targets: inspector wave regfile ninepin handoff cbl cliplist; "all" runs them
# one after the other.
#
# Inputs: the seeds make_seeds writes (and, for the inspector, tiny streams
# made with ffmpeg), the kept corpus in the tree (fuzz/corpus/TARGET, the
# inspector's in lib/veltaapi/fuzz/corpus: regression inputs, never written
# here) and the corpus grown by earlier runs ($FUZZ_BUILD_DIR/corpus/TARGET).
# New inputs go to the grown corpus only; --merge afterwards adds those that
# bring new coverage to the kept corpus (-merge=1). --fresh starts from an
# empty grown corpus with a fixed seed, so that the short run does the same
# each time. A crash, leak or hang (over 10 s) is a finding: its input lands
# in $FUZZ_BUILD_DIR/crashes/TARGET and the script fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
all_targets=(inspector wave regfile ninepin handoff cbl cliplist)

do_build=1 run=1 fresh=0 merge=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) run=0 ;;
    --no-build) do_build=0 ;;
    --fresh) fresh=1 ;;
    --merge) merge=1 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
  shift
done
target=${1:-all}
seconds=${2:-300}

if [ "$do_build" = 1 ]; then
  cxx=${CXX:-clang++}
  command -v "$cxx" >/dev/null || { echo "clang++ is needed" >&2; exit 1; }
  # The compiler is chosen once: naming it again, even by another path, would
  # throw the build away.
  if [ -f "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" >/dev/null
  else
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
  fi
  cmake --build "$build" -j2
  rm -rf "$build/seeds"
  "$build/make_seeds" "$build/seeds"
  if command -v ffmpeg >/dev/null; then
    s=$build/seeds/inspector
    mkdir -p "$s"
    src="-f lavfi -i testsrc=size=176x144:rate=25 -f lavfi -i sine=sample_rate=48000"
    # shellcheck disable=SC2086
    {
      ffmpeg -v error -y $src -t 0.4 -c:v mpeg2video -flags +ilme+ildct -c:a mp2 -f vob "$s/ps.m2p"
      ffmpeg -v error -y $src -t 0.4 -c:v mpeg1video -c:a mp2 -f mpeg "$s/sys.mpg"
      ffmpeg -v error -y $src -t 0.4 -an -c:v mpeg2video -f mpeg2video "$s/es.m2v"
      ffmpeg -v error -y $src -t 0.4 -an -c:v mpeg1video -f mpeg1video "$s/es.mpv"
      ffmpeg -v error -y -f lavfi -i sine=sample_rate=22050 -t 0.3 -c:a mp2 -f mp2 "$s/lsf.mpa"
    }
  fi
fi
[ "$run" = 1 ] || exit 0

kept_corpus() {
  if [ "$1" = inspector ]; then echo "$root/lib/veltaapi/fuzz/corpus"; else echo "$here/corpus/$1"; fi
}

max_len() {
  case "$1" in
    inspector) echo 262144 ;; # the inspector never looks past a few hundred KB
    handoff) echo 1024 ;;     # a message is at most 522 bytes
    ninepin) echo 4096 ;;
    *) echo 16384 ;;
  esac
}

run_one() {
  local t=$1 bin=$build/fuzz_$1 grown=$build/corpus/$1 kept
  kept=$(kept_corpus "$t")
  [ -x "$bin" ] || { echo "$bin is missing: build first" >&2; return 1; }
  local options=(-max_len="$(max_len "$t")" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
                 -print_final_stats=1 -artifact_prefix="$build/crashes/$t/")
  if [ "$fresh" = 1 ]; then
    grown=$build/fresh-corpus/$t
    rm -rf "$grown"
    options+=(-seed=1)
  fi
  mkdir -p "$grown" "$build/crashes/$t" "$build/seeds/$t"
  local inputs=("$grown" "$build/seeds/$t")
  [ -d "$kept" ] && inputs+=("$kept")
  echo "== fuzz_$t for ${seconds}s"
  "$bin" "${options[@]}" "${inputs[@]}" || return 1
  if [ "$merge" = 1 ]; then
    mkdir -p "$kept"
    "$bin" -merge=1 -max_len="$(max_len "$t")" "$kept" "$grown"
  fi
}

targets=("$target")
[ "$target" = all ] && targets=("${all_targets[@]}")
failed=()
for t in "${targets[@]}"; do
  [[ " ${all_targets[*]} " == *" $t "* ]] || { echo "unknown target $t (${all_targets[*]})" >&2; exit 2; }
  run_one "$t" || failed+=("$t")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "findings in: ${failed[*]} (inputs in $build/crashes)" >&2
  exit 1
fi

#!/usr/bin/env bash
# Builds the inspector fuzzer with clang and runs it.
#   run_fuzz.sh [SECONDS]   default 300
# Seeds: a few tiny streams made with ffmpeg and the kept corpus beside this
# script (replayed by the inspector tests); findings land in $build/crashes.
# To refresh the kept corpus, merge into it with -merge=1 and keep files small.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${FUZZ_BUILD_DIR:-$here/../../../build-fuzz}
seconds=${1:-300}
command -v clang++ >/dev/null || { echo "clang++ is needed" >&2; exit 1; }

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j2

seeds=$build/seeds
corpus=$build/corpus
mkdir -p "$seeds" "$corpus" "$build/crashes"
if [ -z "$(ls -A "$seeds")" ]; then
  src="-f lavfi -i testsrc=size=176x144:rate=25 -f lavfi -i sine=sample_rate=48000"
  ffmpeg -v error -y $src -t 0.4 -c:v mpeg2video -flags +ilme+ildct -c:a mp2 -f vob "$seeds/ps.m2p"
  ffmpeg -v error -y $src -t 0.4 -c:v mpeg1video -c:a mp2 -f mpeg "$seeds/sys.mpg"
  ffmpeg -v error -y $src -t 0.4 -an -c:v mpeg2video -f mpeg2video "$seeds/es.m2v"
  ffmpeg -v error -y $src -t 0.4 -an -c:v mpeg1video -f mpeg1video "$seeds/es.mpv"
  ffmpeg -v error -y -f lavfi -i sine=sample_rate=22050 -t 0.3 -c:a mp2 -f mp2 "$seeds/lsf.mpa"
  ffmpeg -v error -y -f lavfi -i sine=sample_rate=44100 -t 0.3 -c:a libtwolame -error_protection 1 \
    -copyright 1 -f mp2 "$seeds/crc.mpa"
fi
# Keep the corpus small: the inspector never looks past a few hundred KB.
"$build/fuzz_inspector" -max_len=262144 -max_total_time="$seconds" -timeout=5 -rss_limit_mb=1024 \
  -artifact_prefix="$build/crashes/" "$corpus" "$seeds" "$here/corpus"

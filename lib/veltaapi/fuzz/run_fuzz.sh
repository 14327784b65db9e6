#!/usr/bin/env bash
# Builds the inspector fuzzer with clang and runs it: the program's fuzz
# script (fuzz/run_fuzz.sh at the top of the tree) for this one target.
#   run_fuzz.sh [SECONDS]   default 300
# The kept corpus beside this script is replayed by the inspector tests and
# by every run; findings land in build-fuzz/crashes/inspector.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../fuzz/run_fuzz.sh" inspector "${1:-300}"

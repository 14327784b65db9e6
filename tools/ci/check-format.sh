#!/usr/bin/env bash
# The house style (.clang-format) on what a change touches: the C and C++
# lines added or changed since the branch left main (its merge base), so a
# change is held to the style without reformatting the lines around it.
#   tools/ci/check-format.sh [BASE]     BASE defaults to main (or origin/main)
# Exit 0 when they are formatted (or there is nothing to check), 1 with the
# differences otherwise. Run by ./build.sh test.
set -euo pipefail
cd "$(dirname "$0")/../.."

if ! git rev-parse --git-dir >/dev/null 2>&1; then
  echo "check-format: not a git checkout, nothing to check"
  exit 0
fi
base_ref=${1:-}
if [ -z "$base_ref" ]; then
  for candidate in main origin/main; do
    git rev-parse --verify -q "$candidate" >/dev/null && { base_ref=$candidate; break; }
  done
fi
[ -n "$base_ref" ] || { echo "check-format: no main branch to compare with, nothing to check"; exit 0; }
base=$(git merge-base HEAD "$base_ref")

format_diff=$(command -v clang-format-diff || command -v clang-format-diff-14 || true)
[ -n "$format_diff" ] || { echo "check-format: clang-format-diff is not installed" >&2; exit 1; }

# Committed and uncommitted changes alike; the fuzz corpus is data.
out=$(git diff -U0 --no-color "$base" -- '*.c' '*.cpp' '*.h' ':!lib/veltaapi/fuzz/corpus' \
      | "$format_diff" -p1 -regex '.*\.(c|cpp|h)' || true)
if [ -n "$out" ]; then
  printf '%s\n' "$out"
  echo "check-format: the lines above do not follow .clang-format (clang-format-diff -p1 -i fixes them)" >&2
  exit 1
fi
echo "check-format: the changed lines follow .clang-format"

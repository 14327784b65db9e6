#!/usr/bin/env bash
# sanitizer_reports.sh FOLDER: fails when the processes of this run wrote any
# sanitizer report into FOLDER, printing them; the reports are then moved
# aside (FOLDER.<time>) so that the next run starts from an empty folder.
set -euo pipefail
folder=$1
shopt -s nullglob
reports=("$folder"/*)
if [ ${#reports[@]} -eq 0 ]; then
  echo "no sanitizer reports"
  exit 0
fi
for report in "${reports[@]}"; do
  echo "=== $report"
  cat "$report"
done
kept="$folder.$(date +%Y%m%d-%H%M%S)"
mv "$folder" "$kept"
mkdir -p "$folder"
echo "FAIL: ${#reports[@]} sanitizer report(s), kept in $kept"
exit 1

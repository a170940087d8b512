#!/usr/bin/env bash
# Each row of survivors.tsv names a line that its file still holds, as often as its
# occurrence counts, so that the list speaks of the code as it is: a change that removes
# or rewrites such a line takes its row along.
# Usage: rows_stand_in_the_code.sh SOURCE_DIR
set -uo pipefail
cd "$1" || exit 1
stale=$(awk -F'\t' '
  /^#/ || $1 == "file" { next }
  {
    wanted = $4; gsub(/^[ \t]+|[ \t]+$/, "", wanted)
    found = 0
    while ((getline line < $1) > 0) {
      gsub(/^[ \t]+|[ \t]+$/, "", line)
      if (line == wanted) found++
    }
    close($1)
    if (found < $2) print NR ": " $1 ": " $4
  }' tests/mutants/survivors.tsv)
if [ -n "$stale" ]; then
  echo "rows of tests/mutants/survivors.tsv whose line the code no longer holds:"
  echo "$stale"
  exit 1
fi
echo "every row of tests/mutants/survivors.tsv names a line of the code"

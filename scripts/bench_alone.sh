#!/usr/bin/env bash
# Runs every benchmark of each given program alone, once and briefly, as a
# filter picks it, in an empty working directory of its own: a benchmark
# whose set-up leans on another having run first aborts, reports an error,
# or writes its files into that directory instead of its scratch folder.
# Says each that does, and fails with them.
#
# Usage: scripts/bench_alone.sh PROGRAM...
set -uo pipefail
failed=0
for program in "$@"; do
  program=$(realpath "$program")
  while IFS= read -r name; do
    [ -n "$name" ] || continue
    # The name as a whole, its special characters taken literally.
    pattern="^$(printf '%s' "$name" | sed 's/[][\.*^$+?(){}|]/\\&/g')\$"
    work=$(mktemp -d)
    out=$(cd "$work" && "$program" --benchmark_filter="$pattern" --benchmark_min_time=0.001 2>&1)
    rc=$?
    left=$(ls -A "$work")
    rm -rf "$work"
    if [ $rc -ne 0 ] || grep -q "ERROR OCCURRED" <<<"$out" || [ -n "$left" ]; then
      echo "$(basename "$program") $name does not run alone (exit $rc${left:+, left $left}):" >&2
      tail -n 5 <<<"$out" >&2
      failed=1
    fi
  done < <("$program" --benchmark_list_tests)
done
exit $failed

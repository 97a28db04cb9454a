#!/usr/bin/env bash
# Runs every benchmark that README's performance tables report, one program
# after the other, in several passes: each pass starts every program anew
# (figures move more from one process to the next than within one) and
# repeats each benchmark, keeping the median of the repetitions. Then it
# prints one line per benchmark: each figure (time and counters) as the
# median of the passes, with the lowest and highest pass in brackets. The
# tables' "measured" cells take the median, their "between runs" cells the
# brackets.
#
# Usage: scripts/bench_goals.sh [BUILD_DIR] [REPETITIONS] [PASSES]
#   BUILD_DIR    a release build with the benchmarks (default build-release)
#   REPETITIONS  repetitions of each benchmark in a pass (default 5)
#   PASSES       passes over all programs (default 5)
# Each pass's results stay in BUILD_DIR/bench-goals/pass-N/: one JSON file
# per program, and what the program wrote on its standard error stream (the
# trace of the run kit's terminal, for one) in a log beside it.
set -euo pipefail
build=${1:-build-release}
reps=${2:-5}
passes=${3:-5}
# shellcheck source=scripts/packages.sh
source "$(dirname "$0")/packages.sh"
zuk_install_packages jq

# Program and filter of each benchmark the tables report.
programs=(
  "platforms/simulator/simulation/bench_simulation FillOverMemset|PsyOverStdRatio"
  "platforms/terminal/bench_terminal PrintBandFillOverMemset|TraceLineOverFprintf"
  "varlib/bench_varlib ScopeSave|ScopeLoad"
  "browser/http/bench_http ReplyParse"
  "browser/tmlparse/bench_tmlparse ReaderWalkOverScan"
  "browser/cfgm/bench_cfgm IinRanges"
  "browser/trans/bench_trans TransAppend|ConfirmedSale"
  "browser/parsers/bench_mag_swipe SwipeWithRisk"
  "browser/parsers/bench_emv_payment EmvPayment"
  "resources/bench_run_kit ."
)

out=$build/bench-goals
rm -rf "$out"
for pass in $(seq "$passes"); do
  mkdir -p "$out/pass-$pass"
  for entry in "${programs[@]}"; do
    program=${entry%% *} filter=${entry#* }
    echo "pass $pass/$passes: $program" >&2
    name=$out/pass-$pass/$(basename "$program")
    "$build/bench/$program" --benchmark_filter="$filter" --benchmark_repetitions="$reps" \
      --benchmark_report_aggregates_only=true --benchmark_out="$name.json" --benchmark_out_format=json \
      >/dev/null 2>"$name.log"
  done
done

# A benchmark that failed is said, and fails the run.
failed=$(jq -rs '[.[].benchmarks[] | select(.error_occurred == true) | "\(.name): \(.error_message)"]
  | unique[]' "$out"/pass-*/*.json)
if [ -n "$failed" ]; then
  echo "failed benchmarks:" >&2
  echo "$failed" >&2
  exit 1
fi

# Every pass's medians, each figure summed up over the passes. A figure is
# the time (real time for benchmarks that time by hand or by the wall, as
# their own report shows) and every counter.
echo "medians of $passes passes of $reps repetitions each (lowest and highest pass in brackets):"
jq -rs '
  def med: sort | if length % 2 == 1 then .[length / 2 | floor] else (.[length / 2 - 1] + .[length / 2]) / 2 end;
  def fmt: if . == 0 then "0"
           else (2 - (fabs | log10 | floor)) as $d
             | if $d >= 0 then pow(10; $d) as $s | (. * $s | round) / $s
               else pow(10; -$d) as $s | (. / $s | round) * $s end
             | tostring end;
  def standard: ["name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
                 "repetition_index", "threads", "aggregate_name", "aggregate_unit", "iterations", "real_time",
                 "cpu_time", "time_unit", "label", "error_occurred", "error_message"];
  [.[].benchmarks[] | select(.aggregate_name == "median" or .repetitions == 1)]
  | group_by(.run_name)[]
  | . as $runs
  | ([$runs[0] | to_entries[] | select((.key as $k | standard | index($k) | not) and (.value | type) == "number") | .key]) as $keys
  | ["real_time", "cpu_time"] + $keys
  | map(. as $k | [$runs[] | .[$k]] | "\($k)=\(med | fmt) (\(min | fmt)-\(max | fmt))"
        + (if $k == "real_time" or $k == "cpu_time" then " \($runs[0].time_unit)" else "" end))
  | "\($runs[0].run_name)  " + join("  ")
' "$out"/pass-*/*.json

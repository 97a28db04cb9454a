#!/usr/bin/env bash
# Runs every benchmark that README's performance table reports, one program
# after the other, each benchmark repeated and summed up as mean, median and
# spread (the table takes the medians).
#
# Usage: scripts/bench_goals.sh [BUILD_DIR] [REPETITIONS]
#   BUILD_DIR    a release build with the benchmarks (default build-release)
#   REPETITIONS  repetitions of each benchmark (default 5)
set -euo pipefail
build=${1:-build-release}
reps=${2:-5}
run() {
  local program=$1 filter=$2
  echo "== $program"
  "$build/bench/$program" --benchmark_filter="$filter" --benchmark_repetitions="$reps" \
    --benchmark_report_aggregates_only=true
}
run platforms/simulator/simulation/bench_simulation 'FillOverMemset|PsyOverStdRatio'
run platforms/terminal/bench_terminal 'PrintBandFillOverMemset|TraceLineOverFprintf'
run varlib/bench_varlib 'ScopeSave|ScopeLoad'
run browser/http/bench_http 'ReplyParse'
run browser/tmlparse/bench_tmlparse 'ReaderWalkOverScan'
run browser/cfgm/bench_cfgm 'IinRanges'
run browser/trans/bench_trans 'TransAppend'
run browser/parsers/bench_mag_swipe 'SwipeWithRisk'
run browser/parsers/bench_emv_payment 'EmvPayment'
run resources/bench_run_kit '.'

#!/usr/bin/env bash
# Fuzzes every reader of untrusted input for a while with libFuzzer.
#
# Configures a clang build with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in its own build directory, builds every fuzz
# target (and nothing else: no tests, no benchmarks), and runs each on a
# scratch copy of its checked-in corpus, so the corpus only changes by what
# fails; a target whose seeds are made at build time from pages others edit
# (zuk_fuzz SEEDS) starts from those too. Each crash, leak, time-out or
# out-of-memory input found is copied into the target's corpus directory, where the normal build's
# <target>_replay test runs it from then on; the script then exits with 1
# (and with 2 when a fuzzer fails without leaving an input). The targets and
# their corpora come from fuzz_targets.txt, which zuk_fuzz (cmake/zuk.cmake)
# writes into the build.
#
# Usage: scripts/fuzz.sh [-t SECONDS] [-j JOBS] [-b BUILD_DIR] [TARGET...]
#   -t SECONDS    how long each target runs (default 60, or $FUZZ_SECONDS)
#   -j JOBS       targets fuzzed at once, and build jobs (default 4)
#   -b BUILD_DIR  the build directory (default build-fuzz)
#   TARGET...     only these targets, by name (e.g. fuzz_css); default all
# Logs and scratch corpora stay in BUILD_DIR/fuzz-runs/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=${FUZZ_SECONDS:-60}
jobs=4
build="build-fuzz"
usage() { sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; }
while getopts "t:j:b:h" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    b) build=$OPTARG ;;
    h) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
case $build in /*) ;; *) build=$root/$build ;; esac

# shellcheck source=scripts/packages.sh
source scripts/packages.sh
zuk_install_packages clang libclang-rt-dev

# The fuzz targets are declared beside the tests (tests/**/CMakeLists.txt),
# so the tests' directories are configured too; only the fuzz targets are built.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DZUK_FUZZ=ON -DZUK_SANITIZE=ON -DZUK_TESTS=ON -DZUK_BENCH=OFF >/dev/null

names=() bins=() corpora=() seeds=()
while IFS=$'\t' read -r name bin corpus made; do
  [ -n "$name" ] || continue
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qxF "$name"; then continue; fi
  names+=("$name") bins+=("$bin") corpora+=("$corpus") seeds+=("$made")
done <"$build/fuzz_targets.txt"
if [ ${#names[@]} -eq 0 ]; then
  echo "no fuzz targets${1:+ named $*}" >&2
  exit 2
fi
cmake --build "$build" -j "$jobs" --target "${names[@]}"

# Hangs and leaks fail the run as crashes do; UBSan already aborts (the
# build does not recover from it).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

# Runs target $1 and leaves its artifacts in its run directory.
fuzz_one() {
  local i=$1 run=$build/fuzz-runs/${names[$1]}
  rm -rf "$run"
  mkdir -p "$run/corpus" "$run/artifacts"
  cp -R "${corpora[$i]}/." "$run/corpus/"
  if [ -n "${seeds[$i]}" ]; then cp -R "${seeds[$i]}/." "$run/corpus/"; fi
  local rc=0
  "${bins[$i]}" "$run/corpus" -max_total_time="$seconds" -timeout=10 \
    -artifact_prefix="$run/artifacts/" -print_final_stats=1 >"$run/log" 2>&1 || rc=$?
  echo "$rc" >"$run/rc"
}

echo "fuzzing ${#names[@]} targets for ${seconds} s each, $jobs at once"
running=0
for i in "${!names[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$i" &
  running=$((running + 1))
done
wait

status=0
for i in "${!names[@]}"; do
  name=${names[$i]} run=$build/fuzz-runs/${names[$i]}
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/log" | tail -1)
  found=0
  for artifact in "$run"/artifacts/{crash,leak,timeout,oom}-*; do
    [ -f "$artifact" ] || continue
    cp "$artifact" "${corpora[$i]}/"
    echo "$name: $(basename "$artifact") -> ${corpora[$i]#"$root"/}/"
    found=1
  done
  rc=$(cat "$run/rc" 2>/dev/null || echo "?")
  if [ "$found" -eq 1 ]; then
    echo "$name: FAILED, see ${run#"$root"/}/log" >&2
    status=1
  elif [ "$rc" != 0 ]; then
    echo "$name: fuzzer exited with $rc and left no input, see ${run#"$root"/}/log" >&2
    [ "$status" -ne 0 ] || status=2
  else
    echo "$name: ok, ${execs:-?} runs"
  fi
done
exit "$status"

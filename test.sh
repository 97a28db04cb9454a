#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test. Each library and test
# program is compiled as one unit (a unity build), which halves the time of a
# fresh build; file-local names are unique within a library for that.
# The headers the fuzz entry points reach are compiled once with the clang
# of scripts/fuzz.sh, and the sources of the libraries and the entry points
# pass its syntax check, so that a fuzz build break fails here too.
# Debug information is line tables only (-g1): all that a sanitizer's report
# needs to name each frame's function, file and line, and it takes a fifth
# off the build; a build directory of your own keeps full -g for a debugger.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
zuk_install_packages clang jq

build=build-sanitize
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZUK_SANITIZE=ON -DZUK_WERROR=ON -DZUK_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=0
cmake --build "$build"
# After the build, which makes the headers some entry points include.
scripts/fuzz_header_check.sh "$build/fuzz-headers" "$build"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

#!/usr/bin/env bash
# Installs what is missing, builds the simulator and starts it. It runs in
# its program directory, build-run/simulator, which holds its configuration
# ("common"), its skins ("skins") and the simulated terminal's files; the
# arguments go to it (a last "-clean" first deletes what
# common/killlist.xml lists).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
zuk_install_packages

build=build-run
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUK_TESTS=OFF -DZUK_BENCH=OFF
cmake --build "$build" --target zuksim
exec "$build/simulator/zuksim" "$@"

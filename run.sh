#!/usr/bin/env bash
# Installs what is missing, builds the simulator and starts it on its
# embedded start page ("emb://embedded.tml"). The build lays out its program
# directory, build-run/simulator: the embedded pages ("emb"), the browser's
# fonts and images, and "common" (settings, terminal identity, clean list,
# beep sounds); the simulated terminal's files are made there as it runs.
# The arguments go to the simulator (a last "-clean" first deletes what
# common/killlist.xml lists). It needs a desktop session; without one, run
# it under a virtual display: xvfb-run -a ./run.sh
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
zuk_install_packages

build=build-run
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUK_TESTS=OFF -DZUK_BENCH=OFF
cmake --build "$build" --target zuksim

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'MSG'
run.sh: no display. The simulator is a desktop program and needs a desktop
session (DISPLAY or WAYLAND_DISPLAY is not set). The build is done; to run it
without a desktop, on a virtual display:

    xvfb-run -a ./run.sh

MSG
  exit 1
fi
exec "$build/simulator/zuksim" "$@"

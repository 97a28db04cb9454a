#!/usr/bin/env bash
# The shop example on the simulator. Builds the simulator and the test
# gateway with the shop's pages and documents (into build-run/, as ./run.sh
# builds), prepares the simulator's program directory build-run/simulator as a blank
# terminal that initialises from that gateway: its state cleaned as
# "-clean" cleans it, the shop's simulated cards, barcodes and message
# answers in "common", the gateway's address seeded into its store. Then it
# runs the gateway on the loopback, over plain TCP, until interrupted; its
# log of logins and posts, build-run/shop-gateway.log, stays after it stops.
#
# In another shell, start the simulator with ./run.sh (not "-clean", which
# would remove the seeded address): 1 (the menu), then 6 initialises the
# terminal. Close the simulator's window and start it again: it opens on the
# shop's start page, served by the gateway: DOWN and OK open the sale, the
# barcode scan, the loyalty call or the end of day; each ends back there.
#
# Usage: scripts/shop_example.sh [MODEL] [GATEWAY OPTION...]. A model of
# "common/terminal.xml" (8550, 6780, 5100, ...) is written into
# "common/cv.xml" for the simulator to run as; without one, the model there
# stays. The options after it go to the test gateway as they are, to try how
# the terminal meets a gateway that is slow or will not take a post for a
# while, e.g.
#   scripts/shop_example.sh --delay-post /vas/txn 5000
#   scripts/shop_example.sh --refuse-post /vas/reconciliation 2 500
# (the first two end-of-day posts answered with status 500, the next from
# the gateway's books; 404 when no status is given, "garbage" for a reply
# the terminal cannot read). test_gateway without arguments lists them all.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
model=""
if [ $# -ge 1 ] && [[ $1 != --* ]]; then
  model=$1
  shift
fi
gateway_options=("$@")
source scripts/packages.sh
zuk_install_packages

# run.sh's build, with the tests' targets: run.sh configures it without
# them again, which rebuilds nothing.
shop=build-run
cmake -S . -B "$shop" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUK_TESTS=ON -DZUK_BENCH=OFF
cmake --build "$shop" --target zuksim test_gateway shop_gateway_data e2e_pages shop_seed tmlc

# The gateway's pages: the shop's under "/vas/shop/", and the start page of
# the system service.
pages=$shop/shop-gateway
rm -rf "$pages"
mkdir -p "$pages/vas/shop" "$pages/vas/services"
for page in start sale chip eod scan call; do
  cp "$shop/tests/resources/e2e_pages/$page.bin" "$pages/vas/shop/$page.tml"
done
cp "$shop/tests/resources/e2e_pages/idle.bin" "$pages/vas/services/idle.tml"

# A blank terminal with the shop's simulator files.
prog=$shop/simulator
for entry in $(sed -n 's/.*<direntry value="\([^"]*\)".*/\1/p' "$prog/common/killlist.xml"); do
  rm -rf "${prog:?}/$entry"
done
cp tests/resources/simulator/common/*.xml "$prog/common/"
if [ -n "$model" ]; then
  grep -q "<model value=\"$model\"" "$prog/common/terminal.xml" || { echo "no model $model in $prog/common/terminal.xml" >&2; exit 2; }
  sed -i "s|<model value=\"[^\"]*\"/>|<model value=\"$model\"/>|" "$prog/common/cv.xml"
fi

# The gateway's log (logins and posts) is begun anew with the blank
# terminal and kept after the gateway stops, for the day's posts to be read.
# The gateway answers the end of day from its books of the sales it
# approved, as a gateway would, and its log names each sale it reconciled.
log=$root/$shop/shop-gateway.log
: >"$log"
work=$(mktemp -d /tmp/shop_gateway.XXXXXX)
trap 'kill "$gateway" 2>/dev/null; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
"$shop/tests/network/media/test_gateway" --port-file "$work/port" --itid T1 --id any --password pw \
  --mode blank --log "$log" --pages "$pages" --replies "$shop/tests/network/media/shop" \
  --reconcile /vas/txn ${gateway_options[@]+"${gateway_options[@]}"} &
gateway=$!
# A gateway that refused its options has written its usage and ended.
for _ in $(seq 50); do
  [ -s "$work/port" ] && break
  kill -0 "$gateway" 2>/dev/null || break
  sleep 0.1
done
[ -s "$work/port" ] || { echo "the test gateway did not start: ${gateway_options[*]-}" >&2; exit 2; }
port=$(cat "$work/port")
# The store's trace goes to the seed's own log, shown only when it fails.
(cd "$prog" && "$root/$shop/tests/resources/shop_seed" "$port" >"$work/seed.log" 2>&1) || {
  cat "$work/seed.log" >&2
  exit 1
}
echo "shop gateway on 127.0.0.1:$port (log: $log, kept after it stops); start the simulator with ./run.sh; Ctrl-C ends the gateway"
wait "$gateway"

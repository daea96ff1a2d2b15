#!/usr/bin/env bash
# Durability runs of the real program (not part of `make test`): crash runs
# with the program and with its web process killed at random moments, a run
# with the data folder on a full disk, and a hostile page. Prints the figures
# of each and fails when one of them lost data or let the program down.
#   STRESS_RUNS=100 STRESS_MESSAGES=100000 scripts/stress.sh
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${STRESS_RUNS:-100}
messages=${STRESS_MESSAGES:-100000}
failed=()
in_display() {
  xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$@" 2> >(grep -v 'dbus-daemon\|SpiRegistry' >&2)
}
run() {
  local name=$1
  shift
  echo "=== $name"
  "$@" || failed+=("$name")
}
run "crash: program killed" in_display node bench/stress/crash.mjs "$runs" host
run "crash: web process killed" in_display node bench/stress/crash.mjs "$(( (runs + 4) / 5 ))" web
run "full disk" in_display node bench/stress/diskfull.mjs
run "hostile page" in_display node bench/stress/hostile.mjs "$messages"
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "stress: all runs kept every acknowledged write"

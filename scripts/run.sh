#!/usr/bin/env bash
# Starts the program; on a machine without a display it starts under a
# virtual X server, and without a session bus inside a session of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/trelvik
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  set -- dbus-run-session -- "$bin" "$@"
else
  set -- "$bin" "$@"
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "run: no display; starting on a virtual X server (xvfb-run)"
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
fi
exec "$@"

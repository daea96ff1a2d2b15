#!/usr/bin/env bash
# Benchmarks: prints figures measured side by side; nothing here passes or fails.
set -uo pipefail
cd "$(dirname "$0")/.."
for b in build/bench_*; do
  [ -x "$b" ] || continue
  echo "=== $(basename "$b")"
  "$b"
done
echo "=== shell (real binary under Xvfb)"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- node bench/shell.bench.mjs
echo "=== initial load (real binary under Xvfb)"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- node bench/load.bench.mjs
echo "=== memory of the process tree with 10,000 events (real binary under Xvfb; BENCH_IDLE_MS shortens the idle)"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- node bench/memory.bench.mjs
echo "=== idle CPU of every screen, the widget and the tray beside a bare WebKitGTK window (real binary under Xvfb; BENCH_WINDOW_MS sets each window)"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- node bench/idle.bench.mjs
echo "=== bulk data over IPC (real binary under Xvfb)"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- node bench/bulk.bench.mjs
echo "=== widget memory (real binary under Xvfb)"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- node bench/widget_memory.bench.mjs
echo "=== views (Chromium)"
node bench/views.bench.mjs
echo "=== notes, home and palette (Chromium)"
node bench/notes.bench.mjs
echo "=== widget (Chromium)"
node bench/widget.bench.mjs
echo "=== reminder scan (Chromium)"
node bench/reminders.bench.mjs
echo "=== toast window (real binary under Xvfb)"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- node bench/toast.bench.mjs
echo "=== automatic backup (real binary under Xvfb)"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- node bench/backup.bench.mjs
echo "=== backup format (page code in Node)"
(cd web && node --import ./e2e/register.mjs bench/backupFigures.ts)
for b in web/bench/*.bench.mjs; do
  [ -f "$b" ] || continue
  echo "=== $(basename "$b" .bench.mjs) (page)"
  node "$b"
done
if compgen -G "web/bench/*.bench.ts" >/dev/null; then
  echo "=== page (vitest bench)"
  # Only the .ts benches: the .bench.mjs files are scripts run above.
  (cd web && TZ=Europe/Moscow npx vitest bench --run bench/*.bench.ts)
fi
echo "=== import readers beside ical.js and papaparse"
(cd web && TZ=Europe/Moscow npx vitest run --config vitest.measure.config.ts --silent=false 2>&1 | grep -E "goal:|events,|rows,|rows in" )
echo "=== import readers fuzz run (10^5 inputs each)"
scripts/fuzz.sh

#!/usr/bin/env bash
# Benchmarks: prints figures measured side by side; a figure off its goal
# fails nothing. Each benchmark's output also goes into its section of
# docs/benchmarks.md. With names (`scripts/bench.sh idle reminders`) only those
# run, and only their sections are rewritten. A benchmark that fails (exits
# non-zero) fails the run and leaves its section's last good figures.
set -uo pipefail
cd "$(dirname "$0")/.."
page=docs/benchmarks.md
wanted=" $* "
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
xrun=(xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session --)
failed=()

# section NAME TITLE COMMAND...: runs it when wanted, printing as it goes and
# keeping its standard output for the page, unless it failed.
section() {
  local name=$1 title=$2
  shift 2
  [ "$wanted" = "  " ] || [[ "$wanted" == *" $name "* ]] || return 0
  echo "=== $title"
  printf '%s\n' "$title" >"$out/$name.title"
  if ! "$@" | tee "$out/$name.out"; then
    echo "=== $title: FAILED"
    rm -f "$out/$name.out"
    failed+=("$name")
  fi
}

for b in build/bench_*; do
  [ -x "$b" ] || continue
  n=$(basename "$b")
  section "${n#bench_}" "host: ${n#bench_}" "$b"
done
section shell "shell (real binary under Xvfb)" "${xrun[@]}" node bench/shell.bench.mjs
section load "initial load (real binary under Xvfb)" "${xrun[@]}" node bench/load.bench.mjs
section memory "memory of the process tree with 10,000 events (real binary under Xvfb; BENCH_IDLE_MS shortens the idle)" \
  "${xrun[@]}" node bench/memory.bench.mjs
section idle "idle CPU of every screen, the widget and the tray beside a bare WebKitGTK window (real binary under Xvfb; BENCH_WINDOW_MS sets each window)" \
  "${xrun[@]}" node bench/idle.bench.mjs
section bulk "bulk data over IPC (real binary under Xvfb)" "${xrun[@]}" node bench/bulk.bench.mjs
section widget_memory "widget memory (real binary under Xvfb)" "${xrun[@]}" node bench/widget_memory.bench.mjs
section views "views (Chromium)" node bench/views.bench.mjs
section notes "notes, home and palette (Chromium)" node bench/notes.bench.mjs
section widget "widget (Chromium)" node bench/widget.bench.mjs
section reminders "reminder scan (Chromium)" node bench/reminders.bench.mjs
section toast "toast window (real binary under Xvfb)" "${xrun[@]}" node bench/toast.bench.mjs
section backup "automatic backup (real binary under Xvfb)" "${xrun[@]}" node bench/backup.bench.mjs
section backup_format "backup format (page code in Node)" \
  bash -c 'cd web && node --import ./e2e/register.mjs bench/backupFigures.ts'
for b in web/bench/*.bench.mjs; do
  [ -f "$b" ] || continue
  n=$(basename "$b" .bench.mjs)
  section "page_$n" "$n (page)" node "$b"
done
if compgen -G "web/bench/*.bench.ts" >/dev/null; then
  # Only the .ts benches: the .bench.mjs files are scripts run above.
  section page_vitest "page (vitest bench)" \
    bash -c 'cd web && TZ=Europe/Moscow npx vitest bench --run bench/*.bench.ts'
fi
section import_readers "import readers beside ical.js and papaparse" bash -c \
  'set -o pipefail; cd web && TZ=Europe/Moscow npx vitest run --config vitest.measure.config.ts --silent=false 2>&1 | grep -E "goal:|events,|rows,|rows in"'
if [ "$wanted" = "  " ]; then
  echo "=== import readers fuzz run (10^5 inputs each)"
  scripts/fuzz.sh || failed+=(fuzz)
fi

# The page: each run section replaced in place (or added at the end) with
# when and on what it ran; the others stay as they were.
webkit=$(pkg-config --modversion webkit2gtk-4.1 2>/dev/null || echo unknown)
stamp="$(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD 2>/dev/null || echo none), $(nproc) cores, WebKitGTK $webkit"
python3 - "$page" "$out" "$stamp" <<'PY'
import os, re, sys
page, out, stamp = sys.argv[1:]
text = open(page, encoding="utf-8").read()
for f in sorted(os.listdir(out)):
    if not f.endswith(".out"):
        continue
    name = f[:-4]
    title = open(os.path.join(out, name + ".title"), encoding="utf-8").read().strip()
    body = open(os.path.join(out, f), encoding="utf-8", errors="replace").read().rstrip()
    block = (f"<!-- bench:{name} -->\n### {name}: {title}\n\n{stamp}.\n\n"
             f"```text\n{body or '(no output)'}\n```\n<!-- /bench:{name} -->")
    pattern = re.compile(rf"<!-- bench:{re.escape(name)} -->.*?<!-- /bench:{re.escape(name)} -->", re.S)
    if pattern.search(text):
        text = pattern.sub(lambda _: block, text)
    else:
        text = text.replace("<!-- bench:end -->", block + "\n\n<!-- bench:end -->")
open(page, "w", encoding="utf-8").write(text)
PY
echo "bench: wrote $(ls "$out" | grep -c '\.out$') section(s) of $page"
if [ ${#failed[@]} -gt 0 ]; then
  echo "bench: FAILED: ${failed[*]} (their sections keep the last good figures)"
  exit 1
fi

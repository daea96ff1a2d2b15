#!/usr/bin/env bash
# Coverage-guided fuzzing of the host's input readers with libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer (leak checks on).
#   scripts/fuzz.sh [runs per target, default 1000000] [target ...]
# With no target named every host target runs, then the page's readers
# ("web" names those alone).
# Seeds live in host/fuzz/corpus/<target>; what a run learns is kept in
# build-fuzz/corpus/<target>, and a finding is copied to build-fuzz/findings.
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1000000}
shift || true
all=(json args window_state accelerator asset_path sql_bind backup_name pipe_message long_texts)
targets=("${@:-${all[@]}}")
web=0
[ $# -eq 0 ] && web=1
host=()
for t in "${targets[@]}"; do
  if [ "$t" = web ]; then web=1; else host+=("$t"); fi
done
targets=("${host[@]}")

failed=0
if [ ${#targets[@]} -gt 0 ]; then
  if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: installing clang"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends clang >/dev/null
  fi
  launcher=()
  command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S host -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTRELVIK_FUZZ=ON "${launcher[@]}" >/dev/null || exit 1
  cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}" -- --no-print-directory >/dev/null || exit 1

  mkdir -p build-fuzz/findings
  export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  printf '%-14s %10s %8s %s\n' target execs seconds result
  for t in "${targets[@]}"; do
    work=build-fuzz/corpus/$t
    mkdir -p "$work"
    log=build-fuzz/fuzz_$t.log
    start=$(date +%s)
    build-fuzz/fuzz/fuzz_$t -runs="$runs" -timeout=1 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix=build-fuzz/findings/"$t"- "$work" "host/fuzz/corpus/$t" >"$log" 2>&1
    rc=$?
    secs=$(( $(date +%s) - start ))
    execs=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')
    if [ $rc -eq 0 ]; then
      result="0 crashes, 0 leaks, 0 hangs"
    else
      result="FAILED (see $log)"
      failed=1
      # A hang is timed again alone: on a loaded machine the 1 s alarm can
      # fire on an input that takes milliseconds.
      hang=$(grep -oE "build-fuzz/findings/$t-timeout-[0-9a-f]+" "$log" | tail -1)
      if [ -n "$hang" ]; then
        alone=$(build-fuzz/fuzz/fuzz_$t "$hang" 2>&1 | grep -oE 'in [0-9]+ ms' | tail -1)
        result="FAILED: a hang over 1 s (${alone:-no time} when run alone; see $log)"
      fi
    fi
    printf '%-14s %10s %8s %s\n' "$t" "${execs:-0}" "$secs" "$result"
  done
fi
[ $web -eq 1 ] || exit $failed

# The page's readers over generated inputs (each script prints its figures).
for f in web/bench/*Fuzz.ts; do
  [ -f "$f" ] || continue
  echo "=== $(basename "$f" .ts)"
  (cd web && node --import ./e2e/register.mjs "bench/$(basename "$f")") || failed=1
done
# The import readers over generated inputs (10^5 each; FUZZ_RUNS sets another number).
echo "=== import readers"
(cd web && TZ=Europe/Moscow npx vitest run --config vitest.fuzz.config.ts) || failed=1
exit $failed

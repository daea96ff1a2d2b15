#!/usr/bin/env bash
# scripts/bench.sh over a scratch tree with two host benches, one that
# prints its figures and one that prints some and then fails: the run must
# fail, rewrite the good one's section and leave the failed one's last good
# figures as they were.
set -euo pipefail
root=${1:?usage: bench_script.sh REPOSITORY}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0

mkdir -p "$dir/scripts" "$dir/docs" "$dir/build"
cp "$root/scripts/bench.sh" "$dir/scripts/"
printf '#!/bin/sh\necho "good: 2 ms"\n' >"$dir/build/bench_good"
printf '#!/bin/sh\necho "half a table"\nexit 3\n' >"$dir/build/bench_broken"
chmod +x "$dir/build/bench_good" "$dir/build/bench_broken"
section() {  # section NAME BODY: a section as the page holds it
  printf '<!-- bench:%s -->\n### %s: host: %s\n\nearlier.\n\n```text\n%s\n```\n<!-- /bench:%s -->\n' "$1" "$1" "$1" "$2" "$1"
}
{
  echo "# Benchmarks"
  section good "good: 5 ms"
  section broken "broken: 7 ms"
  echo "<!-- bench:end -->"
} >"$dir/docs/benchmarks.md"

status=0
out=$("$dir/scripts/bench.sh" good broken 2>&1) || status=$?
page=$(cat "$dir/docs/benchmarks.md")
if [ "$status" -eq 0 ]; then
  echo "the run passed with a failed benchmark:"
  echo "$out"
  failed=1
fi
grep -q "FAILED: broken" <<<"$out" || { echo "the run did not name the failed benchmark:"; echo "$out"; failed=1; }
if grep -q "half a table" <<<"$page" || ! grep -q "broken: 7 ms" <<<"$page"; then
  echo "the failed benchmark's section lost its last good figures:"
  echo "$page"
  failed=1
fi
if ! grep -q "good: 2 ms" <<<"$page" || grep -q "good: 5 ms" <<<"$page"; then
  echo "the good benchmark's section was not rewritten:"
  echo "$page"
  failed=1
fi
[ "$failed" -eq 0 ] && echo "a failed benchmark fails the run and keeps its last good figures"
exit $failed

#!/usr/bin/env bash
# Formats the tree: the page, its tests and the benches with Prettier, the
# host's C and C++ with clang-format (settings in .prettierrc.json and
# .clang-format). `--check` changes nothing and fails on a file that differs.
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
[ "${1:-}" = "--check" ] && check=true

prettier=web/node_modules/.bin/prettier
js=("web/**/*.{ts,tsx,mjs,js,json,jsonc,css}" "bench/**/*.{mjs,js}" "host/tests/**/*.mjs" "testkit/**/*.mjs")
mapfile -t cxx < <(git ls-files -- 'host/*.cpp' 'host/*.hpp' 'host/*.h' 'bench/*.cpp' 'bench/*.c' 'bench/*.hpp')

if $check; then
  "$prettier" --check --log-level warn "${js[@]}"
  clang-format --dry-run --Werror "${cxx[@]}"
  echo "format: every file as formatted (Prettier, clang-format ${cxx:+$(clang-format --version | grep -o '[0-9][0-9.]*' | head -1)})"
else
  "$prettier" --write --log-level warn "${js[@]}"
  clang-format -i "${cxx[@]}"
fi

#!/usr/bin/env bash
# The switches for tests and debugging (the environment replacing the
# updater's endpoint and key, WebDriver automation, the web inspector) follow
# the build type at every configure: one build folder configured as
# RelWithDebInfo, then as Release with the old option asked for again, then
# as Debug. Configures only; nothing is built.
set -euo pipefail
cmake=${1:?usage: build_types.sh CMAKE SOURCE_DIR}
src=${2:?usage: build_types.sh CMAKE SOURCE_DIR}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
switches=(TRELVIK_ENV_OVERRIDES TRELVIK_AUTOMATION TRELVIK_DEVTOOLS SHELL_AUTOMATION SHELL_DEVTOOLS)
failed=0

# The core library's compile definitions after configuring as build type $1.
defines() {
  "$cmake" -S "$src" -B "$dir" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE="$1" -DTRELVIK_ENV_OVERRIDES=ON --no-warn-unused-cli >/dev/null
  grep '^CXX_DEFINES' "$dir/CMakeFiles/trelvik_core.dir/flags.make"
}

expect() {  # build type, "on" or "off"
  local got
  got=$(defines "$1")
  for s in "${switches[@]}"; do
    if [[ " $got " == *" -D$s=1 "* ]]; then present=on; else present=off; fi
    if [[ $present != "$2" ]]; then
      echo "$1: $s is $present, expected $2 ($got)"
      failed=1
    fi
  done
}

expect RelWithDebInfo on
expect Release off
expect Debug on
exit $failed

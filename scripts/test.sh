#!/usr/bin/env bash
# Runs every test suite, prints each one's summary and fails if any failed.
set -uo pipefail
cd "$(dirname "$0")/.."
failed=()

step() {
  local name=$1
  shift
  echo
  echo "=== $name"
  if "$@"; then echo "=== $name: passed"; else echo "=== $name: FAILED"; failed+=("$name"); fi
}

in_display() {
  xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$@"
}

step "formatting (Prettier, clang-format)" scripts/format.sh --check
step "page dead code: unused files, exports, dependencies (knip)" bash -c 'cd web && npm run --silent knip && echo "knip: nothing unused"'
# A build with nothing changed leaves the page, its embedding and the host as
# they are (the first make brings them up to date if the tree was edited).
step "second build with nothing changed builds nothing" bash -c '
  built() { stat -c "%n %y" dist/index.html build/generated/embedded.stamp build/trelvik; }
  make -s host >/dev/null && before=$(built) && out=$(make -s host 2>&1) && after=$(built) || exit 1
  [ "$before" = "$after" ] && echo "nothing was built again" || { echo "$out"; diff <(echo "$before") <(echo "$after"); exit 1; }'
step "host unit tests (ctest)" ctest --test-dir build --output-on-failure --timeout 120
step "page unit tests (vitest)" bash -c 'cd web && TZ=Europe/Moscow npx vitest run --reporter=dot'
step "page unit tests, daylight-saving zone (vitest)" bash -c 'cd web && TZ=Europe/Berlin TRELVIK_DST=1 npx vitest run --reporter=dot --passWithNoTests'
# The Release build (make test builds it too): what is installed and shipped.
step "install and package of the Release build (DESTDIR, .deb, lintian, AppStream, installed binary)" \
  in_display env BUILD="${RELEASE_BUILD:-build-release}" scripts/package_test.sh
# The real binary in its users' locale: Russian (setup generates it), with
# the LC_ variables out of the way so LANG decides. A GTK or GLib warning on
# its standard error fails the test it came in (testkit/program.mjs). The
# locale cases (names and colours built from numbers) run in English too.
in_locale() {
  local loc=$1
  shift
  (
    for v in $(compgen -e | grep -E '^(LC_|LANGUAGE$)'); do unset "$v"; done
    export LANG="$loc"
    "$@"
  )
}
step "host end-to-end tests (real binary, WebDriver, ru_RU.UTF-8)" \
  in_locale ru_RU.UTF-8 in_display node --test --test-concurrency=1 host/tests/e2e/
step "host end-to-end locale cases in en_US.UTF-8" \
  in_locale en_US.UTF-8 in_display node --test host/tests/e2e/locale.test.mjs
# Five of the crash runs (make stress runs a hundred): the program killed at
# a random moment loses no acknowledged write. About a minute on two cores.
step "crash runs, program killed (5)" in_display node bench/stress/crash.mjs 5 host
if compgen -G "web/e2e/*.spec.ts" >/dev/null; then
  step "page end-to-end tests (Chromium)" bash -c 'cd web && node e2e/run.mjs'
fi

echo
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all test suites passed"

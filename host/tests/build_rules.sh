#!/usr/bin/env bash
# A compile error fails every make rule that builds, also when the build
# folders still hold a binary from before: a scratch copy of the tree with
# every source broken, and a stale executable in each folder. `make host`,
# `make release`, `make install` and `make deb` must each fail on the
# compiler's error and leave nothing installed or packed.
set -euo pipefail
root=${1:?usage: build_rules.sh REPOSITORY}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0

mkdir -p "$dir/tree/dist"
cp -r "$root/Makefile" "$root/host" "$root/bench" "$dir/tree/"
# A missing header ends each compile at once, whichever file comes first.
find "$dir/tree/host" -name '*.cpp' -exec sed -i '1i #include "broken-on-purpose.hpp"' {} +
for b in build build-release; do
  mkdir -p "$dir/$b"
  printf '#!/bin/sh\necho the previous build\n' >"$dir/$b/trelvik"
  chmod +x "$dir/$b/trelvik"
done

rule() {  # rule <target> [make arguments...]: must fail on the compile error
  local target=$1 out status=0
  shift
  # The page is taken as built (-o web): only the host's compile is under test.
  out=$(env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$dir/tree" -o web JOBS=2 \
    BUILD="$dir/build" RELEASE_BUILD="$dir/build-release" "$@" "$target" 2>&1) || status=$?
  if [ "$status" -eq 0 ]; then
    echo "make $target succeeded over a broken source:"
    echo "$out" | tail -5
    failed=1
  elif ! grep -q 'broken-on-purpose.hpp: No such file' <<<"$out"; then
    echo "make $target failed, but not on the compile:"
    echo "$out" | tail -5
    failed=1
  else
    echo "make $target: failed on the compile error"
  fi
}

rule host
rule release
rule install DESTDIR="$dir/root" PREFIX=/usr
if [ -e "$dir/root" ]; then
  echo "make install installed over a failed build: $(find "$dir/root" -type f | head -3)"
  failed=1
fi
rule deb
if compgen -G "$dir/build-release/*.deb" >/dev/null; then
  echo "make deb packed over a failed build"
  failed=1
fi
exit $failed

#!/usr/bin/env bash
# The CMake project's version is the one place the version is written; the
# program, the package and its AppStream entry take it from there. What
# cannot be generated from it is held to it here: the Debian changelog's
# newest entry and the page's package.json (with its lock file).
set -euo pipefail
version=${1:?usage: version_check.sh VERSION REPOSITORY}
root=${2:?usage: version_check.sh VERSION REPOSITORY}
failed=0

expect() {  # expect <what> <found>
  if [ "$2" = "$version" ]; then
    echo "$1: $2"
  else
    echo "$1 is \"$2\", the project's version is $version"
    failed=1
  fi
}

expect "the changelog's newest entry" "$(dpkg-parsechangelog -l "$root/host/cmake/changelog" -S Version)"
lock=$root/web/package-lock.json
expect "web/package.json" "$(node -p 'require(process.argv[1]).version' "$root/web/package.json")"
expect "web/package-lock.json" "$(node -p 'require(process.argv[1]).version' "$lock")"
expect "web/package-lock.json's own package" "$(node -p 'require(process.argv[1]).packages[""].version' "$lock")"
exit $failed

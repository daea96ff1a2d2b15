#!/usr/bin/env bash
# The configure line each make rule runs, read with make -n (nothing is
# built): the developers' build and `make test` treat warnings as errors,
# the users' `make install` and `make deb` do not; what is installed and
# shipped gets the distribution's hardening flags.
set -euo pipefail
root=${1:?usage: build_flags.sh REPOSITORY}
failed=0

configure() {  # configure <target> <build folder>: the cmake configure line of that folder
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -n -C "$root" "$1" 2>/dev/null | sed -e ':a' -e '/\\$/N; s/\\\n//; ta' |
    grep -E "^cmake -S host -B $2 " | head -1
}
expect() {  # expect <target> <build folder> <flag>...: each flag on its configure line
  local target=$1 dir=$2 line
  shift 2
  line=$(configure "$target" "$dir")
  for flag in "$@"; do
    if [[ " $line " != *"$flag"* ]]; then
      echo "make $target: $flag is not on the configure line of $dir: ${line:-none}"
      failed=1
    fi
  done
}

hardening=(-D_FORTIFY_SOURCE=2 -fstack-protector-strong "-Wl,-z,relro -Wl,-z,now")
expect host build " -DTRELVIK_WERROR=ON "
expect install build-release " -DTRELVIK_WERROR=OFF " "${hardening[@]}"
expect deb build-release " -DTRELVIK_WERROR=OFF " " -DTRELVIK_PACKAGE_MANAGED=ON " "${hardening[@]}"
expect test build-release " -DTRELVIK_WERROR=ON " " -DTRELVIK_PACKAGE_MANAGED=ON " "${hardening[@]}"
[ "$failed" -eq 0 ] && echo "-Werror in make host and make test only; the hardening flags in every Release build"
exit $failed

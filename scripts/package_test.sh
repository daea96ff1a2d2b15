#!/usr/bin/env bash
# The program as installed: the build folder installed into a scratch DESTDIR
# and packed as a .deb (the built binaries as they are, so `make test` builds
# nothing twice; `make deb` packs a Release build). Checks the layout, the
# desktop entry, the icons and the package's fields, then starts the
# installed binary and waits for its main window. Needs a display and a
# session bus (scripts/test.sh gives both).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
ID=ru.qorv.trelvik
VERSION=1.0.1

tmp=$(mktemp -d /tmp/trelvik-package-XXXXXX)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() {  # check <what> <command...>
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

root=$tmp/root
DESTDIR=$root cmake --install "$BUILD" --prefix /usr >/dev/null

# The layout.
for f in usr/bin/trelvik usr/lib/trelvik/webext/libtrelvik-pipe.so usr/share/applications/$ID.desktop; do
  check "installed $f" test -f "$root/$f"
done
png_size() { file -b "$1" | grep -oE '^PNG image data, [0-9]+ x [0-9]+' | grep -oE '[0-9]+ x [0-9]+'; }
for n in 16 24 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${n}x$n/apps/$ID.png
  check "hicolor ${n}x$n icon is a $n px PNG" test "$(png_size "$icon" 2>/dev/null)" = "$n x $n"
done
bundle=$BUILD/icons-out/icons
check "bundle 32x32.png" test "$(png_size "$bundle/32x32.png")" = "32 x 32"
check "bundle 128x128.png" test "$(png_size "$bundle/128x128.png")" = "128 x 128"
check "bundle 128x128@2x.png" test "$(png_size "$bundle/128x128@2x.png")" = "256 x 256"
# Six PNG images of 16, 24, 32, 48, 64 and 256 px, 32 bits each.
ico_dir=$(python3 - "$bundle/icon.ico" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
_, kind, count = struct.unpack_from("<HHH", data)
out = []
for i in range(count):
    w, h, _, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
    png = data[offset:offset + size]
    pw, ph = struct.unpack_from(">II", png, 16)
    assert png[:8] == b"\x89PNG\r\n\x1a\n" and (w or 256) == pw and (h or 256) == ph, i
    out.append(f"{pw}x{ph}/{bits}")
print(kind, " ".join(out))
EOF
)
check "icon.ico holds the six sizes ($ico_dir)" test "$ico_dir" = "1 16x16/32 24x24/32 32x32/32 48x48/32 64x64/32 256x256/32"

# The desktop entry.
entry=$root/usr/share/applications/$ID.desktop
check "desktop-file-validate accepts the entry" desktop-file-validate "$entry"
key() { sed -n "s/^$1=//p" "$entry"; }
check "Exec is the installed binary" test "$(key Exec)" = /usr/bin/trelvik
check "Icon is the themed icon's name" test "$(key Icon)" = $ID
check "Categories" test "$(key Categories)" = "Office;Calendar;"

# The package, from the same build.
(cd "$BUILD" && cpack -G DEB -B "$tmp/deb" >/dev/null)
deb=$tmp/deb/trelvik_${VERSION}_amd64.deb
check "the package is named trelvik_${VERSION}_amd64.deb" test -f "$deb"
field() { dpkg-deb -f "$deb" "$1"; }
check "Package: trelvik" test "$(field Package)" = trelvik
check "Version: $VERSION" test "$(field Version)" = $VERSION
check "Description" test "$(field Description)" = "Trelvik — трекер любых расписаний"
check "Maintainer and Section set" test -n "$(field Maintainer)" -a -n "$(field Section)"
depends=$(field Depends)
for d in fonts-noto-color-emoji libwebkit2gtk-4.1-0 libgtk-3-0 libsqlite3-0; do
  check "depends on $d" grep -q "\b$d\b" <<<"$depends"
done
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/trelvik ./usr/lib/trelvik/webext/libtrelvik-pipe.so ./usr/share/applications/$ID.desktop \
  ./usr/share/icons/hicolor/256x256/apps/$ID.png; do
  check "the package holds $f" grep -q " $f\$" <<<"$contents"
done

# The installed binary: --version starts nothing (no display needed) ...
exe=$root/usr/bin/trelvik
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$exe" --version 2>&1) || version="$version (exit $?)"
check "--version prints \"Trelvik $VERSION\" (got \"$version\")" test "$version" = "Trelvik $VERSION"

# ... and a real start shows the main window, with the icon and the class
# the desktop entry names, and loads the web extension from its installed place.
home=$tmp/home
mkdir -p "$home"/{data,config,cache,run}
chmod 700 "$home/run"
as_user() {
  HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache \
    XDG_RUNTIME_DIR=$home/run NO_AT_BRIDGE=1 "$@"
}
as_user "$exe" 2>"$tmp/stderr" &
pid=$!
win=""
for _ in $(seq 1 1200); do  # up to two minutes on a loaded machine
  win=$(xdotool search --onlyvisible --pid "$pid" --name '^Trelvik$' 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$win" ]; then
  fail "the installed binary's main window came up"
  cat "$tmp/stderr"
else
  pass "the installed binary's main window came up"
  # xprop cuts a long property short unless told its length.
  icons=$(xprop -len 1000000 -id "$win" _NET_WM_ICON | grep -oE 'Icon \([0-9]+ x [0-9]+\)' | grep -oE '[0-9]+ x' | tr -d ' x' | paste -sd ' ' || true)
  check "the window carries the icon at 16 to 256 px ($icons)" test "$icons" = "16 24 32 48 64 128 256"
  wm_class=$(xprop -id "$win" WM_CLASS | sed -n 's/.*= "[^"]*", "\([^"]*\)"/\1/p')
  check "WM_CLASS \"$wm_class\" is the entry's StartupWMClass" test "$wm_class" = "$(key StartupWMClass)"
  check "the web extension is loaded from the installed place" \
    bash -c "! grep -q 'the web extension is not loaded' '$tmp/stderr'"
  # While it runs, --version answers itself instead of handing over.
  version=$(as_user "$exe" --version 2>&1) || version="$version (exit $?)"
  check "--version beside a running instance prints \"Trelvik $VERSION\" (got \"$version\")" test "$version" = "Trelvik $VERSION"
fi
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""

echo
if [ "$failures" -gt 0 ]; then
  echo "$failures packaging check(s) failed"
  exit 1
fi
echo "all packaging checks passed"

#!/usr/bin/env bash
# The program as installed: a build folder (`make test` gives the Release
# build, what ships) installed into a scratch DESTDIR and packed as a .deb.
# Checks the layout, the desktop entry, the icons, the package's fields and
# documents (lintian, appstreamcli), then starts the binary unpacked from the
# .deb: its main window painted with the page, --version naming the package's
# build, a quiet standard error and, for a Release build, no WebDriver
# session. Needs a display and a session bus (scripts/test.sh gives both).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-release}
# Lintian warnings the package keeps, each with its reason in the README.
KEPT_WARNINGS="no-manual-page"
ID=ru.qorv.trelvik
# The version the build was configured with: the CMake project's.
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
[ -n "$VERSION" ] || { echo "FAIL: no project version in $BUILD/CMakeCache.txt"; exit 1; }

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
for f in usr/bin/trelvik usr/lib/trelvik/webext/libtrelvik-pipe.so usr/share/applications/$ID.desktop \
  usr/share/metainfo/$ID.metainfo.xml usr/share/doc/trelvik/copyright usr/share/doc/trelvik/changelog.gz; do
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
# English by default, Russian beside it, as in the AppStream entry; the comment says what the name does not.
check "Name" test "$(key Name)" = Trelvik
check "Comment in English" test "$(key Comment)" = "Tracker of any schedules"
check "Comment in Russian" test "$(key 'Comment\[ru\]')" = "Трекер любых расписаний"

# The package, from the same build.
(cd "$BUILD" && cpack -G DEB -B "$tmp/deb" >/dev/null)
deb=$tmp/deb/trelvik_${VERSION}_amd64.deb
check "the package is named trelvik_${VERSION}_amd64.deb" test -f "$deb"
field() { dpkg-deb -f "$deb" "$1"; }
check "Package: trelvik" test "$(field Package)" = trelvik
check "Version: $VERSION" test "$(field Version)" = $VERSION
check "Description's synopsis" test "$(field Description | head -1)" = "Trelvik — трекер любых расписаний"
check "Description's long text" grep -q "^ A personal desktop tracker of schedules" <<<"$(field Description)"
check "Maintainer and Section set" test -n "$(field Maintainer)" -a -n "$(field Section)"
depends=$(field Depends)
for d in fonts-noto-color-emoji libwebkit2gtk-4.1-0 libgtk-3-0 libsqlite3-0; do
  check "depends on $d" grep -q "\b$d\b" <<<"$depends"
done
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/trelvik ./usr/lib/trelvik/webext/libtrelvik-pipe.so ./usr/share/applications/$ID.desktop \
  ./usr/share/icons/hicolor/256x256/apps/$ID.png ./usr/share/metainfo/$ID.metainfo.xml \
  ./usr/share/doc/trelvik/copyright ./usr/share/doc/trelvik/changelog.gz; do
  check "the package holds $f" grep -q " $f\$" <<<"$contents"
done

# The package's documents: the copyright file names the licence of every
# package the page is built from, the changelog's newest entry is this
# version, the AppStream data validates (offline: its screenshot's address
# cannot be fetched here), and lintian finds no error and no warning beyond
# those kept, and at info level no hardening tag (the binaries are built with
# the distribution's hardening flags).
copyright=$root/usr/share/doc/trelvik/copyright
check "the copyright file has the program's notice" grep -q "^Copyright .* Qorv" "$copyright"
for p in react react-dom zustand ical.js geist; do
  check "the copyright file names $p and its licence" \
    bash -c "grep -A1 '^$p [0-9]' '$copyright' | grep -q '^License: [A-Za-z0-9]'"
done
check "the changelog's newest entry is $VERSION" \
  test "$(zcat "$root/usr/share/doc/trelvik/changelog.gz" | dpkg-parsechangelog -l - -S Version)" = "$VERSION"
if appstream=$(appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$ID.metainfo.xml" 2>&1); then
  pass "appstreamcli validate --no-net --pedantic"
else
  fail "appstreamcli validate --no-net --pedantic:"$'\n'"$appstream"
fi
lintian_out=$(lintian --no-cfg --display-level ">=info" --tag-display-limit 0 "$deb" 2>&1 || true)
errors=$(grep -E '^E: ' <<<"$lintian_out" || true)
warnings=$(grep -E '^W: ' <<<"$lintian_out" | awk '{print $3}' | sort -u | paste -sd ' ' || true)
hardening=$(grep -E '^[EWI]: ' <<<"$lintian_out" | awk '$3 ~ /^hardening-/ {print $3}' | sort -u | paste -sd ' ' || true)
check "lintian finds no error${errors:+:$'\n'$errors}" test -z "$errors"
check "lintian's warnings are the kept ones ($KEPT_WARNINGS; got: ${warnings:-none})" test "$warnings" = "$KEPT_WARNINGS"
check "lintian at info level finds no hardening tag (got: ${hardening:-none})" test -z "$hardening"

# The binary as the package ships it (stripped, from its installed place):
# --version starts nothing (no display needed) and names the package's build
# (the package manager updates it; no test switches compiled in) ...
unpacked=$tmp/unpacked
dpkg-deb -x "$deb" "$unpacked"
exe=$unpacked/usr/bin/trelvik
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$exe" --version 2>&1) || version="$version (exit $?)"
check "--version prints \"Trelvik $VERSION (package)\" (got \"$version\")" test "$version" = "Trelvik $VERSION (package)"

# ... and a real start shows the main window, with the icon and the class
# the desktop entry names, and loads the web extension from its installed place.
home=$tmp/home
mkdir -p "$home"/{data,config,cache,run}
chmod 700 "$home/run"
# How many colours an X window dump (xwd, 24 or 32 bits a pixel) holds.
xwd_colours='
import struct, sys
data = sys.stdin.buffer.read()
fields = struct.unpack_from(">25I", data)
header, width, height, bpp, stride, ncolors = fields[0], fields[4], fields[5], fields[11], fields[12], fields[19]
pixels = data[header + 12 * ncolors:][: stride * height]
step = bpp // 8
print(len({pixels[y * stride + x * step : y * stride + x * step + 3] for y in range(0, height, 2) for x in range(0, width, 2)}))
'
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
  fail "the installed binary's main window came up, titled \"Trelvik\""
  cat "$tmp/stderr"
else
  pass "the installed binary's main window came up, titled \"Trelvik\""
  # xprop cuts a long property short unless told its length.
  icons=$(xprop -len 1000000 -id "$win" _NET_WM_ICON | grep -oE 'Icon \([0-9]+ x [0-9]+\)' | grep -oE '[0-9]+ x' | tr -d ' x' | paste -sd ' ' || true)
  check "the window carries the icon at 16 to 256 px ($icons)" test "$icons" = "16 24 32 48 64 128 256"
  wm_class=$(xprop -id "$win" WM_CLASS | sed -n 's/.*= "[^"]*", "\([^"]*\)"/\1/p')
  check "WM_CLASS \"$wm_class\" is the entry's StartupWMClass" test "$wm_class" = "$(key StartupWMClass)"
  check "the web extension is loaded from the installed place" \
    bash -c "! grep -q 'the web extension is not loaded' '$tmp/stderr'"
  # Painted with the page: the window's picture holds many colours, not
  # the blank background of a window whose page never drew.
  colours=0
  for _ in $(seq 1 300); do
    colours=$(xwd -silent -id "$win" | python3 -c "$xwd_colours" 2>/dev/null || echo 0)
    [ "$colours" -ge 50 ] && break
    sleep 0.1
  done
  check "the window is painted with the page ($colours colours)" test "$colours" -ge 50
  # While it runs, --version answers itself instead of handing over.
  version=$(as_user "$exe" --version 2>&1) || version="$version (exit $?)"
  check "--version beside a running instance prints \"Trelvik $VERSION (package)\" (got \"$version\")" \
    test "$version" = "Trelvik $VERSION (package)"
fi
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""
# A start with nothing wrong says nothing on standard error.
check "a clean start writes nothing to standard error" test ! -s "$tmp/stderr"
[ -s "$tmp/stderr" ] && sed 's/^/  stderr: /' "$tmp/stderr"

no_webdriver='
import { execFileSync } from "node:child_process";
const [root, exe] = process.argv.slice(1);
const { Session } = await import(`${root}/testkit/webdriver.mjs`);
const { descendants } = await import(`${root}/testkit/program.mjs`);
const env = { ...process.env, TRELVIK_AUTOMATION: "1" };
const session = Session.start({ binary: exe, env }).then((s) => ({ id: s.id }), (e) => ({ error: e.message }));
const shown = async () => {
  for (let i = 0; i < 1200; i++) {
    try {
      return execFileSync("xdotool", ["search", "--onlyvisible", "--name", "^Trelvik$"]).length > 0;
    } catch {}
    await new Promise((r) => setTimeout(r, 100));
  }
  return false;
};
const up = shown().then((seen) => new Promise((r) => setTimeout(() => r(seen ? "shown" : "none"), 3000)));
const winner = await Promise.race([session, up]);
if (winner === "shown") console.log("no WebDriver session: the window came up and no session began");
else {
  process.exitCode = 1;
  if (winner === "none") console.log("the program started under WebDriver showed no window");
  else if (winner.error) console.log(`the WebDriver session failed otherwise: ${winner.error}`);
  else console.log(`a WebDriver session began on the Release build (${winner.id})`);
}
// The driver and the program it started, which outlive this script otherwise.
for (const pid of descendants(process.pid)) {
  try {
    process.kill(pid, "SIGKILL");
  } catch {}
}
process.exit()'
# A Release build has no automation compiled in: a WebDriver session asked
# for (with the switch test builds obey) never comes, also once the
# program's window is up, by when a test build's session has long begun.
if [ "$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$BUILD/CMakeCache.txt")" = Release ]; then
  if out=$(as_user node --input-type=module -e "$no_webdriver" "$PWD" "$exe" 2>&1); then pass "$out"; else fail "$out"; fi
fi

echo
if [ "$failures" -gt 0 ]; then
  echo "$failures packaging check(s) failed"
  exit 1
fi
echo "all packaging checks passed"

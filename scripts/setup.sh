#!/usr/bin/env bash
# Installs what is missing: Debian packages, then the page's npm packages.
# Idempotent and quiet when everything is in place.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

missing=()
while read -r pkg; do
  [ -z "$pkg" ] && continue
  # Node may come from outside Debian's packages; then its commands suffice.
  if [ "$pkg" = nodejs ] || [ "$pkg" = npm ]; then
    command -v "${pkg/nodejs/node}" >/dev/null 2>&1 && continue
  fi
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < scripts/packages.txt

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The end-to-end tests run the program in its users' locales: Russian, and
# English for a few cases. Generated only when `locale -a` lacks them, and
# kept in locale.gen so a later locale-gen keeps them too.
for loc in ru_RU en_US; do
  locale -a 2>/dev/null | grep -qx "$loc.utf8" && continue
  if [ -f /etc/locale.gen ]; then $SUDO sed -i "s/^# *\($loc.UTF-8 UTF-8\)/\1/" /etc/locale.gen; fi
  $SUDO localedef -i "$loc" -c -f UTF-8 -A /usr/share/locale/locale.alias "$loc.UTF-8"
done

# npm ci only when the lock file changed since the last install.
stamp=web/node_modules/.trelvik-lock
if [ ! -f "$stamp" ] || ! cmp -s web/package-lock.json "$stamp"; then
  echo "setup: installing the page's npm packages"
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
  cp web/package-lock.json "$stamp"
fi

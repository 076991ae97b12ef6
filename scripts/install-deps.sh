#!/usr/bin/env bash
# Installs every Debian and npm package Orbisk needs to build, run and test.
# Safe to run again: apt skips what is present, npm ci only when the lock file changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

APT_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git clang-format
  nodejs npm
  postgresql libpq-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev
  libcpp-httplib-dev nlohmann-json3-dev libsimdjson-dev libcurl4-openssl-dev curl libicu-dev libcctz-dev
  libsecret-1-dev librsvg2-dev libcairo2-dev libjpeg-dev libxml2-dev
  libswe-dev swe-basic-data
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth dbus-x11 xdg-utils xdotool imagemagick poppler-utils
  dbus gnome-keyring
  chromium
  fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji fonts-dejavu-core fontconfig
)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js may come from elsewhere than Debian (a newer one is fine); only install ours if none.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]}")
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing Debian packages: ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The private database server refuses to run as root; when Orbisk itself runs as root it
# starts the server under this system account (without it, under "nobody").
if ! getent passwd orbisk >/dev/null; then
  as_root useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin orbisk
fi

npm_install() {
  local dir=$1
  [ -f "$dir/package.json" ] || return 0
  local stamp="$dir/node_modules/.orbisk-lock"
  if [ -f "$dir/package-lock.json" ] && [ -f "$stamp" ] && cmp -s "$dir/package-lock.json" "$stamp"; then
    return 0
  fi
  echo "Installing npm packages in ${dir#$root/}"
  (cd "$dir" && npm ci --no-audit --no-fund)
  cp "$dir/package-lock.json" "$stamp"
}
npm_install "$root/web"
npm_install "$root/tests/e2e"

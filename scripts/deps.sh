#!/usr/bin/env bash
# Installs what building and testing Quillary needs on Debian 12; safe to run again.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

APT_PACKAGES=(
  build-essential cmake pkg-config git
  libgtest-dev googletest
  libwebkit2gtk-4.1-dev libbrotli-dev brotli libdeflate-dev
  libcurl4-openssl-dev libsecret-1-dev nlohmann-json3-dev
  xvfb xauth webkit2gtk-driver
  xclip xdotool # the X clipboard and the error box of the desktop tests
  gnome-keyring libsecret-tools dbus dbus-x11
  chromium xdg-user-dirs xdg-utils openssl
  postgresql postgresql-contrib
  nodejs libidn2-dev clang-format
  python3-fonttools python3-brotli # cut the icon font down to the icons in use
)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  if [ "$(id -u)" = 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Missing Debian packages. Run as root:" >&2
    echo "  apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

# Interface packages: reinstall only when the lock file changed since the last install.
cd "$here/interface"
stamp=node_modules/.lock-stamp
want="$(sha256sum package-lock.json | cut -d' ' -f1)"
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
  npm ci --no-audit --no-fund
  echo "$want" > "$stamp"
fi

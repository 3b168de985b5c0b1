#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the game need.
# Quiet when everything is already there; apt-get runs only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libvorbis-dev
  libimgui-dev libstb-dev
  libcurl4-openssl-dev libsqlite3-dev zlib1g-dev libcrypt-dev libssl-dev
  libfontconfig-dev libfreetype-dev libpng-dev
  libcpp-httplib-dev
  fonts-ipafont-gothic fonts-dejavu-core
  xvfb xdotool x11-utils imagemagick
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

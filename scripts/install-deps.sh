#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the program needs, and
# packing it as a .deb and checking that package (dpkg-shlibdeps, the metadata validators,
# lintian, man for the manual page).
# Safe to run again: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake
  qt6-base-dev libqcustomplot-dev libqcustomplot2.1-qt6
  libeigen3-dev libhwy-dev libpolyclipping-dev libgtest-dev libbenchmark-dev
  fonts-noto-cjk fonts-dejavu-core
  xvfb xauth imagemagick xdotool
  xdg-utils
  dpkg-dev file desktop-file-utils appstream lintian man-db
  qt6-translations-l10n
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian packages Quorlix needs to build, test and run.
# Checks first what is present, so a second run takes a moment.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache mold
  qt6-base-dev libgl-dev libxcb1-dev
  zlib1g-dev libpng-dev libtiff-dev libjpeg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 fonts-dejavu-core fonts-comic-neue
  clang libclang-rt-14-dev
  xvfb xauth
  libx11-dev libxtst-dev libxrandr-dev openbox
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

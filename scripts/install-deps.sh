#!/usr/bin/env bash
# Installs the Debian packages that building, testing, packaging and benchmarking need.
# Only what is missing is installed, so a machine that has everything is left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  zlib1g-dev libdeflate-dev libicu-dev libgtest-dev googletest
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  clang libclang-rt-14-dev clang-format
  zip unzip python3 time
  xvfb xauth x11-utils imagemagick
  dpkg-dev fakeroot lintian desktop-file-utils shared-mime-info
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 nsis xdotool
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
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

#!/usr/bin/env bash
# Installs the compiler, build tools, Qt 6 and the test libraries from Debian's
# packages. Runs as root or through sudo; does nothing when all is present.
# With --test it also installs what only the tests use: a real print spooler
# (CUPS with the cups-pdf printer) and the PDF readers that check its output.
set -euo pipefail
packages=(
  g++ cmake ninja-build ccache
  qt6-base-dev qt6-svg-dev libgl-dev libemf2svg-dev libchm-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation
  clang libclang-rt-14-dev
)
if [ "${1:-}" = "--test" ]; then
  # The clipboard test between two processes runs on a real X server.
  packages+=(xvfb xauth xclip cups printer-driver-cups-pdf poppler-utils)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"

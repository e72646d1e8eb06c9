#!/usr/bin/env bash
# Installs from Debian's packages what one use of the checkout needs:
#   editor  (default) build and run the editor
#   test    the editor's needs plus the test and benchmark libraries, an X
#           server, a print spooler and PDF readers
#   fuzz    the editor's needs plus clang and its fuzzing runtime
# Runs as root or through sudo; does nothing when all is present.
set -euo pipefail
profile="${1:-editor}"
packages=(
  g++ cmake ninja-build ccache
  qt6-base-dev qt6-svg-dev libgl-dev libemf2svg-dev libwmf-dev libchm-dev zlib1g-dev
  fonts-dejavu-core fonts-liberation
)
case "$profile" in
  editor) ;;
  # The tests also start a real X server (the clipboard between two
  # programs) and a real print spooler whose PDF output they read back; the
  # desktop files are checked with the freedesktop tools after an install
  # (xdg-mime asks GLib's gio, from libglib2.0-bin, for a file's type).
  # PDF export is checked in compact and Type 1 faces by a second reader
  # (mupdf) and a structural check (qpdf).
  test) packages+=(libgtest-dev libgmock-dev libbenchmark-dev
                   xvfb xauth xclip cups printer-driver-cups-pdf poppler-utils
                   shared-mime-info xdg-utils libglib2.0-bin
                   fonts-urw-base35 mupdf-tools qpdf) ;;
  fuzz) packages+=(clang libclang-rt-14-dev) ;;
  *) echo "usage: $0 [editor|test|fuzz]" >&2; exit 2 ;;
esac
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

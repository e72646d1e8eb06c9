#!/usr/bin/env bash
# Installs what is needed, builds the editor and starts it, on the given
# diagram file or on the bundled example.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh" editor
build="${QUILLMAP_BUILD_DIR:-$root/build}"
# Tests and benchmarks stay off: their libraries are not installed for the editor.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMAP_TESTS=OFF -DQUILLMAP_BENCH=OFF
cmake --build "$build" --target quillmap
# Without a display Qt stops the program with a word about platform plugins
# that does not say what is missing.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: built $build/quillmap, but there is no display to open its window on (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
  echo "Start it from a desktop session, or with a virtual X server: xvfb-run -a bash scripts/run.sh" >&2
  exit 1
fi
file="${1:-$root/examples/flowchart.dgr}"
if [ -f "$file" ]; then
  exec "$build/quillmap" "$file"
fi
exec "$build/quillmap"

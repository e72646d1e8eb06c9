#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test on Qt's
# offscreen platform (no display needed). Fails when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
# A real print spooler for the printing tests: cupsd with a cups-pdf queue as
# the default printer. When it cannot start, the spooler test says so and skips.
start_print_spooler() {
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo -n"; fi
  if ! lpstat -r 2>/dev/null | grep -qx "scheduler is running"; then
    $sudo /usr/sbin/cupsd || { echo "cupsd could not start: printing through the spooler is not tested" >&2; return 0; }
    for _ in $(seq 1 40); do
      lpstat -r 2>/dev/null | grep -qx "scheduler is running" && break
      sleep 0.25
    done
  fi
  if ! lpstat -p QuillmapPDF >/dev/null 2>&1; then
    $sudo lpadmin -p QuillmapPDF -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd -E </dev/null 2>/dev/null || true
  fi
  $sudo lpadmin -d QuillmapPDF </dev/null || true
}
start_print_spooler
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
# Real component streams written by other programs, when a checkout of the
# shared test data sits beside this one; the reader must parse them all.
if [ -z "${QUILLMAP_DFM_DIR:-}" ] && [ -d ../shared/testdata/dfm ]; then
  export QUILLMAP_DFM_DIR="$(cd ../shared/testdata/dfm && pwd)"
fi
build="${QUILLMAP_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMAP_TESTS=ON -DQUILLMAP_BENCH=ON
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j2
if [ -x "$build/bench/quillmap_bench" ]; then
  # Benchmarks run briefly so they cannot rot; figures come from a full run.
  "$build/bench/quillmap_bench" --benchmark_min_time=0.01 >/dev/null
fi

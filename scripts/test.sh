#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test on Qt's
# offscreen platform (no display needed). Fails when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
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

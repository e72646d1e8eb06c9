#!/usr/bin/env bash
# Builds the file-reader fuzz target with clang (address checks, UBSan with
# float-to-integer overflow) and runs it on a copy of the seed corpus.
#   scripts/fuzz.sh [seconds]        (default 600)
# Findings are written to build-fuzz/findings/; add each, once mended, to
# fuzz/corpus so the normal test run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh fuzz
seconds="${1:-600}"
build=build-fuzz
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILLMAP_FUZZ=ON -DQUILLMAP_TESTS=OFF -DQUILLMAP_BENCH=OFF
fi
ninja -C "$build" quillmap_fuzz_load
mkdir -p "$build/corpus" "$build/findings"
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
# -timeout: one input that takes longer is a hang (the angle loops once took
# forever). Every input takes milliseconds; the margin is for a busy machine,
# where 5 seconds once passed on a tiny input that was merely not scheduled.
exec "$build/quillmap_fuzz_load" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
  -dict=fuzz/diagram.dict -artifact_prefix="$build/findings/" -print_final_stats=1 \
  "$build/corpus" fuzz/corpus

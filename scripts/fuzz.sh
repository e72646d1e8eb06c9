#!/usr/bin/env bash
# Builds a fuzz target with clang (address checks, UBSan with float-to-integer
# overflow) and runs it on a copy of its seed corpus.
#   scripts/fuzz.sh [target] [seconds]     (default: load, 600 seconds)
#   scripts/fuzz.sh --list                 the targets
# A target <short> has its entry in fuzz/*Fuzz.cpp and its seeds in
# fuzz/corpus/<short>/. Findings are written to build-fuzz/findings/<short>/;
# add each, once mended, to the target's corpus so the normal test run
# replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=()
for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi
target=load
if [ $# -gt 0 ] && ! [[ "$1" =~ ^[0-9]+$ ]]; then
  target="$1"
  shift
fi
seconds="${1:-600}"
if [ ! -d "fuzz/corpus/$target" ]; then
  echo "unknown fuzz target '$target'; the targets are: ${targets[*]}" >&2
  exit 2
fi
bash scripts/install-deps.sh fuzz
build=build-fuzz
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILLMAP_FUZZ=ON -DQUILLMAP_TESTS=OFF -DQUILLMAP_BENCH=OFF
fi
ninja -C "$build" "quillmap_fuzz_$target"
mkdir -p "$build/corpus/$target" "$build/findings/$target"
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
# The diagram text targets share a dictionary of the format's words.
dict=()
if [ -f "fuzz/$target.dict" ]; then
  dict=(-dict="fuzz/$target.dict")
elif [ "$target" = load ] || [ "$target" = roundtrip ] || [ "$target" = clipboard ]; then
  dict=(-dict=fuzz/diagram.dict)
fi
# -timeout: one input that takes longer is a hang (the angle loops once took
# forever). Every input takes milliseconds; the margin is for a busy machine,
# where 5 seconds once passed on a tiny input that was merely not scheduled.
exec "$build/quillmap_fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
  "${dict[@]}" -artifact_prefix="$build/findings/$target/" -print_final_stats=1 \
  "$build/corpus/$target" "fuzz/corpus/$target"

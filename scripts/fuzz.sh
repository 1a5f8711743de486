#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 60),
# seeded from fuzz/corpus. Any crash fails the run and leaves its input in
# build-fuzz/artifacts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
dir="$root/build-fuzz"
CC=clang-14 CXX=clang++-14 bash "$root/scripts/build.sh" "$dir" -DVALUECHART_FUZZ=ON -DVALUECHART_TESTS=OFF \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
mkdir -p "$dir/artifacts"
for target in "$dir"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  work="$dir/corpus/$name"
  mkdir -p "$work"
  seeds="$root/fuzz/corpus/$name"
  echo "fuzz: $name for ${seconds}s"
  (cd "$dir/artifacts" && QT_QPA_PLATFORM=offscreen "$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/$name-" "$work" $( [ -d "$seeds" ] && echo "$seeds" ) 2>&1 | tail -n 12)
done

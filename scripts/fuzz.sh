#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (only them: target valuechart_fuzzers)
# and runs each fuzz_* executable for SECONDS (default 60), seeded from
# fuzz/corpus/<name>. A crash, sanitizer report, leak or hang fails the run with
# a non-zero exit and leaves the input in build-fuzz/artifacts.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
dir="$root/build-fuzz"

if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 -DVALUECHART_FUZZ=ON -DVALUECHART_TESTS=OFF >/dev/null
fi
cmake --build "$dir" --target valuechart_fuzzers

mkdir -p "$dir/artifacts" "$dir/logs"
failed=()
ran=0
for target in "$dir"/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  work="$dir/corpus/$name"
  mkdir -p "$work"
  seeds=()
  [ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
  dict=()
  for candidate in "$root"/fuzz/*/"$name.dict" "$root/fuzz/$name.dict"; do
    [ -f "$candidate" ] && dict=("-dict=$candidate")
  done
  log="$dir/logs/$name.log"
  echo "fuzz: $name for ${seconds}s"
  status=0
  (cd "$dir/artifacts" && QT_QPA_PLATFORM=offscreen "$target" -max_total_time="$seconds" \
    -timeout=10 -print_final_stats=1 -artifact_prefix="$dir/artifacts/$name-" \
    "${dict[@]}" "$work" "${seeds[@]}") >"$log" 2>&1 || status=$?
  tail -n 12 "$log"
  ran=$((ran + 1))
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $name FAILED (exit $status), full log in $log"
    failed+=("$name")
  fi
done

if [ "$ran" -eq 0 ]; then
  echo "fuzz: no fuzz_* executable under $dir/fuzz"
  exit 1
fi
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: failed: ${failed[*]}"
  exit 1
fi
echo "fuzz: $ran target(s) ran clean"

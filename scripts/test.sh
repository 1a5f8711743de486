#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the CTest suite,
# clang-tidy over the same build, the suite again under AddressSanitizer +
# UndefinedBehaviorSanitizer, and a short run of each fuzz target. Stops at
# the first failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
bash "$root/scripts/setup.sh"

echo "== build and test"
bash "$root/scripts/build.sh" "$root/build" -DVALUECHART_TESTS=ON
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

echo "== lint (clang-format and clang-tidy)"
bash "$root/scripts/lint.sh" "$root/build"

echo "== build and test with AddressSanitizer + UndefinedBehaviorSanitizer"
bash "$root/scripts/build.sh" "$root/build-asan" -DVALUECHART_TESTS=ON -DVALUECHART_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"

echo "== fuzz (short run)"
bash "$root/scripts/fuzz.sh" 20

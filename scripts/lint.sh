#!/usr/bin/env bash
# Checks that each library includes only the layers it may use
# (scripts/check_includes.py), our C++ sources against the root
# .clang-format and, unless --format-only is given, .clang-tidy (over
# BUILD_DIR's compile database, default build/, configured first when it has
# none). Prints the offending places and exits non-zero on any.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
format_only=0
if [ "${1:-}" = --format-only ]; then
  format_only=1
  shift
fi
build=${1:-$root/build}
cd "$root"
python3 scripts/check_includes.py "$root"
folders=(platform valuefile ui app tests bench fuzz)

mapfile -d '' sources < <(find "${folders[@]}" \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
clang-format --dry-run -Werror "${sources[@]}"

if [ "$format_only" -eq 0 ]; then
  if [ ! -f "$build/compile_commands.json" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DVALUECHART_TESTS=ON >/dev/null
  fi
  # clang-tidy parses with clang, which does not know every warning option
  # g++ is given (-Wno-restrict); those are not ours to check here.
  run-clang-tidy-14 -p "$build" -quiet -j "$(nproc)" -extra-arg=-Wno-unknown-warning-option \
    "^$root/($(IFS='|'; echo "${folders[*]}"))/.*\.cpp$" >"$build/clang-tidy.log" 2>&1 || {
    grep -E '(warning|error): ' "$build/clang-tidy.log" | sort -u
    exit 1
  }
fi

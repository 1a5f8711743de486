#!/usr/bin/env bash
# Checks our C++ sources against the root .clang-format and, unless
# --format-only is given, .clang-tidy (over BUILD_DIR's compile database,
# default build/). Prints the offending places and exits non-zero on any.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
format_only=0
if [ "${1:-}" = --format-only ]; then
  format_only=1
  shift
fi
build=${1:-$root/build}
cd "$root"
folders=(platform valuefile ui app tests bench fuzz)

mapfile -d '' sources < <(find "${folders[@]}" \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
clang-format --dry-run -Werror "${sources[@]}"

if [ "$format_only" -eq 0 ]; then
  run-clang-tidy-14 -p "$build" -quiet -j "$(nproc)" \
    "^$root/($(IFS='|'; echo "${folders[*]}"))/.*\.cpp$" >"$build/clang-tidy.log" 2>&1 || {
    grep -E '(warning|error): ' "$build/clang-tidy.log" | sort -u
    exit 1
  }
fi

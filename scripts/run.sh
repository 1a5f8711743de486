#!/usr/bin/env bash
# Installs what is missing, builds, and starts valuechart in the current
# directory, so that it reads this directory's output.csv.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build" -DVALUECHART_TESTS=ON >/dev/null
exec "$root/build/app/valuechart"

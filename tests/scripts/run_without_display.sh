#!/usr/bin/env bash
# scripts/run.sh with no display at all, and with one that does not answer:
# one line that says so and how to run anyway, a failing exit, and no build.
# Usage: run_without_display.sh RUN_SH
set -uo pipefail
run_sh=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for display in "" ":4711"; do
  output=$(cd "$work" && env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" \
    bash "$run_sh" 2>&1)
  status=$?
  lines=$(printf '%s\n' "$output" | wc -l)
  if [ "$status" -eq 0 ] || [ "$lines" -ne 1 ] || [[ "$output" != *"xvfb-run -a"* ]]; then
    echo "DISPLAY='$display': exit $status, $lines line(s):"
    printf '%s\n' "$output"
    failed=1
  fi
done
exit "$failed"

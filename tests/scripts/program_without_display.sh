#!/usr/bin/env bash
# The program with no display at all, with an X display that does not answer
# and with a Wayland socket that is not there: one line on standard error that
# names DISPLAY and WAYLAND_DISPLAY and how to run under xvfb-run, exit
# status 1 (not a signal, so no core dump), and nothing on standard output.
# Usage: program_without_display.sh PROGRAM
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
check() {
  local name=$1
  shift
  (cd "$work" && env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work" \
    "$@" "$program" >"$work/out" 2>"$work/err")
  local status=$?
  local lines
  lines=$(wc -l <"$work/err")
  local said
  said=$(cat "$work/err")
  if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || [ -s "$work/out" ] ||
    [[ "$said" != *"DISPLAY"* ]] || [[ "$said" != *"WAYLAND_DISPLAY"* ]] ||
    [[ "$said" != *"xvfb-run -a valuechart"* ]]; then
    echo "$name: exit $status, $lines line(s) on stderr:"
    cat "$work/err" "$work/out"
    failed=1
  fi
}
check "nothing set"
check "X display that does not answer" env DISPLAY=:4711
check "Wayland socket that is not there" env WAYLAND_DISPLAY=wayland-4711
check "X11 asked for by name" env QT_QPA_PLATFORM=xcb DISPLAY=:4711
check "both asked for" env "QT_QPA_PLATFORM=wayland;xcb" DISPLAY=:4711 WAYLAND_DISPLAY=wayland-4711
exit "$failed"

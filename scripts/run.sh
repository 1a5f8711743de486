#!/usr/bin/env bash
# Installs what is missing, builds, and starts valuechart in the current
# directory, so that it reads this directory's output.csv. Without a display
# to show the window on it says so, and how to run anyway, before anything.
# It installs and builds the program alone, in a tree of its own (build-run),
# so that it neither waits for the tests nor disturbs scripts/test.sh's tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# A display is there when the Wayland socket or the X server answers; a
# platform chosen by QT_QPA_PLATFORM other than these two is the caller's.
has_display() {
  local platform=${QT_QPA_PLATFORM:-}
  case "$platform" in
    "" | xcb* | wayland*) ;;
    *) return 0 ;;
  esac
  if [ "${platform#xcb}" = "$platform" ] && [ -n "${WAYLAND_DISPLAY:-}" ]; then
    local socket=$WAYLAND_DISPLAY
    [ "${socket#/}" != "$socket" ] || socket="${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/$socket"
    [ -S "$socket" ] && return 0
  fi
  if [ "${platform#wayland}" = "$platform" ] && [ -n "${DISPLAY:-}" ]; then
    command -v xdpyinfo >/dev/null || return 0
    xdpyinfo >/dev/null 2>&1 && return 0
  fi
  return 1
}

if ! has_display; then
  hint="xvfb-run -a bash $0"
  command -v xvfb-run >/dev/null || hint="sudo apt-get install xvfb && $hint"
  echo "run: no display answers (DISPLAY=${DISPLAY:-unset}, WAYLAND_DISPLAY=${WAYLAND_DISPLAY:-unset}); to run without one: $hint" >&2
  exit 1
fi
bash "$root/scripts/setup.sh" --run
echo "run: building in $root/build-run"
bash "$root/scripts/build.sh" "$root/build-run" -DVALUECHART_TESTS=OFF
exec "$root/build-run/app/valuechart"

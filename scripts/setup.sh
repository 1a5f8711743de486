#!/usr/bin/env bash
# Installs the Debian packages valuechart needs. Quiet and quick when all are
# present.
# Usage: setup.sh          everything that building, testing, benchmarking,
#                          fuzzing and packaging need (scripts/test.sh)
#        setup.sh --run    only what building and running the program needs
#                          (scripts/run.sh)
set -euo pipefail

# Building the program and showing its window the way it is meant to look:
# the title's and labels' fonts, and Qt's plugins for the icon and Wayland.
run_packages=(
  cmake ninja-build g++
  qt6-base-dev qt6-base-dev-tools libgl-dev libqt6svg6 qt6-wayland
  fonts-liberation fonts-dejavu-core
)
# The tests, lint, sanitizers, fuzzing, benchmarks and the package on top.
developer_packages=(
  clang-14 libclang-rt-14-dev clang-format clang-tidy
  qt6-base-private-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils imagemagick openbox
  weston xwayland
  desktop-file-utils appstream dpkg-dev file util-linux python3 lintian man-db
)

case "${1:-}" in
  "") packages=("${run_packages[@]}" "${developer_packages[@]}") ;;
  --run) packages=("${run_packages[@]}") ;;
  *)
    echo "usage: $0 [--run]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

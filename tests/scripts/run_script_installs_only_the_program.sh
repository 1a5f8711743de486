#!/usr/bin/env bash
# scripts/run.sh on a machine that has nothing: it installs only what
# building and running the program needs, configures a tree of its own with
# the tests off, and starts the program in the caller's directory; while
# scripts/setup.sh without options, as scripts/test.sh calls it, still
# installs everything. apt-get, dpkg-query, sudo and cmake are stand-ins that
# record what they were asked; the CMake options run.sh gave are then tried
# on a real configure, which must leave the tests out.
# Usage: run_script_installs_only_the_program.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/root/scripts" "$work/bin" "$work/caller"
cp "$source_dir"/scripts/*.sh "$work/root/scripts/"
log=$work/log

cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
echo -n not-installed
STUB
cat >"$work/bin/sudo" <<'STUB'
#!/usr/bin/env bash
exec "$@"
STUB
cat >"$work/bin/apt-get" <<STUB
#!/usr/bin/env bash
[ "\$1" = update ] || echo "apt-get \$*" >>"$log"
STUB
cat >"$work/bin/xdpyinfo" <<'STUB'
#!/usr/bin/env bash
exit 0
STUB
# A configure records its options; a build leaves a program that records
# where it was started.
cat >"$work/bin/cmake" <<STUB
#!/usr/bin/env bash
if [ "\$1" = --build ]; then
  mkdir -p "\$2/app"
  printf '#!/usr/bin/env bash\necho "started in \$PWD" >>"$log"\n' >"\$2/app/valuechart"
  chmod +x "\$2/app/valuechart"
else
  echo "cmake \$*" >>"$log"
fi
STUB
chmod +x "$work"/bin/*

failed=0
fail() {
  echo "$1"
  echo "--- what was asked:"
  cat "$log"
  failed=1
}
installed() { grep '^apt-get install' "$log" | tr ' ' '\n'; }

(cd "$work/caller" && env PATH="$work/bin:$PATH" DISPLAY=:99 bash "$work/root/scripts/run.sh" \
  >"$work/run.out" 2>&1) || fail "run.sh failed: $(cat "$work/run.out")"
for needed in cmake ninja-build g++ qt6-base-dev libqt6svg6 qt6-wayland; do
  installed | grep -qx "$needed" || fail "run.sh does not install $needed"
done
for developer in clang-14 clang-tidy qt6-base-private-dev libgtest-dev libbenchmark-dev xvfb \
  weston lintian imagemagick; do
  installed | grep -qx "$developer" && fail "run.sh installs the developer package $developer"
done
configure=$(grep '^cmake -S' "$log")
[[ "$configure" == *" -B $work/root/build-run "* ]] || fail "run.sh configures elsewhere: $configure"
[[ "$configure" == *"-DVALUECHART_TESTS=OFF"* ]] || fail "run.sh builds the tests: $configure"
grep -qx "started in $work/caller" "$log" || fail "run.sh did not start the program in the caller's directory"

: >"$log"
env PATH="$work/bin:$PATH" bash "$work/root/scripts/setup.sh" >/dev/null 2>&1 ||
  fail "setup.sh failed"
for everything in cmake qt6-base-dev clang-14 libgtest-dev qt6-base-private-dev xvfb weston \
  lintian; do
  installed | grep -qx "$everything" || fail "setup.sh does not install $everything"
done

# The options run.sh gives, on a real configure of this source tree.
options=$(printf '%s\n' "$configure" | tr ' ' '\n' | grep '^-D')
# shellcheck disable=SC2086
if ! cmake -S "$source_dir" -B "$work/tree" -G Ninja $options >"$work/configure.log" 2>&1; then
  fail "the run tree does not configure: $(cat "$work/configure.log")"
else
  targets=$(ninja -C "$work/tree" -t targets all)
  if grep -qE '^tests/' <<<"$targets"; then
    fail "the run tree builds tests"
  fi
  if ! grep -q '^app/valuechart:' <<<"$targets"; then
    fail "the run tree does not build the program"
  fi
fi
exit "$failed"

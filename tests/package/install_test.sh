#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, installs it with apt, starts the installed
# program from another folder and checks that it finds its resources there, then purges the
# package and checks that nothing of it is left. It installs a package, so it needs root; it
# leaves the machine as it found it (packages apt pulled in for it are purged again).
#
# Usage: tests/package/install_test.sh [BUILD_DIR]
#   With no argument it builds the package in a tree of its own (scripts/package-deb.sh);
#   given a tree already built with the package's settings, it packs that one as it is
#   (test.sh passes build/test, which the suite has just built and run).
set -uo pipefail
PACKAGE_ARGS=()
if [ $# -gt 0 ]; then PACKAGE_ARGS=(--from "$(realpath -m "$1")"); fi
cd "$(dirname "$0")/../.." || exit 1

NAME=statphys-lab
BIN=/usr/bin/statphys-lab
DATA=/usr/share/statphys-lab
# Everything the package puts outside its own data folder, checked after install and removal.
SYSTEM_FILES=(
  "$BIN"
  "$DATA/theory.pdf"
  "$DATA/lessons/ideal_gas.statphys.json"
  "$DATA/lessons/drawn_vessel.statphys.json"
  /usr/share/applications/statphys-lab.desktop
  /usr/share/mime/packages/statphys-lab.xml
  /usr/share/metainfo/org.statphyslab.StatPhysLab.metainfo.xml
  /usr/share/icons/hicolor/48x48/apps/statphys-lab.png
  /usr/share/icons/hicolor/256x256/apps/statphys-lab.png
  /usr/share/icons/hicolor/scalable/apps/statphys-lab.svg
  /usr/share/man/man1/statphys-lab.1.gz
  /usr/share/doc/statphys-lab/copyright
)
START_SECONDS=4

passed=0
failed=0
check() {   # check "what" command...
  local what="$1"
  shift
  if "$@"; then
    echo "PASS: $what"
    passed=$((passed + 1))
  else
    echo "FAIL: $what"
    failed=$((failed + 1))
  fi
}
finish() {
  echo "install_test: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

if [ "$(id -u)" -ne 0 ]; then
  echo "install_test: needs root to install the package"
  exit 1
fi
if dpkg-query -W -f='${Status}' "$NAME" 2>/dev/null | grep -q "install ok installed"; then
  echo "install_test: $NAME is already installed here; not touching it"
  failed=1
  finish
fi

work="$(mktemp -d)"
packages_before="$work/packages-before"
dpkg-query -W -f='${binary:Package}\n' | sort >"$packages_before"
hidden="$DATA/images.hidden-by-install-test"
app_pid=""

# On any way out: stop the program, give back the pictures, remove the package and whatever
# apt installed along with it.
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; fi
  if [ -d "$hidden" ]; then mv "$hidden" "$DATA/images"; fi
  if dpkg-query -W -f='${Status}' "$NAME" 2>/dev/null | grep -q "installed"; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "$NAME" >/dev/null 2>&1
  fi
  local added
  added="$(dpkg-query -W -f='${binary:Package}\n' | sort | comm -13 "$packages_before" -)"
  if [ -n "$added" ]; then
    echo "install_test: purging what apt installed for the package: $added"
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q $added >/dev/null 2>&1
  fi
}
trap 'cleanup; rm -rf "$work"' EXIT

# Starts the installed program from an unrelated folder with no display, lets it run for
# START_SECONDS and stops it. Sets run_alive (0 when it was still running) and leaves its
# standard output in $work/stdout.
run_installed() {
  (cd "$work" && QT_QPA_PLATFORM=offscreen exec "$BIN" >"$work/stdout" 2>"$work/stderr") &
  app_pid=$!
  sleep "$START_SECONDS"
  run_alive=1
  if kill -0 "$app_pid" 2>/dev/null; then run_alive=0; fi
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=""
  echo "--- standard output of the run:"
  cat "$work/stdout"
  echo "---"
}

echo "== build"
if ! scripts/package-deb.sh "${PACKAGE_ARGS[@]}" >"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log"
  echo "FAIL: scripts/package-deb.sh"
  failed=$((failed + 1))
  finish
fi
deb="$(tail -n 1 "$work/build.log")"
echo "package: $deb"
check "file name is ${NAME}_<version>_<arch>.deb" \
  test "$(basename "$deb")" = "${NAME}_$(dpkg-deb -f "$deb" Version)_$(dpkg --print-architecture).deb"

echo "== lintian"
lintian --fail-on error "$deb" 2>&1 | grep -v '^running with root privileges'
lintian_status=${PIPESTATUS[0]}
check "lintian reports no errors" test "$lintian_status" -eq 0

echo "== install"
if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$work/apt.log" 2>&1; then
  tail -n 20 "$work/apt.log"
  echo "FAIL: apt-get install"
  failed=$((failed + 1))
  finish
fi
check "dpkg lists the program" sh -c "dpkg -L $NAME | grep -qx $BIN"
missing_files=()
for f in "${SYSTEM_FILES[@]}"; do [ -f "$f" ] || missing_files+=("$f"); done
check "installed files present${missing_files[*]:+ (missing: ${missing_files[*]})}" \
  test ${#missing_files[@]} -eq 0
check "installed desktop entry validates" \
  sh -c "[ -z \"\$(desktop-file-validate /usr/share/applications/statphys-lab.desktop)\" ]"
check "man finds the manual page" sh -c "man -w $NAME | grep -q man1/statphys-lab.1"

echo "== start the installed program from $work"
run_installed
check "still running after ${START_SECONDS} s" test "$run_alive" -eq 0
# The authors' page prints one line per picture it cannot load, naming the file: an empty
# standard output means the installed program found its pictures under $DATA.
check "no picture reported missing" test ! -s "$work/stdout"

echo "== the same start with $DATA/images hidden (the check above must be able to fail)"
mv "$DATA/images" "$hidden"
run_installed
mv "$hidden" "$DATA/images"
check "still running without its pictures" test "$run_alive" -eq 0
check "missing author picture reported" grep -q "$DATA/images/author1" "$work/stdout"

echo "== purge"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "$NAME" >"$work/apt.log" 2>&1
check "apt-get purge succeeds" test $? -eq 0
check "dpkg no longer knows the package" sh -c "! dpkg -L $NAME >/dev/null 2>&1"
left=()
for f in "${SYSTEM_FILES[@]}" "$DATA" /usr/share/doc/statphys-lab; do
  [ -e "$f" ] && left+=("$f")
done
check "nothing of it left${left[*]:+ (left: ${left[*]})}" test ${#left[@]} -eq 0

trap - EXIT
cleanup
check "installed packages as before the test" \
  sh -c "dpkg-query -W -f='\${binary:Package}\n' | sort | cmp -s '$packages_before' -"
rm -rf "$work"
finish

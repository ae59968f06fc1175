#!/usr/bin/env bash
# scripts/package-deb.sh --from packs a tree as it is, so it must refuse one that was configured
# otherwise than the package (another prefix compiles another resource path into the program,
# other flags drop the hardening). Each case writes a CMake cache that differs from the
# package's settings in one entry and checks that the refusal names that entry; a cache that
# matches must get past the check (it then fails in CPack, as the fake tree has nothing to pack).
#
# Usage: tests/package/pack_from_check.sh SOURCE_DIR
set -uo pipefail
cd "$1" || exit 1
# shellcheck source=../../scripts/deb-build-flags.sh
. scripts/deb-build-flags.sh

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# make_tree DIR NAME=VALUE...: a fake build tree whose cache holds the package's settings with
# the given entries replaced; a NAME with no "=" is left out of the cache.
make_tree() {
  local dir="$1"
  shift
  mkdir -p "$dir/src"
  printf '#!/bin/sh\n' >"$dir/src/statphys-lab"
  chmod +x "$dir/src/statphys-lab"
  local arg setting name value override
  : >"$dir/CMakeCache.txt"
  for arg in "${DEB_CMAKE_ARGS[@]}"; do
    setting="${arg#-D}"
    name="${setting%%=*}"
    value="${setting#*=}"
    for override in "$@"; do
      if [ "${override%%=*}" = "$name" ]; then
        if [ "$override" = "$name" ]; then continue 2; fi
        value="${override#*=}"
      fi
    done
    echo "$name:STRING=$value" >>"$dir/CMakeCache.txt"
  done
}

passed=0
failed=0
# run_case "what" EXPECTED_OUTPUT_PATTERN none|NAME[=VALUE]...   (none: an empty folder)
run_case() {
  local what="$1" pattern="$2"
  shift 2
  local dir="$work/tree$((passed + failed))"
  if [ "$1" = "none" ]; then mkdir -p "$dir"; else make_tree "$dir" "$@"; fi
  local out status
  out="$(scripts/package-deb.sh --from "$dir" 2>&1)"
  status=$?
  if [ "$status" -ne 0 ] && grep -q -e "$pattern" <<<"$out"; then
    echo "PASS: $what"
    passed=$((passed + 1))
  else
    echo "FAIL: $what (exit $status, expected output matching '$pattern'):"
    echo "$out"
    failed=$((failed + 1))
  fi
}

run_case "an empty folder is refused" "holds no built program" none
run_case "another install prefix is refused" "CMAKE_INSTALL_PREFIX='/usr/local'" \
  CMAKE_INSTALL_PREFIX=/usr/local
run_case "another build type is refused" "CMAKE_BUILD_TYPE='RelWithDebInfo'" \
  CMAKE_BUILD_TYPE=RelWithDebInfo
run_case "compile flags without the hardening are refused" "CMAKE_CXX_FLAGS=''" \
  CMAKE_CXX_FLAGS=
run_case "a cache without the linker flags is refused" "CMAKE_EXE_LINKER_FLAGS=''" \
  CMAKE_EXE_LINKER_FLAGS
run_case "the package's own settings pass the check and reach CPack" "CPack Error" \
  CMAKE_BUILD_TYPE=Release

echo "pack_from_check: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

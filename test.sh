#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole suite, installs and removes the Debian
# package (as root), then runs the suite again in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

# A compile cache, where there is one, makes a rerun after a small change quick. It stores
# files compiled with a precompiled header only when told to pass over the macros and the
# time stamps inside that header (the header's own bytes are still part of the key).
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros"
fi

# The Release tree is configured as the Debian package is (prefix /usr, Debian's hardening
# flags), so the package test below packs these very binaries instead of compiling the program
# once more.
# shellcheck source=scripts/deb-build-flags.sh
. scripts/deb-build-flags.sh
cmake -S . -B build/test "${DEB_CMAKE_ARGS[@]}" -DSTATPHYS_BUILD_BENCH=OFF "${launcher[@]}"
cmake --build build/test -j"$jobs"
ctest --test-dir build/test --output-on-failure -j"$jobs"

# Installing, starting and purging the Debian package changes the system, so it runs only as
# root (as CI does); it puts everything back when done.
if [ "$(id -u)" -eq 0 ]; then
  tests/package/install_test.sh build/test
else
  echo "install_test: skipped (needs root to install the package)"
fi

# The sanitizers find their faults at -O1 as well as at -O2, and the tree compiles much faster;
# -g1 keeps the line tables their reports need.
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DSTATPHYS_SANITIZE=ON -DSTATPHYS_BUILD_BENCH=OFF "${launcher[@]}"
cmake --build build/asan -j"$jobs"
UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j"$jobs"

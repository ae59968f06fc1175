#!/usr/bin/env bash
# Builds the Debian package from this checkout: installs what the build needs, builds Release
# for the prefix /usr in a build folder of its own (no tests, no benchmarks) and packs it with
# CPack. The last line printed is the path of the .deb.
#
# Usage: scripts/package-deb.sh [BUILD_DIR]      (default build/deb)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

# dpkg-dev brings dpkg-shlibdeps, which works out the library dependencies; CPack uses `file`
# to find the binaries to hand it.
PACKAGES=(
  build-essential cmake dpkg-dev file
  qt6-base-dev libqcustomplot-dev libqcustomplot2.1-qt6 libeigen3-dev libhwy-dev
  libpolyclipping-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "package-deb: installing ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

build_dir="${1:-build/deb}"
case "$build_dir" in /*) ;; *) build_dir="$root/$build_dir" ;; esac

# Debian's hardening flags, all of them (stack protector, fortified libc calls, position
# independent code, relocations read-only and bound at start-up). Its -O2 and -g are left out: the Release build type sets the optimisation, and the package
# is stripped anyway.
filter_flags() { tr ' ' '\n' | grep -v -x -e '-O2' -e '-g' | tr '\n' ' '; }
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS | filter_flags)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

cmake -S "$root" -B "$build_dir" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DSTATPHYS_BUILD_TESTS=OFF -DSTATPHYS_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  "${launcher[@]}"
cmake --build "$build_dir" -j"$(nproc)"

out_dir="$build_dir/package"
rm -rf "$out_dir"
cpack --config "$build_dir/CPackConfig.cmake" -B "$out_dir"

debs=("$out_dir"/statphys-lab_*_"$(dpkg --print-architecture)".deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "package-deb: expected one statphys-lab_<version>_<arch>.deb in $out_dir" >&2
  ls -l "$out_dir" >&2 || true
  exit 1
fi
echo "${debs[0]}"

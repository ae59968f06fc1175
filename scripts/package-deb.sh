#!/usr/bin/env bash
# Builds the Debian package from this checkout: installs what the build needs, builds Release
# for the prefix /usr in a build folder of its own (no tests, no benchmarks) and packs it with
# CPack. The last line printed is the path of the .deb.
#
# Usage: scripts/package-deb.sh [BUILD_DIR]          (default build/deb)
#        scripts/package-deb.sh --from BUILD_DIR     packs a tree that is already built, as it
#            is (test.sh's build/test): no configuring, no compiling. The tree must have been
#            configured with the settings of scripts/deb-build-flags.sh, which is checked.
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

pack_only=0
if [ "${1:-}" = "--from" ]; then
  if [ -z "${2:-}" ]; then
    echo "package-deb: --from needs the build folder to pack" >&2
    exit 2
  fi
  pack_only=1
  shift
fi
build_dir="${1:-build/deb}"
case "$build_dir" in /*) ;; *) build_dir="$root/$build_dir" ;; esac

# shellcheck source=deb-build-flags.sh
. "$root/scripts/deb-build-flags.sh"

if [ "$pack_only" -eq 1 ]; then
  # A tree configured otherwise would give a package that looks right and is not: another
  # prefix compiles another resource path into the program, other flags drop the hardening.
  cache="$build_dir/CMakeCache.txt"
  if [ ! -f "$cache" ] || [ ! -x "$build_dir/src/statphys-lab" ]; then
    echo "package-deb: $build_dir holds no built program (no CMakeCache.txt or src/statphys-lab)" >&2
    exit 1
  fi
  for arg in "${DEB_CMAKE_ARGS[@]}"; do
    setting="${arg#-D}"
    name="${setting%%=*}"
    want="${setting#*=}"
    have="$(sed -n "s/^${name}:[A-Z]*=//p" "$cache")"
    if [ "$have" != "$want" ]; then
      echo "package-deb: $build_dir was configured with $name='$have', the package needs '$want'" >&2
      exit 1
    fi
  done
else
  launcher=()
  if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

  cmake -S "$root" -B "$build_dir" "${DEB_CMAKE_ARGS[@]}" \
    -DSTATPHYS_BUILD_TESTS=OFF -DSTATPHYS_BUILD_BENCH=OFF \
    "${launcher[@]}"
  cmake --build "$build_dir" -j"$(nproc)"
fi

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

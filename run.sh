#!/usr/bin/env bash
# Installs what is missing, builds the program (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DSTATPHYS_BUILD_TESTS=OFF -DSTATPHYS_BUILD_BENCH=OFF
cmake --build build/release --target statphys-lab -j"$(nproc)"
exec ./build/release/src/statphys-lab "$@"

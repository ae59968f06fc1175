#!/usr/bin/env bash
# Rebuilds the theory document resources/theory.pdf from docs/theory/: runs the program's core
# for the simulation data, checks every formula, draws the figures, then runs XeLaTeX twice.
# Only the document needs this toolchain; building, running and testing the program do not.
#
#   scripts/build-theory.sh                                figures from this tree's core
#   THEORY_CORE_SRC=/path/to/src scripts/build-theory.sh   figures from another tree's core
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DOC="$ROOT/docs/theory"
BUILD="$DOC/build"
# Debian's interpreter carries python3-matplotlib and python3-numpy; another python3 on PATH
# may not.
PY=/usr/bin/python3

PACKAGES=(
  g++ libeigen3-dev libhwy-dev libpolyclipping-dev
  texlive-xetex texlive-latex-recommended texlive-latex-extra texlive-fonts-recommended
  texlive-lang-cyrillic texlive-lang-chinese
  fonts-cmu fonts-noto-cjk
  python3-matplotlib python3-numpy
  poppler-utils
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
  echo "build-theory: installing ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

mkdir -p "$BUILD"

# The core whose runs the figures show: this tree's src/ unless THEORY_CORE_SRC names another
# source tree (a core being mended elsewhere, say), which is only read.
CORE="${THEORY_CORE_SRC:-$ROOT/src}"
if [ ! -f "$CORE/physics/particle_system.cpp" ]; then
  echo "build-theory: $CORE holds no core (physics/particle_system.cpp)" >&2
  exit 1
fi

echo "build-theory: compiling the data tool against the core in $CORE"
g++ -O2 -std=c++20 -ffp-contract=off -Wall -Wextra -Wpedantic -I"$CORE" -I/usr/include/eigen3 \
  "$DOC/tools/theory_data.cpp" \
  "$CORE"/config/*.cpp "$CORE"/physics/*.cpp "$CORE"/utils/*.cpp "$CORE"/stats/*.cpp \
  -lhwy -lpolyclipping -o "$BUILD/theory_data"

echo "build-theory: running the simulations"
"$BUILD/theory_data" "$BUILD/data"

echo "build-theory: checking the formulas"
(cd "$DOC/tools" && "$PY" check_formulas.py "$BUILD/data")

echo "build-theory: drawing the figures"
(cd "$DOC/tools" && MPLCONFIGDIR="$BUILD/mpl" "$PY" make_figures.py "$BUILD/data" "$BUILD/figures")

echo "build-theory: typesetting"
for pass in 1 2; do
  (cd "$DOC" && xelatex -interaction=nonstopmode -halt-on-error -output-directory="$BUILD" theory.tex \
    > "$BUILD/xelatex-$pass.log") || { tail -40 "$BUILD/xelatex-$pass.log"; exit 1; }
done
if grep -q "Rerun to get cross-references right\|undefined on input line" "$BUILD/theory.log"; then
  echo "build-theory: unresolved references after two passes" >&2
  grep "undefined on input line" "$BUILD/theory.log" >&2 || true
  exit 1
fi

cp "$BUILD/theory.pdf" "$ROOT/resources/theory.pdf"
pages=$(pdfinfo "$ROOT/resources/theory.pdf" | awk '/^Pages:/ {print $2}')
echo "build-theory: resources/theory.pdf written ($pages pages, $(du -h "$ROOT/resources/theory.pdf" | cut -f1))"

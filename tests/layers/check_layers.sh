#!/bin/sh
# Every source file includes only its own layer and the layers below it, and the core never
# includes Qt: a header that runs up the layers makes the numeric routines depend on the code
# that calls them, and the core's tests and benchmarks would then need the whole program.
# Usage: check_layers.sh SRC_DIR
src="$1"
status=0
below() {
  case "$1" in
    config) echo "config" ;;
    utils) echo "utils config" ;;
    physics) echo "physics utils config" ;;
    stats) echo "stats physics utils config" ;;
    gui) echo "gui stats physics utils config" ;;
    app) echo "app gui stats physics utils config" ;;
  esac
}
for layer in config utils physics stats gui app; do
  allowed="$(below "$layer")"
  for file in $(find "$src/$layer" -name '*.h' -o -name '*.cpp' | sort); do
    # Project headers are included with quotes and a layer folder: "stats/experiment.h".
    for used in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z_]*\)\/.*/\1/p' "$file" | sort -u); do
      case " config utils physics stats gui app " in
        *" $used "*) ;;
        *) continue ;;  # a library's own headers ("hwy/...")
      esac
      case " $allowed " in
        *" $used "*) ;;
        *) echo "$file: includes from $used, above its layer $layer"; status=1 ;;
      esac
    done
    case "$layer" in
      config|utils|physics|stats)
        if grep -Eq '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file"; then
          echo "$file: the core includes a Qt header"; status=1
        fi ;;
    esac
  done
done
exit $status

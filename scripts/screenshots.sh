#!/usr/bin/env bash
# Takes screenshots of the running program under a virtual X display at 1920×1080:
# the menu, then the simulation page after it has run for a while.
# Usage: scripts/screenshots.sh BUILD_DIR OUT_DIR [LANGUAGE_PRESSES] [SECONDS]
# LANGUAGE_PRESSES is how many times the flag is pressed first (0 ru, 1 en, 2 cn).
set -euo pipefail
build=${1:?build dir}
out=${2:?output dir}
presses=${3:-0}
seconds=${4:-20}
mkdir -p "$out"
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $app $xvfb 2>/dev/null || true' EXIT
sleep 1
export DISPLAY=$display
"$build/src/statphys-lab" >/dev/null 2>&1 &
app=$!
sleep 3
# There is no window manager to honour the full-screen request; size it as a desktop would.
win=$(xdotool search --pid "$app" | tail -n 1)
xdotool windowmove "$win" 0 0 windowsize "$win" 1920 1080
sleep 1
for _ in $(seq 1 "$presses"); do
  xdotool mousemove 81 1004 click 1   # the flag button, bottom left
  sleep 0.5
done
import -window root "$out/menu.png"
xdotool mousemove 960 418 click 1     # the start button, first in the centre column
sleep "$seconds"
import -window root "$out/simulation.png"

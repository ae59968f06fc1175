#!/usr/bin/env bash
# Takes screenshots of the running program under a virtual X display: the menu, then the
# simulation page after it has run for a while.
# Usage: scripts/screenshots.sh BUILD_DIR OUT_DIR [LANGUAGE_PRESSES] [SECONDS] [WIDTHxHEIGHT] [DISPLAY]
# LANGUAGE_PRESSES is how many times the flag is pressed first (0 ru, 1 en, 2 cn); the screen
# is 1920x1080 unless given (classroom projectors: 1024x768, 1280x720, 1366x768).
set -euo pipefail
build=${1:?build dir}
out=${2:?output dir}
presses=${3:-0}
seconds=${4:-20}
size=${5:-1920x1080}
display=${6:-:$((90 + RANDOM % 9))}
width=${size%x*}
height=${size#*x}
mkdir -p "$out"
Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $app $xvfb 2>/dev/null || true' EXIT
sleep 1
export DISPLAY=$display
"$build/src/statphys-lab" >/dev/null 2>&1 &
app=$!
# Wait for the window (a busy machine may take a while to start the program).
win=""
for _ in $(seq 1 60); do
  win=$(xdotool search --pid "$app" 2>/dev/null | tail -n 1 || true)
  [ -n "$win" ] && break
  sleep 0.5
done
sleep 2
# There is no window manager to honour the full-screen request; size it as a desktop would.
xdotool windowmove "$win" 0 0 windowsize "$win" "$width" "$height"
sleep 1
# The menu's margins are 60 px where the screen has the room (20 px below 1000x700); the
# flag button sits in the bottom left corner, the start button is the first in the centre.
margin=60
if [ "$width" -lt 1000 ] || [ "$height" -lt 700 ]; then margin=20; fi
for _ in $(seq 1 "$presses"); do
  xdotool mousemove $((margin + 21)) $((height - margin - 16)) click 1
  sleep 0.5
done
import -window root "$out/menu.png"
# The start button: found on the screenshot as the first row of its blue (#3271a8) in the
# centre column.
start_y=$(convert "$out/menu.png" -crop "1x${height}+$((width / 2))+0" txt:- |
  awk -F'[,: ]+' '/#3271A8/ && !found {print $2; found = 1}' || true)
xdotool mousemove $((width / 2)) $((${start_y:-$((height / 2))} + 20)) click 1
sleep "$seconds"
import -window root "$out/simulation.png"

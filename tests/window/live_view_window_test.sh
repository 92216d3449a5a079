#!/usr/bin/env bash
# The live view in the real window under a virtual X server: opened by
# --view, turned by keys, by a drag with the left button and by the wheel,
# left with Enter; the menu then saves the parameter file with the view's
# azimuth, elevation and height factor, and F10 ends the program.
# Usage: live_view_window_test.sh PATH-TO-KOLVEN
set -u

binary=${1:?usage: live_view_window_test.sh PATH-TO-KOLVEN}
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
examples=$(cd "$(dirname "$0")/../../examples" && pwd)

source "$(dirname "$0")/virtual_display.bash"

cp "$examples"/APERTURE.CFG "$examples"/APERTURE.DAT "$work"/
cd "$work" || exit 1
# Height factor 25, azimuth 30, elevation 30.
grep -q ',25,30,30,' APERTURE.CFG || fail "APERTURE.CFG does not hold the view this test starts from"

SDL_AUDIODRIVER=dummy "$binary" --today 2026-05-06 --scale 2 --view APERTURE.CFG \
  >"$work/kolven.out" 2>"$work/kolven.err" &
kolven_pid=$!
await_window

# Two Right and one Shift+Up: azimuth 40, elevation 31.
xdotool key --delay 300 Right Right shift+Up
# A drag of 40 window pixels to the right at scale 2 is 20 screen pixels, 10
# degrees: azimuth 50. A wheel notch away from the user: height factor 31.25.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" $((WIDTH / 3)) $((HEIGHT / 3))
sleep 0.2
xdotool mousedown 1
for _ in 1 2 3 4; do
  xdotool mousemove_relative -- 10 0
  sleep 0.05
done
xdotool mouseup 1
sleep 0.2
xdotool click 4
sleep 0.5

# Enter back to the menu, then item H with Enter alone saves APERTURE.CFG.
xdotool key --delay 300 Return h Return Return
for _ in $(seq 300); do
  grep -q ',31.25,50,31,' APERTURE.CFG 2>/dev/null && break
  sleep 0.1
done
grep -q ',31.25,50,31,' APERTURE.CFG || fail "the saved settings are not the view's: $(head -n 1 APERTURE.CFG)"

xdotool key F10
await_end
echo "PASS: the view turned by keys, drag and wheel, and the menu kept its angles"

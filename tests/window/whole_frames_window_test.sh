#!/usr/bin/env bash
# The live view shows each frame whole: turned on a grid whose frames take a
# good part of a tenth of a second, the window never shows the figure's area
# cleared or part-drawn, only the last frame or the next one.
# Usage: whole_frames_window_test.sh PATH-TO-KOLVEN
set -u

binary=${1:?usage: whole_frames_window_test.sh PATH-TO-KOLVEN}
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")

source "$(dirname "$0")/virtual_display.bash"
command -v xwd >/dev/null 2>&1 || {
  echo "SKIP: xwd is not installed"
  exit 0
}

cd "$work" || exit 1
# A 1000 x 1000 terrain of low hills.
awk 'BEGIN { for (j = 0; j < 1000; ++j) { line = ""
      for (i = 0; i < 1000; ++i) line = line sprintf("%.3f ", sin(i / 37) * cos(j / 29) + 0.3 * sin((i + j) / 11))
      print line } }' >HILLS.DAT
printf '"HILLS.DAT","HILLS",1000,1000,1,1,"N","N",0,60,30,40,.5,"S","Y"\r\n"X","Y",1,1,0,0\r\n' >HILLS.CFG

SDL_AUDIODRIVER=dummy "$binary" --today 2026-05-06 --scale 1 --view HILLS.CFG \
  >"$work/kolven.out" 2>"$work/kolven.err" &
kolven_pid=$!
await_window
sleep 3  # the first frame

# The least share of the figure's area (the screen's upper left, 640 x 400 at
# scale 1, the window's top left) that holds ink, over xwd dumps.
ink_share() {
  python3 - "$@" <<'PY'
import struct, sys
least = 1
for name in sys.argv[1:]:
    data = open(name, "rb").read()
    f = struct.unpack(">25I", data[:100])
    header, width, height, bits, line, ncolours = f[0], f[4], f[5], f[11], f[12], f[19]
    pixels = data[header + 12 * ncolours:]
    step = bits // 8
    pixel = lambda x, y: pixels[y * line + x * step:y * line + x * step + 3]
    background = pixel(2, 2)
    ink = total = 0
    for y in range(8, min(height, 300), 4):
        for x in range(8, min(width, 420), 4):
            total += 1
            ink += pixel(x, y) != background
    least = min(least, ink / total)
print(f"{least:.4f}")
PY
}

# The two frames the view turns between below, each once settled.
shot() { xwd -id "$window" -silent >"$work/shot.xwd" && ink_share "$work/shot.xwd"; }
at30=$(shot) || fail "xwd could not dump the window"
xdotool key Right
sleep 3
at35=$(shot) || fail "xwd could not dump the window"
python3 -c "import sys; sys.exit(0 if min($at30, $at35) > 0.05 else 1)" ||
  fail "a settled frame shows no wireframe (ink shares $at30, $at35)"

# Turned back and forth while frames are drawn, the window looked at all the
# while: it shows one of the two frames, never one cleared or part-drawn.
xdotool key --delay 100 $(printf 'Left Right %.0s' $(seq 30)) &
keys=$!
for n in $(seq 100); do
  xwd -id "$window" -silent >"$work/shot$n.xwd" || fail "xwd could not dump the window"
done
wait "$keys"
lowest=$(ink_share "$work"/shot*.xwd)
python3 -c "import sys; sys.exit(0 if $lowest > 0.9 * min($at30, $at35) else 1)" ||
  fail "a frame was shown part-drawn: ink share $lowest against $at30 and $at35 settled"

xdotool key F10
await_end
echo "PASS: each frame of the live view shown whole (least ink share $lowest against $at30 and $at35)"

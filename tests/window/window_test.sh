#!/usr/bin/env bash
# The real window under a virtual X server: it opens, takes keys, draws the
# screen (checked through the F12 hard copy) and ends on F10 with status 0.
# Usage: window_test.sh PATH-TO-KOLVEN
set -u

binary=${1:?usage: window_test.sh PATH-TO-KOLVEN}
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")

source "$(dirname "$0")/virtual_display.bash"

cd "$work" || exit 1
SDL_AUDIODRIVER=dummy "$binary" --today 2026-05-06 >"$work/kolven.out" 2>"$work/kolven.err" &
kolven_pid=$!

await_window

xdotool key --delay 100 Down Down
xdotool key F12

copy=
for _ in $(seq 100); do
  copy=$(ls "$work"/kolven-*.png 2>/dev/null | head -n 1)
  [ -n "$copy" ] && break
  sleep 0.1
done
[ -n "$copy" ] || fail "F12 wrote no hard copy"
sleep 0.3  # let the writer finish the file

# Size from the PNG header; with Python at hand, also the pixels.
read -r width height < <(od -An -tu1 -j16 -N8 "$copy" |
  awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
[ "$width" = 640 ] && [ "$height" = 400 ] || fail "hard copy is ${width}x${height}, not 640x400"
[ -n "${KOLVEN_KEEP_HARD_COPY:-}" ] && cp "$copy" "$KOLVEN_KEEP_HARD_COPY"  # to look at it

if command -v python3 >/dev/null 2>&1; then
  lit=$(python3 - "$copy" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
pos, idat = 8, b""
while pos < len(data):
    n, kind = struct.unpack(">I4s", data[pos:pos + 8])
    if kind == b"IDAT":
        idat += data[pos + 8:pos + 8 + n]
    pos += 12 + n
raw = zlib.decompress(idat)
w, h, bpp = 640, 400, 3
stride = w * bpp
prev = bytearray(stride)
lit = 0
for y in range(h):
    f = raw[y * (stride + 1)]
    line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    lit += sum(1 for x in range(0, stride, bpp) if line[x] or line[x + 1] or line[x + 2])
    prev = line
print(lit)
PY
)
  [ "${lit:-0}" -gt 2000 ] || fail "hard copy is (nearly) black: $lit lit pixels"
fi

xdotool key F10
await_end

echo "PASS: window opened, drew the screen (${lit:-?} lit pixels), ended on F10"

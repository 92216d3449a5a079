# Shared by the window tests (sourced, not run): a virtual X server on a free
# display, the scratch directory $work, fail, and the cleanup of both.
# Sets DISPLAY; the caller sets kolven_pid once it starts the program.

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 0
  fi
done

work=$(mktemp -d)
xvfb_pid=
kolven_pid=
cleanup() {
  [ -n "$kolven_pid" ] && kill "$kolven_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -s "$work/kolven.err" ] && sed 's/^/  kolven: /' "$work/kolven.err"
  exit 1
}

# A free display number: the first without a lock file.
display=
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
    display=:$n
    break
  fi
done
[ -n "$display" ] || fail "no free X display number"

Xvfb "$display" -screen 0 1400x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do
  xdotool getmouselocation >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool getmouselocation >/dev/null 2>&1 || fail "Xvfb did not start on $display"

# Under the leak checker, the X and D-Bus client libraries leave allocations
# behind that are not ours to free; the headless tests check our own.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The KOLVEN window once it shows, focused; its id in $window.
await_window() {
  window=$(timeout 15 xdotool search --sync --onlyvisible --name '^KOLVEN$' 2>/dev/null | head -n 1)
  [ -n "$window" ] || fail "no KOLVEN window appeared"
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  sleep 0.5
}

# Waits up to 5 seconds for the program to end; fails unless with status 0.
await_end() {
  local status=
  for _ in $(seq 50); do
    if ! kill -0 "$kolven_pid" 2>/dev/null; then
      wait "$kolven_pid"
      status=$?
      break
    fi
    sleep 0.1
  done
  [ -n "$status" ] || fail "the program did not end within 5 seconds of F10"
  kolven_pid=
  [ "$status" = 0 ] || fail "the program ended with status $status"
}

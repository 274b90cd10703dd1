#!/usr/bin/env bash
# The program on a display without a usable GL: it says so in a message box and ends with a
# non-zero code instead of crashing. Each case starts it, waits for the box, presses Return.
#   usage: no_gl_test.sh path/to/questrel
set -uo pipefail
program=$1
fail=0

run_case() {
  local name=$1 expect=$2
  shift 2
  local out
  out=$(mktemp)
  env "$@" "$program" >"$out" 2>&1 &
  local pid=$!
  local wid
  # The GL check's own hidden window bears the program's name too; only the box is ever shown.
  wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Questrel$' | head -1)
  if [ -z "$wid" ]; then
    echo "FAIL $name: no message box"
    kill "$pid" 2>/dev/null
    fail=1
  else
    # The box goes on the key's press, and xdotool may stop at the release it cannot send to a
    # closed window; the key is let go again so that it is not held down on the display.
    xdotool key --window "$wid" Return 2>/dev/null
    xdotool keyup Return
  fi
  wait "$pid"
  local rc=$?
  if [ "$rc" -eq 0 ] || [ "$rc" -ge 128 ]; then
    echo "FAIL $name: exit code $rc"
    fail=1
  elif ! grep -q "$expect" "$out"; then
    echo "FAIL $name: stderr lacks '$expect'"
    cat "$out"
    fail=1
  else
    echo "ok $name: exit code $rc"
  fi
  rm -f "$out"
}

run_case "no GL context" "OpenGL 3.3" QT_XCB_GL_INTEGRATION=none
run_case "GL older than 3.3" "only OpenGL 3.0" MESA_GL_VERSION_OVERRIDE=3.0
exit $fail

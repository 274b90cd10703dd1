#!/usr/bin/env bash
# Runs a program on a private X server of the size given, under a window manager if asked, and
# ends with the program's exit code.
#   usage: on_screen.sh WIDTHxHEIGHT none|openbox PROGRAM [ARGUMENTS...]
# openbox keeps 24 pixels at the top and 16 at the bottom for itself, as a desktop's panels do,
# so that the work area is smaller than the screen and a window sized to the screen shows.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "$1" != --inside ]; then
  screen=$1
  shift
  exec xvfb-run -a -s "-screen 0 ${screen}x24 -noreset" bash "$here/on_screen.sh" --inside "$@"
fi

# On the private server: the manager first, then the program.
manager=$2
shift 2
wm_pid=
if [ "$manager" = openbox ]; then
  openbox --sm-disable --config-file "$here/openbox-rc.xml" >/dev/null 2>&1 &
  wm_pid=$!
  # The manager is up once it has named its desktops on the root window.
  tries=0
  until xdotool get_num_desktops >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$wm_pid" 2>/dev/null; then
      echo "on_screen: openbox did not start" >&2
      exit 1
    fi
    sleep 0.1
  done
fi
TEST_WINDOW_MANAGER=$manager "$@"
rc=$?
if [ -n "$wm_pid" ]; then
  kill "$wm_pid" 2>/dev/null
  wait "$wm_pid" 2>/dev/null
fi
exit $rc

#!/usr/bin/env bash
# The program where no display can be reached: one line that names the display, exit code 1,
# no abort and none of the toolkit's own words about its plugins.
#   usage: no_display_test.sh path/to/questrel
set -uo pipefail
program=$1
fail=0
# A display number no X server here listens on: its socket is not there.
free=:$(( 4000 + RANDOM % 1000 ))
while [ -e "/tmp/.X11-unix/X${free#:}" ]; do free=:$(( ${free#:} + 1 )); done

# name | what stderr must hold | how DISPLAY is set
cases=(
  "no DISPLAY|cannot open the display (DISPLAY is not set)|-u DISPLAY"
  "a display nobody serves|cannot open the display (DISPLAY=\"$free\")|DISPLAY=$free"
  "an empty DISPLAY|cannot open the display (DISPLAY=\"\")|DISPLAY="
)
for row in "${cases[@]}"; do
  IFS='|' read -r name expect how <<<"$row"
  out=$(mktemp)
  # shellcheck disable=SC2086
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $how timeout 30 "$program" >"$out" 2>&1
  rc=$?
  if [ "$rc" -ne 1 ]; then
    echo "FAIL $name: exit code $rc"; cat "$out"; fail=1
  elif [ "$(cat "$out")" != "questrel: $expect" ]; then
    echo "FAIL $name: stderr is not the one line 'questrel: $expect'"; cat "$out"; fail=1
  else
    echo "ok $name"
  fi
  rm -f "$out"
done
exit $fail

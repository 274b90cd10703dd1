#!/usr/bin/env bash
# The program's picture option, on a machine without sound and in a folder without assets: it runs
# the world for a few ticks without a word about either, saves the whole window as a PNG and ends
# with 0; a bad tick count ends it with 2 at once.
#   usage: snapshot_test.sh path/to/questrel
set -uo pipefail
program=$(realpath "$1")
fail=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"

ALSOFT_DRIVERS=no-such-driver ALSOFT_LOGLEVEL=0 timeout 60 "$program" --snapshot "$dir/view.png" --ticks 3 \
  >"$dir/out" 2>&1
rc=$?
# A PNG starts with its eight-byte signature and holds the width and height at bytes 16 to 23.
if [ "$rc" -ne 0 ]; then
  echo "FAIL snapshot: exit code $rc"; cat "$dir/out"; fail=1
elif [ "$(head -c 8 "$dir/view.png" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
  echo "FAIL snapshot: no PNG written"; fail=1
elif grep -q '^questrel:' "$dir/out"; then
  echo "FAIL snapshot: the program complained"; cat "$dir/out"; fail=1
else
  width=$((16#$(od -An -tx1 -j16 -N4 "$dir/view.png" | tr -d ' \n')))
  height=$((16#$(od -An -tx1 -j20 -N4 "$dir/view.png" | tr -d ' \n')))
  if [ "$width" -lt 640 ] || [ "$height" -lt 400 ]; then
    echo "FAIL snapshot: the picture is only ${width} x ${height}"; fail=1
  else
    echo "ok snapshot: ${width} x ${height}"
  fi
fi

timeout 30 "$program" --snapshot "$dir/never.png" --ticks many >"$dir/out" 2>&1
rc=$?
if [ "$rc" -ne 2 ] || [ -e "$dir/never.png" ] || ! grep -q -- "--ticks" "$dir/out"; then
  echo "FAIL bad tick count: exit code $rc"; cat "$dir/out"; fail=1
else
  echo "ok bad tick count"
fi
exit $fail

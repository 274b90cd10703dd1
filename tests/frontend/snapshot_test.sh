#!/usr/bin/env bash
# The program's picture option, on a machine without sound and in a folder without assets: it runs
# the world for a few ticks, saves the whole window as a PNG and ends with 0, and all it says is the
# one line of its own that it runs silent (nothing of the sound libraries, nothing about the
# missing assets); a bad tick count ends it with 2 at once.
#   usage: snapshot_test.sh path/to/questrel
set -uo pipefail
program=$(realpath "$1")
fail=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"

silent="questrel: no sound device; running silent"
# The log level the libraries would print at is not set here: keeping them quiet is the program's.
env -u ALSOFT_LOGLEVEL ALSOFT_DRIVERS=no-such-driver timeout 120 "$program" --snapshot "$dir/view.png" --ticks 3 \
  >"$dir/out" 2>&1
rc=$?
# A PNG starts with its eight-byte signature and holds the width and height at bytes 16 to 23.
if [ "$rc" -ne 0 ]; then
  echo "FAIL snapshot: exit code $rc"; cat "$dir/out"; fail=1
elif [ "$(head -c 8 "$dir/view.png" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
  echo "FAIL snapshot: no PNG written"; fail=1
elif [ "$(cat "$dir/out")" != "$silent" ]; then
  echo "FAIL snapshot: the program said more or less than that it runs silent:"; cat "$dir/out"; fail=1
else
  width=$((16#$(od -An -tx1 -j16 -N4 "$dir/view.png" | tr -d ' \n')))
  height=$((16#$(od -An -tx1 -j20 -N4 "$dir/view.png" | tr -d ' \n')))
  if [ "$width" -lt 640 ] || [ "$height" -lt 400 ]; then
    echo "FAIL snapshot: the picture is only ${width} x ${height}"; fail=1
  else
    echo "ok snapshot: ${width} x ${height}"
  fi
fi

# With the libraries' own choice of device: where there is none (no sound card, no sound server),
# their errors stay unsaid and the one line is all; where there is one, nothing is said.
env -u ALSOFT_LOGLEVEL -u ALSOFT_DRIVERS timeout 120 "$program" --snapshot "$dir/default.png" --ticks 3 \
  >"$dir/out" 2>&1
rc=$?
if [ "$rc" -ne 0 ]; then
  echo "FAIL default device: exit code $rc"; cat "$dir/out"; fail=1
elif [ -s "$dir/out" ] && [ "$(cat "$dir/out")" != "$silent" ]; then
  echo "FAIL default device: more than the one line:"; cat "$dir/out"; fail=1
else
  echo "ok default device: $(wc -l <"$dir/out") line(s)"
fi

# A picture that cannot be written says so, ends with 1 and leaves no file of that name, not even
# an empty one: here its folder is missing, and a name of no picture kind is refused.
for never in "$dir/no-such-folder/view.png" "$dir/view.txt"; do
  ALSOFT_DRIVERS=null timeout 120 "$program" --snapshot "$never" --ticks 1 >"$dir/out" 2>&1
  rc=$?
  if [ "$rc" -ne 1 ] || [ -e "$never" ] || ! grep -q "cannot write the picture" "$dir/out" \
     || [ -n "$(find "$dir" -maxdepth 2 -name '*view.txt*' -o -maxdepth 2 -name '*.png.*')" ]; then
    echo "FAIL unwritable picture $never: exit code $rc"; cat "$dir/out"; ls -a "$dir"; fail=1
  else
    echo "ok unwritable picture $(basename "$never")"
  fi
done

timeout 30 "$program" --snapshot "$dir/never.png" --ticks many >"$dir/out" 2>&1
rc=$?
if [ "$rc" -ne 2 ] || [ -e "$dir/never.png" ] || ! grep -q -- "--ticks" "$dir/out"; then
  echo "FAIL bad tick count: exit code $rc"; cat "$dir/out"; fail=1
else
  echo "ok bad tick count"
fi
exit $fail

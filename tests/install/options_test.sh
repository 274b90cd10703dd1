#!/usr/bin/env bash
# --help and --version of both programs: to stdout, exit 0, and without a display; an option they
# do not know still ends them with 2 and says so on stderr, with nothing on stdout. Every option
# questrel-sim takes has its line in --help.
#   usage: options_test.sh path/to/questrel path/to/questrel-sim VERSION
set -uo pipefail
questrel=$1 sim=$2 version=$3
fail=0
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

# name | expected exit | stdout must match (all its lines as one) | program and arguments
# The answers to --help and --version must not need a display, so those run without one; the
# window's program reads its other options once it has one.
cases=(
  "questrel help|0|^Usage: questrel .*--snapshot FILE.*--show-assets.*--version|$questrel --help"
  "questrel short help|0|^Usage: questrel |$questrel -h"
  "questrel version|0|^questrel $version$|$questrel --version"
  "questrel help after an option|0|^Usage: questrel |$questrel --ticks 5 --help"
  "questrel-sim help|0|^usage: questrel-sim \[OPTION\]\.\.\..*--seed N .*--version |$sim --help"
  "questrel-sim version|0|^questrel-sim $version$|$sim --version"
  "questrel unknown option|2||$questrel --no-such-option"
  "questrel word without an option|2||$questrel somefile"
  "questrel-sim unknown option|2||$sim --no-such-option"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name expect pattern command <<<"$case"
  if [ "$expect" -eq 0 ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 $command >"$out" 2>"$err"
  else
    timeout 30 $command >"$out" 2>"$err"
  fi
  rc=$?
  if [ "$rc" -ne "$expect" ]; then
    echo "FAIL $name: exit $rc"; cat "$out" "$err"; fail=1
  elif [ -n "$pattern" ] && ! tr '\n' ' ' <"$out" | sed 's/ $//' | grep -Eq -- "$pattern"; then
    echo "FAIL $name: stdout"; cat "$out"; fail=1
  elif [ -z "$pattern" ] && { [ -s "$out" ] || [ ! -s "$err" ]; }; then
    echo "FAIL $name: wants nothing on stdout and a reason on stderr"; cat "$out" "$err"; fail=1
  else
    echo "ok $name"
  fi
done

# The usage line questrel-sim prints on a bad option names every option it parses.
"$sim" --no-such-option 2>&1 >/dev/null | grep -o -- '\[--[a-z-]*' | tr -d '[' | sort -u >"$err"
"$sim" --help | grep -o -- '^  --[a-z-]*' | tr -d ' ' | sort -u >"$out"
if [ ! -s "$err" ] || ! diff "$err" "$out"; then
  echo "FAIL questrel-sim help: not every option has its line"; fail=1
else
  echo "ok questrel-sim help lists all $(wc -l <"$out") options"
fi
exit $fail

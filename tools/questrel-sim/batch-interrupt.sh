#!/usr/bin/env bash
# SIGINT to a batch stops its workers, reaps them, prints the runs that finished (and only
# those) and ends with 130. Of the four full worlds two are short and two would run for hours.
set -u
sim=$1
work=$(mktemp -d)
batch=
cleanup() {
  [ -n "$batch" ] && kill -KILL "$batch" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "stdout:" >&2; cat "$work/out" >&2
  echo "stderr:" >&2; cat "$work/err" >&2
  exit 1
}

"$sim" --full --seeds 1-2 --sweep ticks=10,100000000 --jobs 4 --summary "$work/summary.csv" >"$work/out" 2>"$work/err" &
batch=$!
# The first short run's line comes out at once; the long runs are still going.
for _ in $(seq 600); do
  [ -s "$work/out" ] && break
  sleep 0.1
done
[ -s "$work/out" ] || fail "no line from the short run"
workers=$(pgrep -P "$batch")
[ "$(echo "$workers" | wc -w)" -ge 2 ] || fail "the long runs are not running: '$workers'"

kill -INT "$batch"
wait "$batch"
rc=$?
batch=
[ "$rc" -eq 130 ] || fail "exit $rc after SIGINT"
for worker in $workers; do
  [ -e "/proc/$worker" ] && fail "worker $worker outlived the batch ($(cat /proc/$worker/stat 2>/dev/null))"
done
lines=$(wc -l <"$work/out")
short=$(grep -c '^{"seed":[12],"ticks":10,' "$work/out")
[ "$lines" -ge 1 ] && [ "$lines" -le 2 ] && [ "$short" -eq "$lines" ] || fail "$lines lines, $short of them short runs"
grep -q "interrupted: $lines of 4 runs finished" "$work/err" || fail "no word of what finished"
[ "$(wc -l <"$work/summary.csv")" -eq $((lines + 1)) ] || fail "the summary does not hold the finished runs"
[ -z "$(ls "$work" | grep -v -x -e out -e err -e summary.csv)" ] || fail "left behind: $(ls "$work")"
echo "interrupted with $lines finished runs printed"

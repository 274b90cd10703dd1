#!/usr/bin/env bash
# frames_test.sh QUESTREL QUESTREL_SIM FFPROBE, on a display.
set -uo pipefail
questrel=$1 sim=$2 ffprobe=$3
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The same run twice, and once more from a world file: byte for byte the same frames each time,
# and a different world gives different frames.
for run in a b; do
  "$questrel" --frames "$work/$run" --ticks 12 --every 4 --size 96x54 --seed 7 2>"$work/$run.err" \
    || fail "the frames run $run failed: $(cat "$work/$run.err")"
done
[ "$(ls "$work/a")" = "$(printf 'frame-000001.png\nframe-000002.png\nframe-000003.png')" ] \
  || fail "12 ticks every 4th should give three frames, got: $(ls "$work/a")"
diff -r "$work/a" "$work/b" >/dev/null || fail "two runs of the same command gave different frames"
"$questrel" --frames "$work/c" --ticks 12 --every 4 --size 96x54 --seed 8 2>/dev/null
cmp -s "$work/a/frame-000003.png" "$work/c/frame-000003.png" && fail "another seed gave the same picture"
# A world file saved after 40 ticks of a run goes on from there, the same on every run.
"$sim" --seed 7 --ticks 40 --save "$work/world.qw" >/dev/null 2>&1 || fail "questrel-sim could not save a world"
for run in d e; do
  "$questrel" --frames "$work/$run" --load "$work/world.qw" --ticks 4 --every 4 --size 96x54 2>"$work/$run.err" \
    || fail "the frames run from a world file failed: $(cat "$work/$run.err")"
done
cmp -s "$work/d/frame-000001.png" "$work/e/frame-000001.png" || fail "two runs from one world file differ"

# Videos: every frame is in the file, at the asked size, in the container its name asks for.
if [ -z "$ffprobe" ]; then
  fail "ffprobe is missing: scripts/install-deps installs ffmpeg"
else
  for case in "mp4|h264 mpeg4" "webm|vp9 vp8"; do
    ext=${case%%|*} codecs=${case#*|}
    "$questrel" --video "$work/run.$ext" --ticks 15 --every 3 --size 128x72 --fps 25 2>"$work/$ext.err" \
      || fail "the .$ext video failed: $(cat "$work/$ext.err")"
    grep -q "frame 5 of 5" "$work/$ext.err" || fail "no progress line for .$ext: $(cat "$work/$ext.err")"
    got=$("$ffprobe" -v error -count_frames -select_streams v:0 \
      -show_entries stream=codec_name,width,height,nb_read_frames,r_frame_rate -of csv=p=0 "$work/run.$ext")
    IFS=, read -r codec width height rate frames <<<"$got"
    [[ " $codecs " == *" $codec "* && $width == 128 && $height == 72 && $frames == 5 && $rate == 25/1 ]] \
      || fail ".$ext: expected 5 frames of 128x72 at 25/1 in one of $codecs, ffprobe says: $got"
  done
fi

# Failures: one message naming the trouble, status 1, nothing left under the video's name and no
# temporary beside it. Each row: what is wrong | arguments | words the message has.
mkdir "$work/locked" && chmod a-w "$work/locked"
touch "$work/plainfile"
cases=(
  "a size too small|--frames $work/f --size 8x8|frame size"
  "a size that is no size|--frames $work/f --size wide|--size"
  "an odd video size|--video $work/out.mp4 --size 97x54|even"
  "a video name of no known kind|--video $work/out.avi|.mp4 or .webm"
  "a folder that cannot be written|--frames $work/locked/f|cannot"
  "a file in a folder's place|--frames $work/plainfile|not a folder"
  "a video in a folder that cannot be written|--video $work/locked/out.mp4 --size 96x54|cannot write the video"
  "a world file that is not there|--frames $work/f --load $work/nothing.qw|nothing.qw"
)
# Running as root, permissions do not stop anything: those rows are left out.
for row in "${cases[@]}"; do
  IFS='|' read -r what args words <<<"$row"
  if [ "$(id -u)" -eq 0 ] && [[ $args == *locked* ]]; then continue; fi
  # shellcheck disable=SC2086
  "$questrel" $args --ticks 3 >"$work/out" 2>"$work/err"
  status=$?
  [ $status -eq 1 ] || fail "$what: status $status, not 1"
  [ "$(grep -c . "$work/err")" -eq 1 ] || fail "$what: not one message: $(cat "$work/err")"
  grep -qF -- "$words" "$work/err" || fail "$what: the message lacks \"$words\": $(cat "$work/err")"
done
ls -A "$work/locked" "$work" | grep -q -e 'out\.' -e partial && fail "a failed video left a file: $(ls -A "$work" "$work/locked")"

[ $failures -eq 0 ] && echo "all frame and video checks passed"
exit $((failures > 0))

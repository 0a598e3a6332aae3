#!/usr/bin/env bash
# Whole-run benchmark: kesta-cli indexing a 1920x1080 H.264 movie of several
# minutes every 2 percent into the HTML index page (320x240 JPEG frames and
# thumbnails), beside the ffmpeg command line making the same captures, scaled
# to 320x240, one process per capture; and kesta-cli's peak memory for 500
# captures against 50. Everything runs in one go on this machine.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${KESTA_BENCH_BUILD_DIR:-build}
if [ ! -x "$build/cli/kesta-cli" ] || [ ! -x "$build/tools/kesta-make-test-movie" ]; then
  bash scripts/build.sh
fi
command -v ffmpeg >/dev/null || { echo "run_bench: ffmpeg is not installed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "run_bench: /usr/bin/time is not installed (apt-get install time)" >&2; exit 1; }

work=${KESTA_BENCH_DIR:-$build/bench-run}
mkdir -p "$work"
movie=$work/bench-1080p.mp4
frames=10000  # 5 min 33 s at 30 frames per second
if [ ! -f "$movie" ]; then
  echo "Making $movie (1920x1080 H.264, $frames frames, keyframe every 250 frames)..."
  "$build/tools/kesta-make-test-movie" --preset mp4 --width 1920 --height 1080 --frames $frames --gop 250 \
    --output "$movie"
fi

seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(seconds)" 'BEGIN { printf "%.3f", b - a }'; }
peak_kb() { sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$1"; }

options=(--every 2 --size 320x240 --type jpg --output html)
# The frame numbers of the captures, from the plan (which writes nothing).
positions=$("$build/cli/kesta-cli" --plan "${options[@]}" "$movie" | sed -n 's/^  Positions: //p')
captures=$(echo "$positions" | wc -w)

# kesta-cli: every 2 percent, the HTML index page, 320x240 JPEG frames and thumbnails.
rm -rf "$work/kesta" && mkdir -p "$work/kesta"
start=$(seconds)
/usr/bin/time -v -o "$work/kesta-50.time" "$build/cli/kesta-cli" --quiet --dir "$work/kesta" "${options[@]}" "$movie" \
  > /dev/null
kesta_time=$(elapsed "$start")

# ffmpeg: the same captures, one process each, seeking to the capture's time
# (frame number / 30 frames per second) and scaling to 320x240.
rm -rf "$work/ffmpeg" && mkdir -p "$work/ffmpeg"
start=$(seconds)
k=0
for position in $positions; do
  time_s=$(awk -v p="$position" 'BEGIN { printf "%.6f", p / 30 }')
  ffmpeg -nostdin -loglevel error -ss "$time_s" -i "$movie" -frames:v 1 -vf scale=320:240 -q:v 3 \
    "$work/ffmpeg/frame_$(printf %03d $k).jpg"
  k=$((k + 1))
done
ffmpeg_time=$(elapsed "$start")

# Peak memory: 500 captures (every 20 frames of the 10000) against the 50 above.
rm -rf "$work/kesta500" && mkdir -p "$work/kesta500"
start=$(seconds)
/usr/bin/time -v -o "$work/kesta-500.time" "$build/cli/kesta-cli" --quiet --dir "$work/kesta500" \
  --every 20f --no-avoid --size 320x240 --type jpg "$movie" > /dev/null
kesta500_time=$(elapsed "$start")
captures500=$(find "$work/kesta500" -name 'tmb_*' | wc -l)

printf '\nMovie: %s (1920x1080 H.264, %d frames)\n' "$movie" $frames
printf '%-48s %8.2f s\n' "kesta-cli, $captures captures, HTML page + thumbnails" "$kesta_time"
printf '%-48s %8.2f s\n' "ffmpeg, $k captures, one process per capture" "$ffmpeg_time"
printf '%-48s %8.2f x\n' "kesta-cli speed-up over ffmpeg" "$(awk -v f="$ffmpeg_time" -v k="$kesta_time" 'BEGIN { print f / k }')"
printf '%-48s %8.2f s\n' "kesta-cli, $captures500 captures, HTML page + thumbnails" "$kesta500_time"
printf '%-48s %8d KiB\n' "kesta-cli peak memory, $captures captures" "$(peak_kb "$work/kesta-50.time")"
printf '%-48s %8d KiB\n' "kesta-cli peak memory, $captures500 captures" "$(peak_kb "$work/kesta-500.time")"

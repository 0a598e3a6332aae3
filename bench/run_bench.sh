#!/usr/bin/env bash
# Whole-run benchmark: kesta-cli beside the ffmpeg command line making the same
# captures, all in one run on this machine, so the ratios compare like with like.
# For each piece of work, ffmpeg makes the captures twice: one process per
# capture (seeking to its time), and one process whose select filter picks the
# same frames in a single decoding pass (for PNG also at the compression kesta
# uses, with the sizes of both programs' files). For the index pages it counts
# the frames kesta-cli decodes and times a pass decoding only the reference
# frames, the floor of any exact grabber. Pinned rows (taskset, 4 and 2 cores)
# run kesta-cli and ffmpeg in turn, run after run, so a change in the shared
# machine's load falls on both. Then the PNG files of every quality,
# kesta-cli --jobs 4 against --jobs 1 on a batch of short movies on 4 cores, and
# the peak memory of kesta-cli and its decoders for 500 captures against 50.
#
#   bash bench/run_bench.sh             # each time the median of KESTA_BENCH_RUNS runs (default 3)
#   KESTA_BENCH_ONLY=VP9 bash bench/run_bench.sh   # only the work whose label holds "VP9" (or "--jobs", "memory")
#   KESTA_BENCH_ONLY='Pinned|Confinement' bash bench/run_bench.sh   # labels holding either word
#   KESTA_BENCH_CPUS=10,11,12,13 bash bench/run_bench.sh   # the cores of the pinned rows
#   KESTA_BENCH_BASELINE=../old/build bash bench/run_bench.sh   # also sets the PNG files of each
#                                        # quality beside those of another build's kesta-cli
set -euo pipefail
cd "$(dirname "$0")/.."

build=${KESTA_BENCH_BUILD_DIR:-build}
if [ ! -x "$build/cli/kesta-cli" ] || [ ! -x "$build/tools/kesta-make-test-movie" ]; then
  bash scripts/build.sh
fi
command -v ffmpeg >/dev/null || { echo "run_bench: ffmpeg is not installed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "run_bench: /usr/bin/time is not installed (apt-get install time)" >&2; exit 1; }

cli=$build/cli/kesta-cli
work=${KESTA_BENCH_DIR:-$build/bench-run}
runs=${KESTA_BENCH_RUNS:-3}
only=${KESTA_BENCH_ONLY:-}
baseline=${KESTA_BENCH_BASELINE:-}
pin=""
# The cores the pinned rows run on: the first four this shell may use, unless
# KESTA_BENCH_CPUS lists others ("8,9,10,11").
bench_cpus=${KESTA_BENCH_CPUS:-$(python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0))[:4])))')}
mkdir -p "$work"

# make_movie FILE PRESET WIDTH HEIGHT FRAMES: a silent movie at 30 frames per
# second with a keyframe every 250 frames, made once.
make_movie() {
  if [ ! -f "$1" ]; then
    echo "Making $1 ($2, $3x$4, $5 frames)..." >&2
    "$build/tools/kesta-make-test-movie" --preset "$2" --width "$3" --height "$4" --frames "$5" --rate 30 --gop 250 \
      --audio-codec none --output "$1" >/dev/null
  fi
}

# wanted LABEL: whether KESTA_BENCH_ONLY selects the work of that label (one of
# its words separated by "|" is part of the label).
wanted() {
  local word words
  [ -z "$only" ] && return 0
  IFS='|' read -r -a words <<<"$only"
  for word in "${words[@]}"; do [[ $1 == *"$word"* ]] && return 0; done
  return 1
}

seconds() { date +%s.%N; }
# median_time COMMAND...: runs the command $runs times into a fresh folder $out
# and prints the median of its wall-clock times in seconds.
median_time() {
  local times=() start
  for _ in $(seq "$runs"); do
    rm -rf "$out" && mkdir -p "$out"
    start=$(seconds)
    "$@" >/dev/null
    times+=("$(awk -v a="$start" -v b="$(seconds)" 'BEGIN { printf "%.3f", b - a }')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

# side_by_side A B: runs the functions A (into $work/kesta) and B (into
# $work/ffmpeg) in turn, $runs times each, and prints the median wall-clock
# seconds of each: "A B".
side_by_side() {
  local a=() b=() start
  for _ in $(seq "$runs"); do
    out=$work/kesta && rm -rf "$out" && mkdir -p "$out"
    start=$(seconds)
    "$1" >/dev/null
    a+=("$(awk -v a="$start" -v b="$(seconds)" 'BEGIN { printf "%.3f", b - a }')")
    out=$work/ffmpeg && rm -rf "$out" && mkdir -p "$out"
    start=$(seconds)
    "$2" >/dev/null
    b+=("$(awk -v a="$start" -v b="$(seconds)" 'BEGIN { printf "%.3f", b - a }')")
  done
  echo "$(printf '%s\n' "${a[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')" \
    "$(printf '%s\n' "${b[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')"
}

# The movie's frames of kesta-cli's captures, from the plan (which writes nothing);
# the movies run at 30 frames per second, so positions are frame numbers.
capture_frames() { "$cli" --plan "$@" | sed -n 's/^  Positions: //p'; }

# pictures_written FOLDER COUNT: fails the run unless the program wrote COUNT
# frames and COUNT thumbnails (the exactness of each is the tests' to prove).
pictures_written() {
  local frames thumbs
  frames=$(find "$1" -name '*.jpg' ! -name 'tmb_*' | wc -l)
  thumbs=$(find "$1" -name 'tmb_*.jpg' | wc -l)
  [ "$frames" = "$2" ] && [ "$thumbs" = "$2" ] || { echo "run_bench: $1 holds $frames frames and $thumbs thumbnails, not $2" >&2; exit 1; }
}

ffmpeg_loop() {  # MOVIE SIZE EXT FRAMES...
  local movie=$1 size=$2 ext=$3 k=0
  shift 3
  for frame in "$@"; do
    ffmpeg -nostdin -loglevel error -ss "$(awk -v p="$frame" 'BEGIN { printf "%.6f", p / 30 }')" -i "$movie" \
      -frames:v 1 ${size:+-vf scale=$size} -q:v 3 "$out/frame_$(printf %03d $k).$ext"
    k=$((k + 1))
  done
}

# ffmpeg_select MOVIE FILTER-TAIL OUTPUTS... : one pass; the select filter picks the frames in $select.
# $pin, when set, is the taskset command the pass runs under.
ffmpeg_select() {
  local movie=$1 tail=$2
  shift 2
  $pin ffmpeg -nostdin -loglevel error -i "$movie" -filter_complex "[0:v]select='$select'$tail" "$@"
}

# ffmpeg_page EXPRESSION MOVIE [INPUT OPTIONS...]: one pass writing the JPEG
# index page's frames (320x240) and thumbnails (160x120) of the frames the
# select expression picks. Output options hold for the output they precede
# only, so each output is told to pass the picked frames through as they are
# (else it repeats frames to fill a constant rate).
ffmpeg_page() {
  local expression=$1 movie=$2
  shift 2
  $pin ffmpeg -nostdin -loglevel error "$@" -i "$movie" -filter_complex \
    "[0:v]select='$expression',scale=320:240,split[f][t];[t]scale=160:120[s]" \
    -fps_mode passthrough -map "[f]" -q:v 3 "$out/frame_%03d.jpg" \
    -fps_mode passthrough -map "[s]" -q:v 3 "$out/tmb_%03d.jpg"
}

# select_expression FRAMES...: the select filter's test for those frames; a
# schedule of one step (ffmpeg cannot parse a sum of a thousand terms) as
# a range and a step.
select_expression() {
  local expression="" frame step=$(($2 - $1)) regular=1 k
  for ((k = 1; k < $#; k++)); do
    [ $((${@:k+1:1} - ${@:k:1})) = "$step" ] || regular=0
  done
  if [ $# -gt 2 ] && [ "$regular" = 1 ]; then
    echo "between(n\\,$1\\,${*: -1})*not(mod(n-$1\\,$step))"
    return
  fi
  for frame in "$@"; do expression+="${expression:+ + }eq(n\\,$frame)"; done
  echo "$expression"
}

# png_bytes FOLDER: the total size of the PNG files below FOLDER.
png_bytes() { find "$1" -name '*.png' -printf '%s\n' | awk '{ n += $1 } END { printf "%d", n }'; }
megabytes() { awk -v n="$1" 'BEGIN { printf "%.1f MB", n / 1e6 }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%5.2f", a / b }'; }

report() {  # LABEL KESTA LOOP SELECT
  printf '%-44s kesta %7.2f s | loop %7.2f s (%sx) | select pass %7.2f s (%sx)\n' "$1" "$2" "$3" \
    "$(ratio "$3" "$2")" "$4" "$(ratio "$4" "$2")"
}

# decoding_floor OPTIONS... MOVIE: how many frames kesta-cli decodes for the
# captures (from the grabber's trace) beside the movie's frame count, and how
# long one pass takes that decodes only the frames other frames refer to: no
# exact grabber can decode less than those between its captures.
decoding_floor() {
  local movie=${*: -1} trace decoded pictures floor
  rm -rf "$work/count" && mkdir -p "$work/count"
  # Each decoder traces its own count: they are added up.
  trace=$(KESTA_DEBUG=1 "$cli" --quiet --dir "$work/count" "$@" 2>&1 >/dev/null |
    sed -n 's/.*decoded \([0-9]*\) frames for \([0-9]*\) pictures.*/\1 \2/p' | awk '{ d += $1; p += $2 } END { print d, p }')
  read -r decoded pictures <<<"$trace"
  floor=$(median_time ffmpeg -nostdin -loglevel error -skip_frame noref -i "$movie" -f null -)
  printf '%-44s kesta decodes %d frames for %d captures (%.1f each) of the %d; reference frames alone: %.2f s\n' "" \
    "$decoded" "$pictures" "$(awk -v a="$decoded" -v b="$pictures" 'BEGIN { print a / b }')" \
    "$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$movie")" "$floor"
}

# compare LABEL MOVIE KIND: KIND is page (the JPEG index page: 320x240 frames and
# 160x120 thumbnails), png (PNG frames at the movie's size) or gif (320x240 GIF frames).
compare() {
  local label=$1 movie=$2 kind=$3 options frames kesta loop select_time same_settings
  wanted "$label" || return 0
  case $kind in
    page) options=(--every 2 --size 320x240 --type jpg --output html) ;;
    png) options=(--every 2 --size movie --type png --output files) ;;
    gif) options=(--every 2 --size 320x240 --type gif --output files) ;;
  esac
  read -r -a frames <<<"$(capture_frames "${options[@]}" "$movie")"
  select=$(select_expression "${frames[@]}")
  out=$work/kesta
  kesta=$(median_time "$cli" --quiet --dir "$out" "${options[@]}" "$movie")
  out=$work/ffmpeg
  case $kind in
    page)
      loop=$(median_time ffmpeg_loop "$movie" 320:240 jpg "${frames[@]}")
      select_time=$(median_time ffmpeg_page "$select" "$movie") ;;
    png)
      loop=$(median_time ffmpeg_loop "$movie" "" png "${frames[@]}")
      select_time=$(median_time ffmpeg_select "$movie" "" -fps_mode passthrough "$out/frame_%03d.png")
      select_bytes=$(png_bytes "$out")
      # ffmpeg's PNG defaults (level 6, unfiltered rows) do far less work than the
      # compression level "Normal" quality asks for (7, adaptive row filters), so
      # the same pass is also timed at those settings.
      same_settings=$(median_time ffmpeg_select "$movie" "" -fps_mode passthrough -compression_level 7 -pred mixed \
        "$out/frame_%03d.png")
      same_settings_bytes=$(png_bytes "$out") ;;
    gif)
      loop=$(median_time ffmpeg_loop "$movie" 320:240 gif "${frames[@]}")
      select_time=$(median_time ffmpeg_select "$movie" ",scale=320:240" -fps_mode passthrough "$out/frame_%03d.gif") ;;
  esac
  report "$label (${#frames[@]} captures)" "$kesta" "$loop" "$select_time"
  if [ "$kind" = png ]; then
    printf '%-44s select pass at level 7 with row filters %7.2f s (%sx)\n' "" "$same_settings" \
      "$(ratio "$same_settings" "$kesta")"
    printf '%-44s files: kesta %s | select pass %s | at level 7 with row filters %s\n' "" \
      "$(megabytes "$(png_bytes "$work/kesta")")" "$(megabytes "$select_bytes")" "$(megabytes "$same_settings_bytes")"
  fi
  [ "$kind" != page ] || decoding_floor "${options[@]}" "$movie"
}

# quick_look LABEL MOVIE: kesta-cli --quick on the JPEG index page beside the
# floor of any keyframe grabber (one ffmpeg pass that decodes keyframes only,
# -skip_frame nokey, and writes the same keyframes with their thumbnails),
# ffmpegthumbnailer at the same times when it is installed, and kesta-cli's exact run.
quick_look() {
  local label=$1 movie=$2 options key_times select_times quick floor exact thumbnailer=""
  wanted "$label" || return 0
  options=(--every 2 --size 320x240 --type jpg --output html)
  rm -rf "$work/count" && mkdir -p "$work/count"
  # The keyframes kesta-cli takes, by their start times in its report.
  key_times=$($pin "$cli" --quiet --json --quick --dir "$work/count" "${options[@]}" "$movie" |
    python3 -c 'import json, sys; print(" ".join(str(t) for t in json.load(sys.stdin)["files"][0]["schedule"]["times"]))')
  select_times=""
  for t in $key_times; do select_times+="${select_times:+ + }between(t\\,$t-0.002\\,$t+0.002)"; done
  quick_run() { $pin "$cli" --quiet --dir "$out" --quick "${options[@]}" "$movie"; }
  floor_run() { ffmpeg_page "$select_times" "$movie" -skip_frame nokey; }
  read -r quick floor <<<"$(side_by_side quick_run floor_run)"
  pictures_written "$work/kesta" "$(wc -w <<<"$key_times")"
  pictures_written "$work/ffmpeg" "$(wc -w <<<"$key_times")"
  out=$work/kesta
  exact=$(median_time $pin "$cli" --quiet --dir "$out" "${options[@]}" "$movie")
  out=$work/ffmpeg
  if command -v ffmpegthumbnailer >/dev/null; then
    thumbnail_loop() {
      local k=0
      for t in $key_times; do
        ffmpegthumbnailer -i "$movie" -o "$out/frame_$(printf %03d $k).jpg" -s 320 -q 8 \
          -t "$(awk -v s="$t" 'BEGIN { printf "%02d:%02d:%06.3f", s / 3600, (s % 3600) / 60, s % 60 }')" 2>/dev/null
        k=$((k + 1))
      done
    }
    thumbnailer=$(median_time thumbnail_loop)
  fi
  printf '%-44s quick %6.2f s | keyframe floor %6.2f s (%sx) | exact run %6.2f s (%sx)%s\n' \
    "$label ($(wc -w <<<"$key_times") captures)" "$quick" "$floor" "$(ratio "$floor" "$quick")" "$exact" \
    "$(ratio "$exact" "$quick")" \
    "${thumbnailer:+ | ffmpegthumbnailer $(printf %6.2f "$thumbnailer") s ($(ratio "$thumbnailer" "$quick")x)}"
}

h264=$work/bench-1080p-h264.mp4
h264_long=$work/bench-5min-1080p-h264.mp4
hevc_4k=$work/bench-30s-4k-hevc.mkv
hevc=$work/bench-1080p-hevc.mkv
vp9=$work/bench-1080p-vp9.webm
wanted "H.264 memory PNG Quick look" && make_movie "$h264" mp4 1920 1080 3600
wanted "HEVC Quick look" && make_movie "$hevc" mkv-hevc 1920 1080 1800
wanted "VP9 Quick look Pinned" && make_movie "$vp9" webm-vp9 1920 1080 1800
wanted "Quick look, 5-min Pinned Confinement" && make_movie "$h264_long" mp4 1920 1080 9000
wanted "Pinned 4K HEVC" && make_movie "$hevc_4k" mkv-hevc 3840 2160 900

echo "Medians of $runs runs; the ratios say how many times faster kesta-cli is."
compare "JPEG page, 2-min 1080p H.264" "$h264" page
compare "PNG frames, 2-min 1080p H.264" "$h264" png
compare "GIF frames, 2-min 1080p H.264" "$h264" gif
compare "JPEG page, 1-min 1080p HEVC" "$hevc" page
compare "JPEG page, 1-min 1080p VP9" "$vp9" page
quick_look "Quick look, 2-min 1080p H.264" "$h264"
quick_look "Quick look, 1-min 1080p HEVC" "$hevc"
quick_look "Quick look, 1-min 1080p VP9" "$vp9"
quick_look "Quick look, 5-min 1080p H.264" "$h264_long"

# pinned COUNT: taskset on the first COUNT of the bench cores.
pinned() { echo "taskset -c $(cut -d, -f1-"$1" <<<"$bench_cpus")"; }

# pinned_page LABEL MOVIE CORES EVERY [OPTIONS...]: the JPEG index page of a capture every
# EVERY on CORES cores, kesta-cli beside the select pass on the same cores.
pinned_page() {
  local label=$1 movie=$2 cores=$3 every=$4 options frames kesta select_time
  wanted "$label" || return 0
  options=(--every "$every" "${@:5}" --size 320x240 --type jpg --output html)
  read -r -a frames <<<"$(capture_frames "${options[@]}" "$movie")"
  pin=$(pinned "$cores")
  select=$(select_expression "${frames[@]}")
  kesta_run() { $pin "$cli" --quiet --dir "$out" "${options[@]}" "$movie"; }
  select_run() { ffmpeg_page "$select" "$movie"; }
  read -r kesta select_time <<<"$(side_by_side kesta_run select_run)"
  pictures_written "$work/kesta" "${#frames[@]}"
  pictures_written "$work/ffmpeg" "${#frames[@]}"
  pin=""
  printf '%-44s kesta %7.2f s | select pass %7.2f s (%sx)\n' "$label, $cores cores (${#frames[@]} captures)" \
    "$kesta" "$select_time" "$(ratio "$select_time" "$kesta")"
}

# confinement_cost LABEL MOVIE: one decoder (one core), confined and not.
confinement_cost() {
  local label=$1 movie=$2 options confined unconfined
  wanted "$label" || return 0
  options=(--every 2 --size 320x240 --type jpg --output html)
  confined_run() { $(pinned 1) "$cli" --quiet --dir "$out" "${options[@]}" "$movie"; }
  unconfined_run() { KESTA_DECODE_UNCONFINED=1 $(pinned 1) "$cli" --quiet --dir "$out" "${options[@]}" "$movie"; }
  read -r confined unconfined <<<"$(side_by_side confined_run unconfined_run)"
  printf '%-44s confined %7.2f s | unconfined %7.2f s (confinement costs %s %%)\n' "$label" "$confined" "$unconfined" \
    "$(awk -v a="$confined" -v b="$unconfined" 'BEGIN { printf "%+.1f", 100 * (a - b) / b }')"
}

for cores in 4 2; do
  pinned_page "Pinned JPEG page, 5-min 1080p H.264" "$h264_long" "$cores" 2
  pinned_page "Pinned dense JPEG page, 5-min 1080p H.264" "$h264_long" "$cores" 9f --no-avoid
  if wanted "Pinned quick look"; then
    pin=$(pinned "$cores")
    quick_look "Pinned quick look, 5-min 1080p H.264, $cores cores" "$h264_long"
    pin=""
  fi
done
# Codecs heavier to decode, on 2 cores.
pinned_page "Pinned 4K HEVC JPEG page, 30 s" "$hevc_4k" 2 2
pinned_page "Pinned 1080p VP9 JPEG page, 1 min" "$vp9" 2 2
confinement_cost "Confinement, 5-min 1080p H.264, one decoder" "$h264_long"

# png_files CLI FOLDER QUALITY MOVIE: the PNG frames of the movie at the quality
# made by that kesta-cli in FOLDER; prints their total size in bytes and leaves
# in FOLDER.md5 ffmpeg's checksum of each decoded picture.
png_files() {
  rm -rf "$2" && mkdir -p "$2"
  "$1" --quiet --dir "$2" --every 2 --size movie --type png --quality "$3" --output files "$4" >/dev/null
  ffmpeg -nostdin -loglevel error -pattern_type glob -i "$2/*/*.png" -f framemd5 - | sed -n 's/^[^#].*, //p' >"$2.md5"
  png_bytes "$2"
}

# The PNG files of every quality, beside those of another build's kesta-cli when
# KESTA_BENCH_BASELINE names its build folder: sizes, and whether they decode to
# the same pixels.
png_qualities() {
  local movie=$1 quality bytes old_bytes line
  for quality in normal best medium low poor; do
    bytes=$(png_files "$cli" "$work/png-$quality" "$quality" "$movie")
    line="kesta $(megabytes "$bytes")"
    if [ -n "$baseline" ]; then
      old_bytes=$(png_files "$baseline/cli/kesta-cli" "$work/png-$quality-baseline" "$quality" "$movie")
      line+=" | baseline $(megabytes "$old_bytes") (kesta $(awk -v a="$bytes" -v b="$old_bytes" 'BEGIN { printf "%+.2f", 100 * (a - b) / b }') %)"
      if [ -s "$work/png-$quality.md5" ] && cmp -s "$work/png-$quality.md5" "$work/png-$quality-baseline.md5"; then
        line+=", same pixels"
      else
        line+=", PIXELS DIFFER"
      fi
    fi
    printf '%-44s %s\n' "PNG files of quality $quality" "$line"
  done
}
wanted "PNG sizes" && png_qualities "$h264"

# Several movies at once: 8 movies of 20 s at 1280x720, a capture every 10
# percent, --jobs 4 against --jobs 1 on 4 cores.
if wanted "--jobs"; then
  batch=()
  for k in 1 2 3 4 5 6 7 8; do
    make_movie "$work/batch-720p-$k.mp4" mp4 1280 720 600
    batch+=("$work/batch-720p-$k.mp4")
  done
  one_run() { $(pinned 4) "$cli" --quiet --dir "$out" --jobs 1 --every 10 "${batch[@]}"; }
  four_run() { $(pinned 4) "$cli" --quiet --dir "$out" --jobs 4 --every 10 "${batch[@]}"; }
  read -r one four <<<"$(side_by_side one_run four_run)"
  printf '%-44s --jobs 1 %7.2f s | --jobs 4 %7.2f s (%sx)\n' "8 movies of 20 s at 720p, every 10%, 4 cores" \
    "$one" "$four" "$(ratio "$one" "$four")"
fi

# Peak memory: 50 captures (every 72 frames of the 3600) against about 500
# (every 7) and 1200 (every 3), on 4 cores. /usr/bin/time gives the largest resident set of any
# one process; the decoders are processes of their own and share the pictures'
# memory with kesta-cli, so the sum over kesta-cli and its decoders is also
# sampled every 10 ms, each process's proportional share (Pss) of pages it
# shares counted once.
if wanted "memory"; then
  peak_kb() { sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$1"; }
  tree_peak_kb() {
    python3 -c '
import os, subprocess, sys, time
child = subprocess.Popen(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
def tree(root):
    pids = [root]
    for pid in pids:
        try:
            for task in os.listdir(f"/proc/{pid}/task"):
                with open(f"/proc/{pid}/task/{task}/children") as f:
                    pids += [int(p) for p in f.read().split()]
        except OSError:
            pass
    return pids
peak = 0
while child.poll() is None:
    total = 0
    for pid in tree(child.pid):
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                total += sum(int(line.split()[1]) for line in f if line.startswith("Pss:"))
        except OSError:
            pass
    peak = max(peak, total)
    time.sleep(0.01)
print(peak)
sys.exit(child.returncode)' "$@"
  }
  for every in 72f 7f 3f; do
    rm -rf "$work/kesta" && mkdir -p "$work/kesta"
    /usr/bin/time -v -o "$work/memory.time" $(pinned 4) "$cli" --quiet --dir "$work/kesta" --every "$every" --no-avoid \
      --size 320x240 --output html "$h264" >/dev/null
    largest=$(peak_kb "$work/memory.time")
    rm -rf "$work/kesta" && mkdir -p "$work/kesta"
    sum=$(tree_peak_kb $(pinned 4) "$cli" --quiet --dir "$work/kesta" --every "$every" --no-avoid \
      --size 320x240 --output html "$h264")
    printf '%-44s largest process %8d KiB | kesta-cli and its decoders together %8d KiB\n' \
      "peak memory, $(find "$work/kesta" -name 'tmb_*' | wc -l) captures, 4 cores" "$largest" "$sum"
  done
fi

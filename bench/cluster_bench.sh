#!/usr/bin/env bash
# The price of a batch scheduler and of the catalogue, in one run on this machine:
# - 12 movies indexed by the ready job array (packaging/cluster, 4 tasks of one
#   processor each) on a one-machine Slurm cluster of its own, against
#   kesta-cli --jobs 2 on the same list; the ratio is the scheduler's overhead
#   (submission, start of each task, the wait for the queue to empty);
# - the catalogue page of 10,000 made-up result records.
# Starting the cluster needs root (see scripts/slurm-cluster.sh).
#
#   bash bench/cluster_bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=${KESTA_BENCH_BUILD_DIR:-build}
if [ ! -x "$build/cli/kesta-cli" ] || [ ! -x "$build/tools/kesta-make-test-movie" ]; then
  bash scripts/build.sh
fi
build=$(realpath "$build")
cli=$build/cli/kesta-cli
seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(seconds)" 'BEGIN { printf "%.2f", b - a }'; }

source scripts/slurm-cluster.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/kesta-cluster-bench.XXXXXX")
trap 'cluster_stop; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP  # the daemons are stopped on these too

# --- the catalogue of 10,000 records: each a result folder with its record, page and poster ---
records=$work/records
mkdir -p "$records"
echo "Making 10,000 result records..." >&2
numbers=($(seq -w 0 9999))
(cd "$records" && mkdir "${numbers[@]/#/Index of movie }")
for i in "${numbers[@]}"; do
  folder="$records/Index of movie $i"
  printf '%s' "poster" >"$folder/tmb_movie ${i}05.jpg"
  printf '%s' "<!DOCTYPE html><title>movie</title>" >"$folder/index.html"
  printf '{"version":"1","movie":{"path":"/archive/movie %s.avi","size":%d,"modified":"2026-01-01T00:00:00.000000000Z"},"settings":{},"files":[{"name":"index.html","size":35,"modified":"x"},{"name":"tmb_movie %s05.jpg","size":6,"modified":"x"}],"result":"index.html","poster":"tmb_movie %s05.jpg","facts":{"duration":%d.5,"width":1920,"height":1080,"codec":"H.264"}}\n' \
    "$i" $((10#$i * 1000 + 7)) "$i" "$i" $((10#$i % 7200)) >"$folder/kesta.json"
done
start=$(seconds)
"$cli" --catalogue "$work/catalogue.html" "$records" >/dev/null
catalogue=$(elapsed "$start")
echo "catalogue of 10,000 records: ${catalogue} s, $(du -h "$work/catalogue.html" | cut -f1) page"

# --- 12 movies: the job array against --jobs 2 ---
cluster_start "$work/cluster"
movies=$work/movies
mkdir -p "$movies"
for i in $(seq -w 1 12); do
  "$build/tools/kesta-make-test-movie" --preset avi-mpeg4 --width 640 --height 360 --frames 300 \
    --output "$movies/movie $i.avi" >/dev/null
done
ls "$movies"/*.avi >"$movies/list.txt"

mkdir -p "$work/local"
start=$(seconds)
"$cli" --files-from "$movies/list.txt" --jobs 2 --quiet --dir "$work/local" >/dev/null
local_time=$(elapsed "$start")

mkdir -p "$work/array"
start=$(seconds)
job=$(KESTA_CLI=$cli sbatch --parsable --array=0-3 --chdir="$work" --output="$work/task-%a.out" \
  packaging/cluster/kesta-array.sbatch "$movies/list.txt" "$work/reports" --dir "$work/array")
while [ -n "$(squeue -h -j "$job" 2>/dev/null)" ]; do sleep 0.1; done
array_time=$(elapsed "$start")
[ "$(cat "$work"/reports/*.jsonl | wc -l)" -eq 12 ] || { echo "cluster_bench: the array did not index 12 movies" >&2; exit 1; }

echo "12 movies, kesta-cli --jobs 2: ${local_time} s"
echo "12 movies, job array of 4 one-processor tasks on $(nproc) processors: ${array_time} s"
awk -v a="$array_time" -v l="$local_time" 'BEGIN { printf "the job array takes %.2f times as long\n", a / l }'

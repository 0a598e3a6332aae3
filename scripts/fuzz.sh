#!/usr/bin/env bash
# Runs every fuzz target of a clang build made with -DKESTA_FUZZ=ON on a
# temporary copy of its seed corpus, so the committed corpus stays as it is.
#   bash scripts/fuzz.sh BUILD_DIR [SECONDS_PER_TARGET]
# Without SECONDS_PER_TARGET each target makes the fixed number of runs of the
# table below (about a minute in all, as the test command runs them); with it,
# each searches for that long, e.g. bash scripts/fuzz.sh build-fuzz 3600.
# A crashing input is kept under the work folder the script names; copy it
# into the target's corpus folder as a regression input once it is mended.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?usage: fuzz.sh BUILD_DIR [SECONDS_PER_TARGET]}
seconds=${2:-60}

# Each target, its seed corpus under fuzz/corpus/ and the runs of a short run.
targets=(FATFuzz:fat:50000 MediaFuzz:media:3000 CommandLineFuzz:command-line:8000)

work=$(mktemp -d "${TMPDIR:-/tmp}/kesta-fuzz.XXXXXX")
status=0
for entry in "${targets[@]}"; do
  IFS=: read -r name folder runs <<<"$entry"
  if [ -n "${2:-}" ]; then runs=-1; fi
  corpus=$work/$name
  cp -r "fuzz/corpus/$folder" "$corpus"
  mkdir -p "$work/$name-artifacts"
  log=$work/$name.log
  if "$build/fuzz/$name" -runs="$runs" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
      -artifact_prefix="$work/$name-artifacts/" -print_final_stats=1 "$corpus" >"$log" 2>&1; then
    done_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz $name: $done_runs inputs tried, $(ls "$corpus" | wc -l) in the corpus, no fault"
  else
    status=1
    tail -n 60 "$log"
    echo "fuzz $name: FAULT, input kept in $work/$name-artifacts/"
  fi
done
if [ "$status" -eq 0 ]; then rm -rf "$work"; fi
exit "$status"

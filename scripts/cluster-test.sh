#!/usr/bin/env bash
# kesta-cli as the task of a real batch scheduler. Starts a one-machine Slurm
# cluster of its own, runs the ready job array (packaging/cluster) in 4 tasks
# over 16 movies with odd names: one unreadable, one read only in part (done
# with a warning), one whose name is not UTF-8 and two of one name in two
# folders, indexed by different tasks. It checks the results, the task exit
# statuses, the merged reports and the catalogue page. Then it stops one task
# of a second run with SIGTERM, kills another with SIGKILL and cancels the
# rest, submits it again and checks that the finished movies were left
# untouched, the others completed and no leftovers remain; submitted once
# more, every task has nothing to do. When the cluster cannot start (no root,
# a daemon failing) it fails: it never passes without running the jobs.
#
#   scripts/cluster-test.sh [BUILD_DIR]     (default build-test)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build-test}")
cli=$build/cli/kesta-cli
maker=$build/tools/kesta-make-test-movie
array_job=$PWD/packaging/cluster/kesta-array.sbatch

deadline=$((SECONDS + 480))  # the whole test, cluster start and stop included
fail() {
  echo "cluster-test: FAILED: $*" >&2
  exit 1
}
for program in "$cli" "$maker"; do [ -x "$program" ] || fail "$program is not built"; done
command -v jq >/dev/null || fail "jq is missing (scripts/install-deps.sh installs it)"

source scripts/slurm-cluster.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/kesta-cluster-test.XXXXXX")
submitted=()
# Jobs still running when the test ends (a failure) are cancelled before the
# daemons stop, so none of their processes outlive the test.
finish() {
  if [ ${#submitted[@]} -gt 0 ]; then
    scancel "${submitted[@]}" 2>/dev/null || true
    local ids
    ids=$(IFS=,; echo "${submitted[*]}")
    for _ in $(seq 1 100); do
      [ -z "$(squeue -h -j "$ids" 2>/dev/null)" ] && break
      sleep 0.2
    done
  fi
  cluster_stop
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 1' INT TERM HUP  # the daemons are stopped on these too
cluster_start "$work/cluster" || fail "the one-machine Slurm cluster did not start"
echo "cluster-test: cluster up ($(nproc) processors)"

# --- 16 movies, one unreadable, listed with names relative to the list ---
movies=$work/movies
mkdir -p "$movies/dup/a" "$movies/dup/b"
latin1=$'caf\xe9 latin1.avi'
names=("clip 01.avi" "#2 hash.avi" "50% off.avi" "it's \"quoted\".avi" "été à Zürich.avi" "-dash.avi"
  "plain.avi" "broken.avi" "a&b<c>.avi" "space  two.avi" "日本語.avi" "last one.avi"
  "dup/a/clip.avi" "dup/b/clip.avi" "$latin1" "cut.mp4")
bad="broken.avi"
warned="cut.mp4"
count=${#names[@]}
good=$((count - 1))
for name in "${names[@]}"; do
  if [ "$name" = "$bad" ]; then
    echo "this is text, not a movie" >"$movies/$name"
  elif [ "$name" = "$warned" ]; then
    # Cut in half, it can be read only up to the cut: done with a warning.
    "$maker" --preset mp4 --index-at-front --rate 25 --frames 250 --width 160 --height 120 --audio-codec none \
      --output "$work/whole.mp4" >/dev/null
    head -c $(($(stat -c %s "$work/whole.mp4") / 2)) "$work/whole.mp4" >"$movies/$name"
  else
    "$maker" --preset avi-mpeg4 --frames 150 --width 320 --height 240 --output "$movies/$name" >/dev/null
  fi
done
# A name that starts with '#' is written as ./#..., since such a line is a comment.
list=$movies/list.txt
{
  echo "# the test's movies"
  for name in "${names[@]}"; do
    if [[ $name == \#* ]]; then echo "./$name"; else echo "$name"; fi
  done
} >"$list"

# Submits the array job with Args after LIST REPORTS; prints the job id.
submit() {
  local reports=$1
  shift
  KESTA_CLI=$cli sbatch --parsable --array=0-3 --chdir="$work" --output="$work/task-%A_%a.out" \
    "$array_job" "$list" "$reports" "$@"
}

# Waits until job $1 has left the queue, or fails at the deadline.
wait_job() {
  while [ -n "$(squeue -h -j "$1" 2>/dev/null)" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "job $1 did not end in time"
    sleep 0.3
  done
}

# "task exit-code" of each task of job $1.
task_exits() {
  scontrol -o show job "$1" | sed -n 's/.*ArrayTaskId=\([0-9]*\) .*ExitCode=\([0-9]*\):.*/\1 \2/p' | sort -n
}

# The absolute path of a listed name, as kesta-cli names it in a report.
index_of() {
  local i
  for i in "${!names[@]}"; do [ "${names[$i]}" = "$1" ] && echo "$i" && return; done
}

# --- first run: every readable movie once, the unreadable one failing in its task ---
results=$work/results
reports=$work/reports
mkdir -p "$results"
job=$(submit "$reports" --dir "$results" --output html --every 20)
submitted+=("$job")
echo "cluster-test: job $job submitted"
wait_job "$job"
bad_task=$(($(index_of "$bad") % 4))
expected=""
for task in 0 1 2 3; do expected+="$task $([ "$task" -eq "$bad_task" ] && echo 1 || echo 0)"$'\n'; done
exits=$(task_exits "$job")
[ "$exits"$'\n' = "$expected" ] || fail "task exit statuses: got [$exits], want [${expected%$'\n'}] (the unreadable movie is in task $bad_task)"
[ $(($(index_of "dup/a/clip.avi") % 4)) -ne $(($(index_of "dup/b/clip.avi") % 4)) ] || fail "the two clips share a task"

# The documented merge: each movie's last attempt, on standard output.
all_reports=$work/first.jsonl
"$cli" --merge-reports "$reports" >"$all_reports" 2>"$work/merge.err" && fail "the merge hid the unreadable movie"
grep -q "$count movies: $good done (1 with a warning), 1 failed, 0 interrupted, 0 never tried" "$work/merge.err" ||
  fail "the merge counts: $(cat "$work/merge.err")"
[ "$(wc -l <"$all_reports")" -eq "$count" ] || fail "the merge holds $(wc -l <"$all_reports") lines, not $count"
[ "$(cat "$reports"/*.jsonl | wc -l)" -eq "$count" ] || fail "a movie is reported twice or missing"
[ "$(jq -r 'select(.error != null) | .file' "$all_reports")" = "$movies/$bad" ] || fail "the failures reported are not exactly the unreadable movie"
[ "$(jq -r 'select(.warning != null) | .file' "$all_reports")" = "$movies/$warned" ] || fail "the warned movie is not reported with its warning"
# A name that is not UTF-8 maps back to its file through its bytes.
[ "$(jq -r 'select(.file_bytes != null) | .file_bytes' "$all_reports" | base64 -d)" = "$movies/$latin1" ] ||
  fail "the report does not keep the bytes of $latin1"
[ "$(ls "$results" | wc -l)" -eq "$good" ] || fail "$(ls "$results" | wc -l) result folders instead of $good: $(ls "$results")"
[ "$(jq -r 'select(.error == null) | .output.folder' "$all_reports" | sort -u | wc -l)" -eq "$good" ] || fail "two movies reported one folder"
while IFS= read -r page; do
  [ -f "$page" ] && [ -f "$(dirname "$page")/kesta.json" ] || fail "$page or its record is missing"
done < <(jq -r 'select(.error == null and .file_bytes == null) | .output.result' "$all_reports")
[ -f "$results/Index of $(basename "$latin1" .avi)/kesta.json" ] || fail "$latin1 has no record"
echo "cluster-test: $good movies indexed once each in folders of their own, the unreadable one failed in task $bad_task"

# --- the catalogue links the 11 index pages ---
mkdir -p "$work/site"
"$cli" --catalogue "$work/site/catalogue.html" "$results" >/dev/null || fail "the catalogue was not written"
decode() { printf '%b' "${1//%/\\x}"; }
# The page holds its movies as JSON: r is the result folder's URL, l the page in it.
sed -n 's|^<script type="application/json" id="data">\(.*\)</script>$|\1|p' "$work/site/catalogue.html" >"$work/site/data.json"
links=$(jq -r '.movies[] | .r + .l' "$work/site/data.json" | sort -u)
[ "$(echo "$links" | grep -c 'index.html$')" -eq "$good" ] || fail "the catalogue links $(echo "$links" | grep -c 'index.html$') index pages, not $good"
while IFS= read -r link; do
  [ -f "$work/site/$(decode "$link")" ] || fail "the catalogue's link $link leads nowhere"
done <<<"$links"
echo "cluster-test: the catalogue links $good index pages that exist"

# --- second run: one task stopped, one killed, the rest cancelled; then submitted again, twice ---
# The list without the unreadable movie, so that a run with nothing left to do has nothing to do.
grep -avxF -- "$bad" "$list" >"$movies/readable.txt"
list=$movies/readable.txt
results=$work/results-2
mkdir -p "$results"
slow=(--dir "$results" --output html --every 5f --size 640x480)
job=$(submit "$work/reports-2" "${slow[@]}")
submitted+=("$job")
# Mid-movie means a staging folder: with three of the four tasks in one, task 1 or 2 is.
staging_count() { find "$results" -mindepth 2 -maxdepth 2 -type d -path '*/.Index of *.partial/*' | wc -l; }
until compgen -G "$results/*/kesta.json" >/dev/null && [ "$(staging_count)" -ge 3 ]; do
  [ -n "$(squeue -h -j "$job" 2>/dev/null)" ] || fail "the second run ended before a movie was finished"
  [ "$SECONDS" -lt "$deadline" ] || fail "no movie of the second run finished in time"
  sleep 0.1
done
# Mid-movie: task 1 is asked to stop (it keeps its pages as "(stopped)"), task 2 dies at once.
scancel --batch --signal=TERM "${job}_1" || true
scancel --batch --signal=KILL "${job}_2" || true
sleep 1
scancel "$job"
wait_job "$job"
finished=()
for record in "$results"/*/kesta.json; do finished+=("$(dirname "$record")"); done
[ "${#finished[@]}" -lt "$good" ] || fail "the second run finished every movie before it was stopped"
stamps() { (cd "$1" && find . -type f -printf '%p %s %T@\n' | sort); }
for i in "${!finished[@]}"; do stamps "${finished[$i]}" >"$work/before-$i"; done
leftovers() { find "$results" -mindepth 1 -maxdepth 1 \( -name '.*' -o -name '* (stopped)' -o -name '* (failed)' \) | sort; }
[ -n "$(leftovers)" ] || fail "the stopped and killed tasks left nothing to clean up"
echo "cluster-test: run stopped with ${#finished[@]} of $good movies finished, leaving $(leftovers | wc -l) folders to clean up"

job=$(submit "$work/reports-3" "${slow[@]}")
submitted+=("$job")
wait_job "$job"
for i in "${!finished[@]}"; do
  stamps "${finished[$i]}" | cmp -s - "$work/before-$i" || fail "${finished[$i]} was written again"
done
again=$work/again.jsonl
cat "$work/reports-3"/*.jsonl >"$again"
[ "$(jq -r 'select(.skipped == "up to date") | .file' "$again" | wc -l)" -eq "${#finished[@]}" ] ||
  fail "the resubmitted run did not skip exactly the finished movies"
[ "$(jq -r 'select(.error == null) | .file' "$again" | wc -l)" -eq "$good" ] || fail "the resubmitted run did not complete every readable movie"
[ "$(ls "$results"/*/kesta.json | wc -l)" -eq "$good" ] || fail "not every readable movie has its record after the resubmitted run"
[ -z "$(leftovers)" ] || fail "leftovers of the stopped and killed tasks remain: $(leftovers)"
"$cli" --merge-reports "$work/reports-3" --files-from "$list" >/dev/null 2>"$work/merge.err" ||
  fail "the merge of the resubmitted run: $(cat "$work/merge.err")"
echo "cluster-test: resubmitted run skipped the ${#finished[@]} finished movies, completed the rest and left nothing behind"

job=$(submit "$work/reports-4" "${slow[@]}")
submitted+=("$job")
wait_job "$job"
[ "$(task_exits "$job" | awk '$2 != 0' | wc -l)" -eq 0 ] || fail "a task of the last run failed: $(task_exits "$job")"
for task in 0 1 2 3; do
  grep -q "nothing to do: every movie is up to date" "$work/task-${job}_$task.out" ||
    fail "task $task of the last run had something to do: $(cat "$work/task-${job}_$task.out")"
done
echo "cluster-test: submitted once more, every task had nothing to do"
echo "cluster-test: passed in ${SECONDS}s"

#!/bin/bash
# One task of a Slurm job array that indexes a long list of movies with kesta-cli.
#
#   sbatch --array=0-(N-1) kesta-array.sbatch LIST REPORTS [kesta-cli options...]
#
# Task I of N indexes share I/N of LIST (one movie a line; pass --null among
# the options for a list of find -print0), skips the movies whose results are
# complete, and appends one JSON line per movie to
# REPORTS/kesta-<job>-<task>.jsonl. The first task to start records the
# BLAKE2b-256 digest of LIST in REPORTS/list-<job>.b2; a later task of the job
# whose LIST no longer has it refuses with a message (exit status 3) instead
# of taking a share that shifted. Submitting the same command again after a
# failure, a cancel or a changed list finishes what is left.
#
# To run selected tasks of N shares again, name N and, to keep the shares of
# the first job, the digest of its list (the "list" of its report lines):
#
#   sbatch --export=ALL,KESTA_SHARES=8,KESTA_LIST_DIGEST=<hex> --array=2,5 kesta-array.sbatch LIST REPORTS ...
#
# KESTA_CLI names the program when kesta-cli is not on the PATH of the
# machines. The task's exit status is kesta-cli's: 0 all done, 1 some movies
# could not be indexed (the task did its work), 2 a bad option, 3 the task
# failed (a report or record could not be written, the list changed).
#SBATCH --job-name=kesta
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
#SBATCH --output=kesta-%A_%a.out
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: sbatch --array=0-(N-1) $0 LIST REPORTS [kesta-cli options...]" >&2
  exit 2
fi
if [ -z "${SLURM_ARRAY_TASK_ID:-}" ]; then
  echo "kesta-array: submit with sbatch --array=0-(N-1)" >&2
  exit 2
fi
# The share is the task's number among N shares.
shares=${KESTA_SHARES:-}
if [ -z "$shares" ]; then
  if [ "$SLURM_ARRAY_TASK_MIN" -ne 0 ] || [ "$SLURM_ARRAY_TASK_MAX" -ne $((SLURM_ARRAY_TASK_COUNT - 1)) ]; then
    echo "kesta-array: the array runs tasks $SLURM_ARRAY_TASK_MIN to $SLURM_ARRAY_TASK_MAX ($SLURM_ARRAY_TASK_COUNT tasks), not 0 to N-1;" \
      "to run selected tasks of N shares, submit with --export=ALL,KESTA_SHARES=N" >&2
    exit 2
  fi
  shares=$SLURM_ARRAY_TASK_COUNT
fi
if ! [[ $shares =~ ^[1-9][0-9]*$ ]] || [ "$SLURM_ARRAY_TASK_ID" -ge "$shares" ]; then
  echo "kesta-array: task $SLURM_ARRAY_TASK_ID is not one of the $shares shares (tasks 0 to $((shares - 1)))" >&2
  exit 2
fi

list=$1
reports=$2
shift 2
mkdir -p "$reports"
# One digest for the whole job: a hard link is made whole or not at all, so the first task's record wins.
record=$reports/list-$SLURM_ARRAY_JOB_ID.b2
if [ -n "${KESTA_LIST_DIGEST:-}" ]; then
  digest=$KESTA_LIST_DIGEST
else
  if [ ! -e "$record" ]; then
    mine=$record.$SLURM_ARRAY_TASK_ID.$$
    b2sum -l 256 <"$list" | cut -d' ' -f1 >"$mine"
    ln -- "$mine" "$record" 2>/dev/null || true
    rm -f -- "$mine"
  fi
  digest=$(cat -- "$record")
fi
exec "${KESTA_CLI:-kesta-cli}" --files-from "$list" --list-digest "$digest" \
  --shard "$SLURM_ARRAY_TASK_ID/$shares" --skip-existing --jobs 1 --quiet \
  --report "$reports/kesta-$SLURM_ARRAY_JOB_ID-$SLURM_ARRAY_TASK_ID.jsonl" "$@"

#!/bin/bash
# One task of a Slurm job array that indexes a long list of movies with kesta-cli.
#
#   sbatch --array=0-(N-1) kesta-array.sbatch LIST REPORTS [kesta-cli options...]
#
# Task I of N indexes share I/N of LIST (one movie a line), skips the movies
# whose results are complete, and appends one JSON line per movie to
# REPORTS/kesta-<job>-<task>.jsonl. Submitting the same command again after a
# failure or a cancel finishes what is left. KESTA_CLI names the program when
# kesta-cli is not on the PATH of the machines.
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
# The share is the task's number among N: the array must count 0, 1, ..., N-1.
if [ "$SLURM_ARRAY_TASK_MIN" -ne 0 ] || [ "$SLURM_ARRAY_TASK_MAX" -ne $((SLURM_ARRAY_TASK_COUNT - 1)) ]; then
  echo "kesta-array: the array must be 0-$((SLURM_ARRAY_TASK_COUNT - 1)), without steps or gaps" >&2
  exit 2
fi

list=$1
reports=$2
shift 2
mkdir -p "$reports"
exec "${KESTA_CLI:-kesta-cli}" --files-from "$list" \
  --shard "$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT" --skip-existing --jobs 1 --quiet \
  --report "$reports/kesta-$SLURM_ARRAY_JOB_ID-$SLURM_ARRAY_TASK_ID.jsonl" "$@"

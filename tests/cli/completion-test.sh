#!/usr/bin/env bash
# kesta-cli's bash completion, asking the built program: option names, the
# words of list options, setting keys, folders, and movie files only.
#   completion-test.sh KESTA_CLI COMPLETION_SCRIPT
set -uo pipefail
program=$(realpath "$1")
source /usr/share/bash-completion/bash_completion
source "$2"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir "sub dir"
touch a.mp4 B.MKV "clip #1.avi" notes.txt

# The completions bash would offer for the command line PROGRAM WORDS..., the
# last word being the one completed, sorted and joined by "|".
offered() {
  COMP_WORDS=("$program" "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _kesta_cli "$program" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd'|'
}

failures=0
while IFS=';' read -r line expected; do
  read -ra words <<<"$line"
  # A trailing "." stands for the empty word being completed.
  [ "${words[-1]}" = . ] && words[-1]=""
  got=$(offered "${words[@]}")
  if [ "$got" != "$expected" ]; then
    echo "FAIL: kesta-cli $line -> '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
done <<'CASES'
--ty;--type
--q;--quality|--quick|--quiet
--type g;gif
--type j;jpg
--type=p;png
--output f;files
--output ga;gallery
--output h;html
--output w;webvtt
--resampler h;hamming|hann|hermite
--watermark-position bottom;bottom|bottomleft|bottomright
--counter .;frame|none|time
--quality p;poor
--size .;movie
--set FrameW;FrameWidth=
--set Thumb;ThumbSize=|ThumbWidth=|ThumbnailSizeType=
--every .;
--dir .;sub dir
--plan .;B.MKV|a.mp4|clip #1.avi|sub dir
.;B.MKV|a.mp4|clip #1.avi|sub dir
--every 5 cl;clip #1.avi
CASES

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "completion: all cases passed"

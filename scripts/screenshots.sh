#!/usr/bin/env bash
# Shows kesta's windows under Xvfb on a 1280x800 screen and writes a PNG of the
# main window (idle, with its menu and the disabled Uninstall item's tooltip,
# with a refused drag's text, during a batch of eight movies with long names,
# and after a batch was stopped), of each page of the settings dialog (also
# after "Contact Sheet") and of the About box, at the normal scale and at
# 200 %, and of the update group in its states.
# Usage: scripts/screenshots.sh [build folder] [output folder]
# The settings come from an empty temporary folder, never the user's own.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-dev}
out=${2:-$build/screenshots}
# kesta's windows, built with the tests as the target kesta-screens; KESTA_DEV_SHOW picks what it shows.
kesta="$build/tests/screens/kesta"
[ -x "$kesta" ] || { echo "screenshots: $kesta not found; build the target kesta-screens first" >&2; exit 1; }
mkdir -p "$out"

work=$(mktemp -d)
# The first display number no X server holds (another run, a desktop).
display_number=99
while [ -e "/tmp/.X$display_number-lock" ] || [ -e "/tmp/.X11-unix/X$display_number" ]; do
  display_number=$((display_number + 1))
done
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb ":$display_number" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display_number"
for _ in $(seq 50); do
  xdpyinfo >/dev/null 2>&1 && break
  [ -e "/tmp/.X11-unix/X$display_number" ] && break
  sleep 0.1
done
sleep 0.5

export XDG_CONFIG_HOME="$work/config"
export HOME="$work/home"
export QT_QPA_PLATFORM=xcb
mkdir -p "$HOME/Desktop" "$work/bin"
# The finished index page is not handed to a browser.
printf '#!/bin/sh\nexit 0\n' >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

# Waits until the folder holds at least COUNT files, at most a minute.
wait_for_files() {  # wait_for_files FOLDER COUNT
  for _ in $(seq 600); do
    [ "$(find "$1" -type f 2>/dev/null | wc -l)" -ge "$2" ] && return 0
    sleep 0.1
  done
}

shoot() {  # shoot WHAT FILE [scale [movie...]]
  local what=$1 file=$2 scale=${3:-1}
  shift $(($# < 3 ? $# : 3))
  local movies=("$@")
  # Each batch starts from an empty desktop, so its files are counted alone.
  rm -rf "$HOME/Desktop/"*
  KESTA_DEV_SHOW="$what" QT_SCALE_FACTOR="$scale" "$kesta" "${movies[@]}" >"$work/kesta.log" 2>&1 &
  local pid=$!
  sleep 4
  # With movies, the picture is taken once a few frames are written, while the batch goes on.
  if [ ${#movies[@]} -gt 0 ]; then
    wait_for_files "$HOME/Desktop" 6
    sleep 0.5
    # A stopped batch is shown once the stop took effect.
    if [ "$what" = Stopped ]; then sleep 3; fi
  fi
  # No window manager runs, so the window is the only thing on the black screen.
  import -window root "$work/screen.png"
  convert "$work/screen.png" -trim +repage "$out/$file"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "screenshots: $out/$file"
}

# A movie with a name too long for the window; a movie indexes in a second or
# two, so the batch pictures take a batch of eight, as a user drops a holiday's
# clips, and the picture shows one of them while the rest wait.
movie="$work/Holiday in Lisbon with the whole family, summer 2024, the first of three days.mp4"
"$build/tools/kesta-make-test-movie" --preset mp4 --width 1280 --height 720 --duration 60 \
  --output "$movie" >/dev/null 2>&1
batch=("$movie")
for day in 2 3 4 5 6 7 8; do
  batch+=("$work/Holiday in Lisbon with the whole family, summer 2024, clip $day.mp4")
  ln -f "$movie" "${batch[-1]}"
done

shoot Main main-idle.png
shoot Menu main-menu.png
shoot MenuTip main-menu-uninstall-tip.png
shoot Drag main-drag-refused.png
shoot Main main-batch.png 1 "${batch[@]}"
shoot Main main-idle-200.png 2
shoot Drag main-drag-refused-200.png 2
shoot Main main-batch-200.png 2 "${batch[@]}"
shoot Stopped main-stopped.png 1 "$movie"
shoot Stopped main-stopped-200.png 2 "$movie"

# First run: the defaults.
shoot Indexing settings-indexing.png
shoot Output settings-output.png
shoot Other settings-other.png
shoot About about.png
shoot Hint settings-hint.png
shoot Templates settings-templates.png
shoot Indexing settings-indexing-200.png 2
shoot Output settings-output-200.png 2
shoot Other settings-other-200.png 2
shoot About about-200.png 2
# "Contact Sheet" pressed; the settings it stores end the first-run pictures.
shoot Sheet settings-contact-sheet.png

# Settings that show the optional controls: stacking, watermark, release notes.
mkdir -p "$XDG_CONFIG_HOME/Orlanfield"
cat >"$XDG_CONFIG_HOME/Orlanfield/Kesta.conf" <<'INI'
[Settings]
FormVersion=1
cbRenderer_Text=File Sequence
cbActivateWatermark_Checked=TRUE
cbThumbnailSizeType_Text=Horizontal Pixels (Width)
cbResolutionTemplates_Text=800x480-WGA or WVGA, ASUS Eee PC
edWidth_Text=800
edHeight_Text=480
gbReleaseNotes_Visible=TRUE
memReleaseNotes_Lines="Version 1.0.0.10\r\n- Faster capture of long movies\r\n- New resampling kernels\r\n- Fixes in the gallery page"
INI
shoot Output settings-output-filled.png
shoot Other settings-other-filled.png

# The update group of the "Other" page in each of its states, against a
# server of its own on 127.0.0.1 (built with the tests: target kesta-update-screens).
if [ -x "$build/tests/kesta-update-screens" ]; then
  "$build/tests/kesta-update-screens" "$out" 2>"$work/update-screens.log" || cat "$work/update-screens.log" >&2
fi

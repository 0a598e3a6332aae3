#!/usr/bin/env bash
# Installs what Kesta needs, builds it, makes a sample movie and indexes it
# into demo/ as an HTML index page, then prints where the page is. When a
# display is available it then opens the desktop program with the sample on
# its command line.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh

mkdir -p demo
# A 20-second H.264 movie with AAC sound whose every frame shows its own number.
build/tools/kesta-make-test-movie --preset mp4 --duration 20 --output demo/sample.mp4
rm -rf "demo/Index of sample"
build/cli/kesta-cli --dir demo --description "A sample movie made by kesta-make-test-movie" demo/sample.mp4

echo
echo "The index page: $PWD/demo/Index of sample/index.html"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo
  echo "Opening the Kesta window: it indexes the sample with your settings (close it to finish)."
  build/app/kesta "$PWD/demo/sample.mp4"
fi

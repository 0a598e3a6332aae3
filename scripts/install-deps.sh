#!/usr/bin/env bash
# Installs the Debian packages Kesta builds, tests, benchmarks and packages with.
# Idempotent: apt is skipped when every package is already installed.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libavfilter-dev
  libjpeg62-turbo-dev libdeflate-dev libpng-dev zlib1g-dev libgif-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  qt6-base-dev qt6-svg-dev libsodium-dev
  libseccomp-dev linux-libc-dev manpages-dev
  xvfb xauth x11-apps imagemagick
  libcli11-dev libfmt-dev nlohmann-json3-dev
  ffmpeg libxml2-utils ccache time
  help2man appstream desktop-file-utils dpkg-dev file lintian man-db bash-completion
  slurm-wlm munge jq
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

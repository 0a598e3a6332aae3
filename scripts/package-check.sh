#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, desktop-file-validate and
# appstreamcli, installs it with apt, runs and reads the installed programs
# and manual pages, indexes a generated movie with the installed kesta-cli,
# and removes the package again: the installed packages end as they began.
# Needs root (or sudo) for apt.
set -euo pipefail
trap 'echo "package-check: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
cd "$(dirname "$0")/.."

build=${KESTA_PACKAGE_BUILD_DIR:-build-package}
bash scripts/package.sh "$build"
deb=$(realpath "$build"/kesta_*_amd64.deb)
version=$(dpkg-deb --field "$deb" Version)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

# What the package holds, checked before it is installed: lintian prints its
# infos too, and fails the check on an error or a warning.
lintian --fail-on error,warning --display-info "$deb"
work=$(mktemp -d "${TMPDIR:-/tmp}/kesta-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
dpkg-deb --extract "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/org.orlanfield.Kesta.desktop"
# This machine reaches no web site, so the homepage and screenshot addresses are not fetched.
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.orlanfield.Kesta.metainfo.xml"

if dpkg-query -W -f='${Status}' kesta 2>/dev/null | grep -q 'install ok installed'; then
  echo "package-check: kesta is installed on this machine already; remove it first" >&2
  exit 1
fi
installed() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | sort; }
installed >"$work/before"
cleanup() {
  "${sudo_cmd[@]}" apt-get purge -y -q kesta >/dev/null || true
  # Anything apt brought along for the package goes too.
  installed >"$work/after"
  extra=$(comm -13 "$work/before" "$work/after" | awk '{print $2}')
  if [ -n "$extra" ]; then "${sudo_cmd[@]}" apt-get purge -y -q $extra >/dev/null; fi
  installed >"$work/after"
  if ! cmp -s "$work/before" "$work/after"; then
    echo "package-check: the installed packages differ from before:" >&2
    diff "$work/before" "$work/after" >&2 || true
    exit 1
  fi
  rm -rf "$work"
  echo "package-check: kesta removed, the installed packages are as before"
}
trap cleanup EXIT

# Man pages stay in place even on machines whose dpkg is told to leave them out.
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends \
  -o DPkg::Options::=--path-include=/usr/share/man/man1/kesta* "$deb"

test "$(/usr/bin/kesta-cli --version)" = "$version"
test "$(/usr/bin/kesta --version)" = "$version"
man -w kesta-cli
man -w kesta
MANWIDTH=100 man kesta-cli >"$work/kesta-cli.txt"
grep -q -- '--resampler NAME' "$work/kesta-cli.txt"
test -f /usr/share/bash-completion/completions/kesta-cli

# A three-second movie of 90 frames, indexed every 25 percent with 3 percent
# left out at each end: four captures of 320x240, each with its thumbnail,
# on an HTML index page.
"$build/tools/kesta-make-test-movie" --preset mp4 --duration 3 --output "$work/sample movie.mp4" >/dev/null
mkdir "$work/out"
/usr/bin/kesta-cli --quiet --every 25 --dir "$work/out" "$work/sample movie.mp4"
index="$work/out/Index of sample movie"
for n in 0 1 2 3; do
  [[ $(file -b "$index/sample movie$n.jpg") == "JPEG image data"*", 320x240,"* ]]
  test -f "$index/tmb_sample movie$n.jpg"
done
test ! -e "$index/sample movie4.jpg"
test "$(grep -c '<img ' "$index/index.html")" -eq 4
echo "package-check: $(basename "$deb") installed and used; removing it"

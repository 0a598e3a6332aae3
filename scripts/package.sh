#!/usr/bin/env bash
# Builds the Debian package kesta_<version>_amd64.deb into build-package/ (or
# the folder given): an optimised build for a distribution package, in which
# the package manager, not the program, brings updates and removes it, made
# with Debian's hardening flags. Install it with
#   sudo apt install ./build-package/kesta_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=${1:-build-package}
# Debian's flags: fortified functions, stack protector, PIE, read-only
# relocations bound at start. Their -g is left out: the binaries are stripped.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1" | sed -e 's/\(^\| \)-g\( \|$\)/ /'; }
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DKESTA_DISTRIBUTION_PACKAGE=ON -DKESTA_BUILD_TESTS=OFF -DKESTA_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)"
rm -f "$build"/kesta_*.deb
cmake --build "$build" -j "$(nproc)" --target package
echo "package: $(ls "$build"/kesta_*_amd64.deb)"

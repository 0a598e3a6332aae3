#!/usr/bin/env bash
# Installs what Kesta needs, builds it with AddressSanitizer and
# UndefinedBehaviorSanitizer, warnings as errors, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=${KESTA_TEST_BUILD_DIR:-build-test}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTA_SANITIZE=ON -DKESTA_WERROR=ON -DKESTA_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)"

# The fuzz targets: a clang build of only them, each run briefly from its seed corpus.
fuzz_build=${KESTA_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$fuzz_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTA_FUZZ=ON \
  -DKESTA_SANITIZE=ON -DKESTA_WERROR=ON -DKESTA_BUILD_TESTS=OFF -DKESTA_BUILD_BENCH=OFF
cmake --build "$fuzz_build" -j "$(nproc)" --target FATFuzz MediaFuzz CommandLineFuzz
bash scripts/fuzz.sh "$fuzz_build"

# Without the desktop program: kesta-cli and kesta-sign-update must build without Qt Widgets.
nogui_build=${KESTA_NOGUI_BUILD_DIR:-build-nogui}
cmake -S . -B "$nogui_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTA_WERROR=ON -DKESTA_BUILD_GUI=OFF \
  -DKESTA_BUILD_TESTS=OFF -DKESTA_BUILD_BENCH=OFF
cmake --build "$nogui_build" -j "$(nproc)" --target kesta-cli kesta-sign-update

# The Debian package: built, checked, installed, used and removed again.
bash scripts/package-check.sh

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# kesta-cli as a job array on a one-machine Slurm cluster the script starts and stops.
bash scripts/cluster-test.sh "$build"

# The test suite last, so its summary closes the output.
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600

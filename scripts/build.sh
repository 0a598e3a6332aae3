#!/usr/bin/env bash
# Installs what Kesta needs and builds an optimised release into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKESTA_BUILD_TESTS=OFF
cmake --build build -j "$(nproc)"

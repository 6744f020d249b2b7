#!/usr/bin/env bash
# Builds battle_sim with AddressSanitizer/UBSan (build-asan/) and plays
# randomized battles for the given seconds (default 180); see tools/soak.py.
#   scripts/soak.sh [seconds] [more tools/soak.py options]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-180}"
shift || true
scripts/setup.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DARENA_SANITIZE=ON -DARENA_WERROR=ON >/dev/null
cmake --build build-asan -j "$(nproc)" --target battle_sim
exec python3 tools/soak.py --seconds "$seconds" --sim build-asan/tools/battle_sim "$@"

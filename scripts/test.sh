#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# ARENA_SANITIZE=1 builds and tests the AddressSanitizer/UBSan flavour in build-asan/;
# ARENA_CLANG=1 builds and tests with clang in build-clang/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# Compiler cache keys relative to the project root, so a fresh clone in any
# folder (as CI makes) reuses what an earlier build of the same sources cached.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
JOBS="$(nproc)"
if [ "${ARENA_CLANG:-0}" = "1" ]; then
  dir=build-clang
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARENA_WERROR=ON >/dev/null
elif [ "${ARENA_SANITIZE:-0}" = "1" ]; then
  dir=build-asan
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DARENA_SANITIZE=ON -DARENA_WERROR=ON >/dev/null
else
  dir=build
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARENA_WERROR=ON >/dev/null
fi
cmake --build "$dir" -j "$JOBS"
# The balance figures come from the data, not the compiler: the normal build
# runs them, the clang build leaves them out to keep CI short.
ctest_args=()
[ "${ARENA_CLANG:-0}" = "1" ] && ctest_args=(-LE balance)
ctest --test-dir "$dir" --output-on-failure -j "$JOBS" --timeout 300 "${ctest_args[@]}"

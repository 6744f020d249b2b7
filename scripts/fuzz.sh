#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (in build-fuzz/) and runs
# them all at once, each for the given seconds (default 60), from a scratch
# copy of the seed corpus in fuzz/corpus/, so the tree stays clean.
#   scripts/fuzz.sh [seconds]
# Prints each target's executions and findings; exit 1 when any target found
# something (its crash input is kept and named), 0 otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
case "$seconds" in ''|*[!0-9]*) echo "usage: scripts/fuzz.sh [seconds]" >&2; exit 2 ;; esac
scripts/setup.sh
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# Compiler cache keys relative to the project root, so a fresh clone in any
# folder (as CI makes) reuses what an earlier build of the same sources cached.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARENA_FUZZ=ON \
  -DARENA_WERROR=ON >/dev/null
targets=()
for src in fuzz/*.cpp; do targets+=("fuzz_$(basename "$src" .cpp)"); done
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"

work="$(mktemp -d /tmp/arena-fuzz.XXXXXX)"
pids=()
for t in "${targets[@]}"; do
  name="${t#fuzz_}"
  mkdir -p "$work/$name/corpus" "$work/$name/findings"
  cp -r "fuzz/corpus/$name/." "$work/$name/corpus/"
  # One job per target; -max_total_time ends it, -print_final_stats gives the figures.
  "$dir/fuzz/$t" "$work/$name/corpus" -max_total_time="$seconds" -print_final_stats=1 -timeout=30 \
    -rss_limit_mb=4096 -artifact_prefix="$work/$name/findings/" >"$work/$name/log" 2>&1 &
  pids+=("$!")
done
status=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  name="${t#fuzz_}"
  rc=0
  wait "${pids[$i]}" || rc=$?
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name/log" | grep -o '[0-9]*$' || echo 0)"
  found=("$work/$name/findings"/*)
  if [ "$rc" -ne 0 ] || [ -e "${found[0]}" ]; then
    status=1
    echo "fuzz: $t: FINDING after ${runs:-?} executions (exit $rc); inputs: ${found[*]}; log: $work/$name/log"
    grep -m5 -E "ERROR|SUMMARY|fuzz_" "$work/$name/log" | sed 's/^/fuzz:   /' || true
  else
    echo "fuzz: $t: ${runs} executions in ${seconds} s, no finding"
  fi
done
[ "$status" -eq 0 ] && rm -rf "$work"
exit "$status"

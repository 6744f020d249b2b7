#!/usr/bin/env bash
# Runs one benchmark of two builds in turn, several rounds, so both see the same machine load:
#   tools/bench_compare.sh OLD_BUILD_DIR NEW_BUILD_DIR [FILTER] [ROUNDS]
# FILTER defaults to BM_MeleeRenderedFrame/supersample:1, ROUNDS to 5. Each round runs the old build
# then the new one (5 repetitions each) and prints their medians; the summary gives each build's
# median and best over the rounds, new / old, and the load average before and after.
set -euo pipefail
old="$1/bench/battle_bench" new="$2/bench/battle_bench"
filter="${3:-BM_MeleeRenderedFrame/supersample:1}" rounds="${4:-5}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
median_ms() {
  "$1" --benchmark_filter="$filter" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
    awk '/_median/ {v = $2; u = $3; if (u == "us") v /= 1000; if (u == "ns") v /= 1e6; print v; exit}'
}
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
olds=() news=()
for ((i = 1; i <= rounds; ++i)); do
  o=$(median_ms "$old") n=$(median_ms "$new")
  olds+=("$o") news+=("$n")
  echo "round $i: old ${o} ms, new ${n} ms"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "${olds[*]}" "${news[*]}" <<'EOF'
import statistics, sys
old = [float(x) for x in sys.argv[1].split()]
new = [float(x) for x in sys.argv[2].split()]
mo, mn = statistics.median(old), statistics.median(new)
print(f"old: median {mo:.2f} ms, best {min(old):.2f} ms")
print(f"new: median {mn:.2f} ms, best {min(new):.2f} ms")
print(f"new / old: {mn / mo:.2f} (median), {min(new) / min(old):.2f} (best)")
EOF

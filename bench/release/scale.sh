#!/usr/bin/env bash
# scale.sh [BUILD_DIR] [RUNS]: launch to window shown of LumivortexSetup.exe at 200 % beside 100 %
# display scale. Two throwaway 64-bit prefixes (LogPixels 96, and a hard-linked copy at 192), each
# with its own warm, pinned Wine server; RUNS rounds (default 15), each one launch in both, the
# order turned round every other round (release_bench --shown). Prints both medians and the median
# of the per-round ratios 200 % / 100 % with its range; always exits 0.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-$top/build}
runs=${2:-15}
mkdir -p "$build"
build=$(cd "$build" && pwd)
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
fi
for t in LumivortexSetup release_bench; do
  cmake --build "$build" -j2 --target "$t" >/dev/null
done

. "$top/bench/pinned-wine.sh"
bench_display
p96=$build/wine/bench-scale96
p192=$build/wine/bench-scale192
cleanup() {
  bash "$top/scripts/wine-prefix.sh" stop "$p192" >/dev/null 2>&1 || true
  bench_stop "$p96"
  rm -rf "$p96" "$p192"
}
trap cleanup EXIT
bench_prefix "$p96" win64
bash "$top/scripts/wine-prefix.sh" stop "$p96" >/dev/null
bash "$top/scripts/wine-prefix.sh" clone "$p192" "$p96" 192 >/dev/null
for p in "$p96" "$p192"; do # the servers pinned, as bench_prefix leaves its own
  bash "$top/scripts/wine-prefix.sh" stop "$p" >/dev/null
  WINEPREFIX=$p bench_pin wineserver -p60 </dev/null >/dev/null 2>&1
  WINEPREFIX=$p bench_pin wine wineboot </dev/null >/dev/null 2>&1 || true
done

exe=$(printf 'Z:%s' "${build//\//\\}\\LumivortexSetup.exe")
bench=$build/bench/release/release_bench.exe
once() { # once PREFIX DPI: one launch, its time in ms (empty when it failed)
  LV_DPI=$2 bench_pin bash "$top/scripts/wine-run.sh" "$1" "$bench" --shown "$exe" 2>/dev/null | tr -d '\r' | head -1
}
once "$p96" 96 >/dev/null || true # warm-up: DLLs and fonts into each server's caches
once "$p192" 192 >/dev/null || true
a=() b=() r=()
for i in $(seq 1 "$runs"); do
  if [ $((i % 2)) = 1 ]; then x=$(once "$p96" 96 || true); y=$(once "$p192" 192 || true)
  else y=$(once "$p192" 192 || true); x=$(once "$p96" 96 || true); fi
  [ -n "$x" ] && [ -n "$y" ] || { echo "round $i failed (100 %: '$x', 200 %: '$y')"; continue; }
  a+=("$x"); b+=("$y"); r+=("$(awk -v x="$x" -v y="$y" 'BEGIN { printf "%.3f", y / x }')")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR) printf "%s (%s-%s)", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[1], v[NR] }'; }
echo "## Window shown at 200 % beside 100 % display scale"
echo
echo "Machine: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), $(nproc) cores; $(wine --version);" \
  "$(date -u +%Y-%m-%d); load average at start $(cut -d' ' -f1-3 /proc/loadavg); programs on processor $bench_cpu; ${#r[@]} rounds."
echo
echo "| figure | 100 % (LogPixels 96) | 200 % (LogPixels 192) | ratio 200 % / 100 % (goal: at most 1.25) |"
echo "|---|---|---|---|"
echo "| launch to window shown, ms, median (min-max) | $(median "${a[@]}") | $(median "${b[@]}") | $(median "${r[@]}") |"

#!/usr/bin/env bash
# run.sh [BUILD_DIR] [RUNS]: the start-up timeline. Builds the timeline builds of the installer
# (startup_timeline.exe: the program as it is; startup_timeline_noime.exe: the same with the
# input method switched off before the first window; startup_timeline_lazy.exe: shell32, ole32
# and shlwapi looked up at first use, run only while the program still imports one of them) and
# startup_bench.exe in BUILD_DIR (default: the repository's build/), and, when makensis is there,
# the LZMA NSIS peer of bench/nsis-peers.sh; then in one throwaway 64-bit prefix seeded with a
# Photoshop plug-in folder, with the display, the Wine server and the programs on one processor:
#  1. every start-up step's time since CreateProcess, median of RUNS (default 15) alternate runs;
#  2. one run of each under WINEDEBUG=+timestamp,+loaddll: which DLL loads when, on the same clock.
# Prints Markdown; always exits 0.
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
for t in startup_timeline startup_timeline_lazy startup_timeline_noime startup_bench; do
  cmake --build "$build" -j2 --target "$t" >/dev/null
done

. "$top/bench/pinned-wine.sh"
bench_display
work=$build/bench-startup
prefix=$build/wine/bench-startup
cleanup() {
  bench_stop "$prefix"
  rm -rf "$prefix"
}
trap cleanup EXIT
rm -rf "$work"
mkdir -p "$work"
. "$top/bench/nsis-peers.sh"
peer=
if command -v makensis >/dev/null; then
  cp "$(sed -n 's/^"LUMIVORTEX.8BF" 3000 "\(.*\)"$/\1/p' "$build/generated/payloads.rc")" "$work/payload32.8bf"
  cp "$(sed -n 's/^"LUMIVORTEX(X64).8BF" 3001 "\(.*\)"$/\1/p' "$build/generated/payloads.rc")" "$work/payload64.8bf"
  cp "$top/res/art/background.bmp" "$top/res/art/finish.bmp" "$work/"
  make_nsis_peers "$work" >/dev/null && peer=$work/LumivortexPeer.exe
fi
bench_prefix "$prefix" win64
mkdir -p "$prefix/drive_c/Program Files/Adobe/Photoshop CS6/Plug-ins"
bench_pin wine reg add "HKLM\\$ps_key" /v PluginPath /d "$ps_folder" /reg:32 /f </dev/null >/dev/null 2>&1

win() { printf 'Z:%s' "${1//\//\\}"; }
bench=$build/bench/startup/startup_bench.exe
exes="$build/bench/startup/startup_timeline.exe $build/bench/startup/startup_timeline_noime.exe"
if i686-w64-mingw32-objdump -p "$build/bench/startup/startup_timeline.exe" 2>/dev/null \
    | grep -qiE 'DLL Name: (shell32|ole32|shlwapi)\.dll'; then
  exes="$exes $build/bench/startup/startup_timeline_lazy.exe"
fi
[ -n "$peer" ] && exes="$exes $peer"
winexes=
for e in $exes; do winexes="$winexes $(win "$e")"; done

echo "## Start-up timeline"
echo
echo "Machine: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), $(nproc) cores," \
  "processor $bench_cpu for the display, the Wine server and the programs; $(wine --version);" \
  "$(date -u +%Y-%m-%d); load average at start $(cut -d' ' -f1-3 /proc/loadavg)."
for e in $exes; do
  echo "$(basename "$e"): $(stat -c %s "$e") bytes, imports $(i686-w64-mingw32-objdump -p "$e" 2>/dev/null \
    | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '\n' ' ')"
done
# shellcheck disable=SC2086
bench_pin wine "$bench" "$runs" "$(win "$work")" $winexes </dev/null 2>&1 || echo "(startup_bench failed: exit $?)"

echo
echo "### DLL loads (one run each, WINEDEBUG=+timestamp,+loaddll), ms since CreateProcess"
# shellcheck disable=SC2086
LV_TIMELINE_VERBOSE=1 WINEDEBUG=+timestamp,+loaddll,+pid bench_pin wine "$bench" 1 "$(win "$work")" $winexes \
  </dev/null >/dev/null 2>"$work/trace.txt" || true
# Wine's trace time stamps are its tick count, the performance counter in milliseconds.
awk '
  function key(p) { p = toupper(p); sub(/^0+/, "", p); return p }
  /^launch pid/ { k = key($3); t0[k] = $5; last[$NF] = k; order[++n] = $NF; next }
  /loaddll/ {
    split($1, f, ":"); k = key(f[2])
    if (!(k in t0)) next
    dll = $0; sub(/.*Loaded L"/, "", dll); sub(/".*/, "", dll); gsub(/\\\\/, "\\", dll)
    lines[k] = lines[k] sprintf("    %7.1f  %s\n", f[1] * 1000 - t0[k], dll)
  }
  END { # the last launch of each program: the warm-up ones are left out
    for (i = 1; i <= n; i++) if (!(order[i] in done)) {
      done[order[i]] = 1; printf "\n%s\n\n%s", order[i], lines[last[order[i]]] }
  }' "$work/trace.txt"
exit 0

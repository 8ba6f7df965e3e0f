#!/usr/bin/env bash
# run.sh [BUILD_DIR] [RUNS]: the release benchmark. Builds LumivortexSetup.exe and the
# benchmark program in BUILD_DIR (default: the repository's build/), makes two NSIS peer
# installers for the same two payloads (makensis, from Debian's nsis package, installed when
# missing): the one a maker would write today (solid LZMA, visual styles, and our two big
# pictures carried inside and unpacked at start as a picture page does), and an uncompressed
# one with the payloads only. Runs the three alternately (RUNS rounds, default 15) in one
# throwaway 64-bit prefix (created in BUILD_DIR/wine, removed afterwards) seeded with a
# Photoshop plug-in folder, with the display (Xvfb when there is none), the Wine server and
# the programs on one processor (bench/pinned-wine.sh). Then the host scan benchmark
# (bench/discovery/run.sh). Prints a Markdown table of sizes, times and memory, with the
# machine; always exits 0. LV_SKIP_HOST_SCAN=1 leaves out the host scan.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-$top/build}
runs=${2:-15}
mkdir -p "$build"
build=$(cd "$build" && pwd)

if ! command -v makensis >/dev/null; then
  SUDO=
  [ "$(id -u)" = 0 ] || SUDO=sudo
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends nsis >/dev/null
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
fi
targets="LumivortexSetup release_bench"
[ -f "$top/bench/discovery/run.sh" ] && targets="$targets discovery_bench"
for t in $targets; do
  cmake --build "$build" -j2 --target "$t" >/dev/null
done

. "$top/bench/pinned-wine.sh"
bench_display
work=$build/bench-release
prefix=$build/wine/bench-release
cleanup() {
  bench_stop "$prefix"
  rm -rf "$prefix"
}
trap cleanup EXIT
rm -rf "$work"
mkdir -p "$work"

# The payloads our build carries (from its generated resource lines), for the peer too.
payload32=$(sed -n 's/^"LUMIVORTEX.8BF" 3000 "\(.*\)"$/\1/p' "$build/generated/payloads.rc")
payload64=$(sed -n 's/^"LUMIVORTEX(X64).8BF" 3001 "\(.*\)"$/\1/p' "$build/generated/payloads.rc")
cp "$payload32" "$work/payload32.8bf"
cp "$payload64" "$work/payload64.8bf"
# The two big pictures our executable carries, for the LZMA peer to carry too.
cp "$top/res/art/background.bmp" "$top/res/art/finish.bmp" "$work/"

. "$top/bench/nsis-peers.sh"
make_nsis_peers "$work" || { echo "makensis failed"; exit 0; }

bench_prefix "$prefix" win64
mkdir -p "$prefix/drive_c/Program Files/Adobe/Photoshop CS6/Plug-ins"
# The 32-bit view: where a 32-bit installer (ours and NSIS alike) reads HKLM by default.
bench_pin wine reg add "HKLM\\$ps_key" /v PluginPath /d "$ps_folder" /reg:32 /f </dev/null >/dev/null 2>&1

win() { printf 'Z:%s' "${1//\//\\}"; }
echo "## Release benchmark: LumivortexSetup.exe beside NSIS installers"
echo
echo "Machine: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), $(nproc) cores;" \
  "$(uname -sr); $(wine --version); display $DISPLAY; $(date -u +%Y-%m-%d);" \
  "load average at start $(cut -d' ' -f1-3 /proc/loadavg); display, Wine server and programs on processor $bench_cpu."
echo "Peers: $(makensis -VERSION) (makensis), Unicode, one directory page + install page;" \
  "LZMA + pictures: SetCompressor /SOLID lzma, XPStyle on, background.bmp ($(stat -c %s "$work/background.bmp") bytes)" \
  "and finish.bmp ($(stat -c %s "$work/finish.bmp") bytes) unpacked into \$PLUGINSDIR in .onInit;" \
  "uncompressed: SetCompress off, payloads only."
echo
bench_pin bash "$top/scripts/wine-run.sh" "$prefix" "$build/bench/release/release_bench.exe" \
  "$(win "$build/LumivortexSetup.exe")" "$(win "$work/LumivortexPeer.exe")" \
  "$(win "$work/payload32.8bf")" "$(win "$work/payload64.8bf")" \
  "${ps_folder}Kestovan" "$runs" "$(win "$work/LumivortexPeerPlain.exe")" 2>&1 || echo "(release_bench failed: exit $?)"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
bash "$top/scripts/wine-prefix.sh" stop "$prefix" >/dev/null 2>&1 || true

[ "${LV_SKIP_HOST_SCAN:-}" = 1 ] && exit 0 # set by hand to time the installers alone
echo
echo "### Host scan on a large seeded registry (bench/discovery)"
echo
if [ -f "$build/bench/discovery/discovery_bench.exe" ]; then
  echo '```'
  bash "$top/bench/discovery/run.sh" "$build" win64 2>&1 | grep -v '^== ' || echo "(discovery benchmark failed)"
  echo '```'
else
  echo "(not built: bench/discovery is missing)"
fi
exit 0

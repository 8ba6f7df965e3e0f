#!/usr/bin/env bash
# wine-prefix.sh start DIR win64|win32   create a fresh throwaway prefix, start a warm server
# wine-prefix.sh clone DIR SRC DPI       a copy of the prefix SRC at display scale DPI (LogPixels), warm server
# wine-prefix.sh stop DIR                shut the prefix's server down
# Never touches ~/.wine: every prefix lives where the caller says.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
cmd=$1 dir=$2
export WINEPREFIX=$dir
case $cmd in
start)
  arch=$3
  # A stale server of an earlier run would keep the old registry alive.
  [ -d "$dir" ] && { wineserver -k </dev/null >/dev/null 2>&1 || true; wineserver -w </dev/null >/dev/null 2>&1 || true; }
  rm -rf "$dir"
  mkdir -p "$(dirname "$dir")"
  if [ "$arch" = win32 ]; then export WINEARCH=win32; fi
  # Wine's helper processes inherit the standard streams; keep them off ctest's pipe.
  wineboot -i </dev/null >/dev/null 2>&1
  wineserver -w </dev/null >/dev/null 2>&1 || true
  unset WINEARCH
  wineserver -p60 </dev/null >/dev/null 2>&1
  wine wineboot </dev/null >/dev/null 2>&1 || true
  [ -f "$dir/system.reg" ] || { echo "prefix $dir was not created" >&2; exit 1; }
  echo "prefix $dir ($arch) ready"
  ;;
clone)
  src=$3 dpi=$4
  [ -d "$dir" ] && { wineserver -k </dev/null >/dev/null 2>&1 || true; wineserver -w </dev/null >/dev/null 2>&1 || true; }
  rm -rf "$dir"
  [ -f "$src/system.reg" ] || { echo "no prefix at $src to clone" >&2; exit 1; }
  # Hard links: well under a second instead of a fresh 1.3 GB prefix. The registry and the .ini
  # files, which Wine rewrites in place, are real copies, so nothing written here reaches SRC.
  # (Wine saves the registry by writing a new file and renaming it, so a copy taken while SRC's
  # server runs is a whole one.)
  cp -al "$src" "$dir"
  for f in "$dir"/*.reg "$dir"/drive_c/windows/*.ini; do
    [ -f "$f" ] && cp --remove-destination "$src/${f#"$dir"/}" "$f"
  done
  # The display scale is read when the wine server starts: set it, then start afresh.
  wineserver -p60 </dev/null >/dev/null 2>&1
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true
  wineserver -p60 </dev/null >/dev/null 2>&1
  wine wineboot </dev/null >/dev/null 2>&1 || true
  grep -q '"LogPixels"=dword:' "$dir/user.reg" || { echo "prefix $dir: LogPixels not set" >&2; exit 1; }
  echo "prefix $dir (copy of $src at $dpi DPI) ready"
  ;;
stop)
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true
  ;;
*) echo "usage: $0 start DIR win64|win32 | clone DIR SRC DPI | stop DIR" >&2; exit 2 ;;
esac

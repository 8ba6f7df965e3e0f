# Sourced by the benchmark scripts: a display and a warm Wine server on one processor, so that
# the measured programs, the server and the X server do not race each other across the cores
# of a shared machine. LV_BENCH_CPU picks the processor (default: the last one).
# Needs top (the repository) set. Defines:
#   bench_pin CMD...          runs CMD on the processor
#   bench_display             starts a pinned Xvfb when there is no DISPLAY (bench_xvfb_pid: its pid)
#   bench_prefix DIR ARCH     makes a fresh throwaway prefix and leaves its server running, pinned
#   bench_stop DIR            stops the prefix's server and the Xvfb this script started
bench_cpu=${LV_BENCH_CPU:-$(( $(nproc) - 1 ))}
bench_xvfb_pid=
bench_pin() { taskset -c "$bench_cpu" "$@"; }
bench_display() {
  if [ -z "${DISPLAY:-}" ]; then
    . "$top/scripts/xvfb.sh"
    bench_xvfb_pid=${LV_XVFB_PID:-}
    [ -n "$bench_xvfb_pid" ] && taskset -pc "$bench_cpu" "$bench_xvfb_pid" >/dev/null
  fi
  return 0
}
bench_prefix() {
  bash "$top/scripts/wine-prefix.sh" start "$1" "$2" >/dev/null
  # The server wine-prefix.sh left is not pinned: restart it (and the prefix's services) pinned.
  bash "$top/scripts/wine-prefix.sh" stop "$1" >/dev/null
  . "$top/scripts/wine-env.sh"
  export WINEPREFIX=$1
  bench_pin wineserver -p60 </dev/null >/dev/null 2>&1
  bench_pin wine wineboot </dev/null >/dev/null 2>&1 || true
}
bench_stop() {
  bash "$top/scripts/wine-prefix.sh" stop "$1" >/dev/null 2>&1 || true
  [ -n "$bench_xvfb_pid" ] && kill "$bench_xvfb_pid" 2>/dev/null || true
  return 0
}

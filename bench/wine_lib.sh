# Helpers of the Wine benchmarks, sourced by bench/run.sh: a virtual display,
# a Wine prefix of the benchmarks' own, programs started and ended by PID, and
# per-process figures read from /proc.

BENCH_PIDS=()

bench_start_display() {
  BENCH_DISPLAY=$(free_display)
  Xvfb "$BENCH_DISPLAY" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
  BENCH_XVFB_PID=$!
  export DISPLAY=$BENCH_DISPLAY
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "bench: the virtual display did not come up" >&2
  return 1
}

bench_cleanup() {
  local pid
  for pid in "${BENCH_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  timeout 20 wineserver -k 2>/dev/null || true
  [ -n "${BENCH_XVFB_PID:-}" ] && kill "$BENCH_XVFB_PID" 2>/dev/null || true
}

# Starts a Windows program in the background; prints its PID (the loader's
# process becomes the program's own process). BENCH_WINE is the loader of the
# build being run: wine64 would start a 32-bit program through start.exe, in
# a process of its own, and the PID would be start.exe's.
bench_launch() {  # exe [args...]
  "${BENCH_WINE:-$WINE64}" "$@" >/dev/null 2>&1 &
  local pid=$!
  BENCH_PIDS+=("$pid")
  echo "$pid"
}

# Waits, bounded, for a process to end; kills it when it does not.
bench_wait_end() {  # pid seconds
  local i
  for i in $(seq $(( $2 * 10 ))); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  echo "bench: process $1 did not end, killing it" >&2
  kill -9 "$1" 2>/dev/null || true
  return 1
}

bench_driver() {  # command args...
  timeout 180 "${BENCH_WINE:-$WINE64}" "$BENCH_BIN/BenchDriver.exe" "$@" 2>/dev/null | tr -d '\r'
}

# CPU seconds (user + system) of a process, from /proc/<pid>/stat.
bench_cpu_ticks() {  # pid
  awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0
}
bench_hz() { getconf CLK_TCK; }

bench_vmhwm_kb() {  # pid
  awk '/^VmHWM:/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0
}

# The wineserver of this prefix: its working folder is named after the
# prefix's device and inode.
bench_wineserver_pid() {
  local dir pid
  dir=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
  for pid in $(pgrep -u "$(id -u)" wineserver); do
    case "$(readlink "/proc/$pid/cwd" 2>/dev/null)" in
      */"$dir") echo "$pid"; return 0 ;;
    esac
  done
  echo ""
}

bench_now() { date +%s.%N; }

# key=value from a driver output
kv() {  # key text
  sed -n "s/^$1=//p" <<<"$2" | head -1
}

# Appends one figure: metric program value
record() {
  printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$BENCH_RAW"
}

bench_focus() {  # title
  local wid
  wid=$(timeout 20 xdotool search --sync --name "$1" 2>/dev/null | head -1)
  [ -n "$wid" ] || return 1
  xdotool windowfocus "$wid" 2>/dev/null || true
  echo "$wid"
}

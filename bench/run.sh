#!/usr/bin/env bash
# Runs every benchmark and prints one table of figures and ratios.
#   bench/run.sh [--reps N] [--only core,keyboard,burst,mouse,rawinput,startup,size]
#                [--builds win64,win32]
# Figures are medians over N runs (default 3). Nothing here passes or fails on
# a clock: the table reports, bench/README.md explains.
# The Wine benchmarks run for each build: win64 first (build/bench/raw.tsv and
# results.md, as always), then the 32-bit release where 32-bit Wine runs
# (build/bench/win32/raw.tsv and results.md), and a table of both side by
# side (build/bench/builds.md).
set -uo pipefail
REPO_ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$REPO_ROOT"

reps=3
only="core,keyboard,burst,mouse,rawinput,startup,size"
builds=""
while [ $# -gt 0 ]; do
  case "$1" in
    --reps) reps=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --builds) builds=${2//,/ }; shift 2 ;;
    *) echo "usage: bench/run.sh [--reps N] [--only core,keyboard,burst,mouse,rawinput,startup,size] [--builds win64,win32]" >&2; exit 2 ;;
  esac
done
wants() { [[ ",$only," == *",$1,"* ]]; }
wants_wine() { wants keyboard || wants burst || wants mouse || wants rawinput || wants startup || wants size; }

scripts/ensure-deps.sh build cross wine || exit 1
scripts/ensure-deps.sh wine32 || echo "bench: wine32 could not be installed; the 32-bit release is not run"
source scripts/wine-env.sh
if [ -z "$builds" ]; then
  builds="win64"
  wine32_present && builds="win64 win32"
fi
OUT=$REPO_ROOT/build/bench
mkdir -p "$OUT"
export BENCH_RAW=$OUT/raw.tsv
: >"$BENCH_RAW"
jobs=2

# --- builds
if wants core; then
  cmake --preset native >/dev/null && cmake --build --preset native -j $jobs --target core_benchmarks ||
    echo "bench: core benchmarks not built (no Google Benchmark, or the cores are missing)"
fi
for build in $builds; do
  if wants_wine || { wants size && [ "$build" = win32 ]; }; then
    cmake --preset "$build" >/dev/null && cmake --build --preset "$build" -j $jobs || exit 1
  fi
  if wants mouse || wants keyboard || wants burst; then
    # The programs with the benchmark-only counters compiled in.
    cmake --preset "$build" -B "build/$build-bench" -DBUILD_BENCH_COUNTERS=ON >/dev/null &&
      cmake --build "build/$build-bench" -j $jobs || exit 1
  fi
done
if wants size; then
  cmake --preset win32 >/dev/null && cmake --build --preset win32 -j $jobs || exit 1
fi

# --- 1. core speed (native)
if wants core && [ -x build/native/bin/core_benchmarks ]; then
  build/native/bin/core_benchmarks --benchmark_repetitions="$reps" \
    --benchmark_report_aggregates_only=true --benchmark_format=json \
    --benchmark_out="$OUT/core.json" --benchmark_out_format=json >/dev/null
fi

# --- Wine benchmarks: one prefix (a 64-bit one, which runs both builds),
# one display; the programs of the build being run.
if wants_wine; then
  export WINEPREFIX=$REPO_ROOT/build/bench/wineprefix
  source bench/wine_lib.sh
  trap bench_cleanup EXIT
  bench_start_display || exit 1
  wine_boot_once
  HZ=$(bench_hz)
fi
use_bench_build() {  # build
  BENCH_BUILD=$1
  BENCH_BIN=$REPO_ROOT/build/$1/bin
  BENCH_WINE=$(wine_loader "$1")
  RUN_OUT=$OUT
  [ "$1" = win64 ] || RUN_OUT=$OUT/$1
  mkdir -p "$RUN_OUT"
  COUNTERS_BIN=$REPO_ROOT/build/$1-bench/bin
  WIN_BIN=$(timeout 60 "$WINE64" winepath -w "$BENCH_BIN" 2>/dev/null | tr -d '\r')
}

run_wine_benchmarks() {

# One keyboard run: injected events into a program, its CPU per 1,000 events,
# the wineserver's, the events per second and the checks. KB_PRESS names a
# check box clicked first (1009: Taplore's sound option, on by default).
keyboard_run() {  # name exe title events driver-args...
  local name=$1 exe=$2 title=$3 n=$4; shift 4
  local pid ws c0 c1 w0 w1 out events
  pid=$(bench_launch "$exe")
  bench_focus "$title" >/dev/null || { echo "bench: $name did not show its window"; return 1; }
  sleep 1
  [ -n "${KB_PRESS:-}" ] && bench_driver press --title "$title" --id "$KB_PRESS" >/dev/null
  ws=$(bench_wineserver_pid)
  c0=$(bench_cpu_ticks "$pid"); w0=$(bench_cpu_ticks "${ws:-0}")
  out=$(bench_driver inject --title "$title" --events "$n" "$@")
  c1=$(bench_cpu_ticks "$pid"); w1=$(bench_cpu_ticks "${ws:-0}")
  echo "$out" >"$RUN_OUT/keyboard-$name.log"
  events=$(kv events "$out")
  record kb_events_per_s "$name" "$(kv events_per_s "$out")"
  record kb_cpu_s_per_1000 "$name" "$(awk -v c=$((c1 - c0)) -v hz="$HZ" -v n="$events" 'BEGIN{printf "%.4f", c / hz / n * 1000}')"
  [ -n "$ws" ] && record kb_wineserver_cpu_s_per_1000 "$name" "$(awk -v c=$((w1 - w0)) -v hz="$HZ" -v n="$events" 'BEGIN{printf "%.4f", c / hz / n * 1000}')"
  record kb_complete "$name" "$(kv complete "$out")"
  if [ -n "$(kv count_shown "$out")" ]; then
    record kb_count_shown "$name" "$(kv count_shown "$out")"
    record kb_count_expected "$name" "$(kv count_expected "$out")"
    record kb_last_status "$name" "$(kv status "$out")"
  else
    record kb_hook_events "$name" "$(kv hook_events "$out")"
  fi
  record peak_memory_kb "$([ "$name" = reference ] && echo swallow-reference || echo "$name")" "$(bench_vmhwm_kb "$pid")"
  bench_driver close --title "$title" >/dev/null
  bench_wait_end "$pid" 20
}

# Time of each hook call and sound start inside Taplore, from the build with
# the benchmark counters (2,000 events; the file is written as the window goes).
hook_timings() {  # name
  local file="$RUN_OUT/hook-times-$1.txt" wfile
  rm -f "$file"
  wfile=$(timeout 60 "$WINE64" winepath -w "$file" 2>/dev/null | tr -d '\r')
  TAPLORE_HOOK_TIMES="$wfile" keyboard_run "$1-counters" "$COUNTERS_BIN/Taplore.exe" \
    "Ostrel Taplore" 2000 --status-id 1002 --count-id 1006
  [ -f "$file" ] || return 0
  record hook_call_us "$1" "$(awk '$1 == "hook" {print $2}' "$file" | sort -n | awk '{a[NR] = $1} END {if (NR) print a[int((NR + 1) / 2)]}')"
  record sound_start_us "$1" "$(awk '$1 == "sound" {print $2}' "$file" | sort -n | awk '{a[NR] = $1} END {if (NR) print a[int((NR + 1) / 2)]}')"
}

if wants keyboard; then
  for rep in $(seq "$reps"); do
    echo "bench: keyboard run $rep/$reps"
    keyboard_run reference "$BENCH_BIN/BenchSwallowHook.exe" "Bench Swallow Hook" 10000
    if [ -f "$BENCH_BIN/Taplore.exe" ]; then
      keyboard_run Taplore "$BENCH_BIN/Taplore.exe" "Ostrel Taplore" 10000 --status-id 1002 --count-id 1006
      KB_PRESS=1009 keyboard_run Taplore-silent "$BENCH_BIN/Taplore.exe" "Ostrel Taplore" 10000 \
        --status-id 1002 --count-id 1006
    fi
  done
  if [ -f "$COUNTERS_BIN/Taplore.exe" ]; then
    hook_timings Taplore
    KB_PRESS=1009 hook_timings Taplore-silent
  fi
fi

# --- the keyboard burst: 3,000 events handed to SendInput in one call
# (Wine's SendInput returns from each event once the hooks have answered, so
# the run's time is the drain). Taplore runs with its sound option on, once
# with a sound output device (an ALSA null sink, bench/alsa-null.conf) and
# once without any. Two references run in each round: the hook that only
# swallows, and the same with a status line written per event (the floor of a
# hook that shows each event). Each round's ratios are taken within the round,
# which the machine's load moves less than the single figures. The counters
# build then gives the per-call profile of the hook (with the output device).
BURST_EVENTS=3000
ALSA_NULL=$REPO_ROOT/bench/alsa-null.conf
BURST_LAST_MS=""
burst_run() {  # name title exe-and-args... -- driver-args...
  local name=$1 title=$2; shift 2
  local launch=() pid out ws c0 c1 w0 w1 x0 x1 n
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do launch+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  pid=$(bench_launch "${launch[@]}")
  bench_focus "$title" >/dev/null || { echo "bench: $name did not show its window"; return 1; }
  sleep 1
  ws=$(bench_wineserver_pid)
  c0=$(bench_cpu_ticks "$pid"); w0=$(bench_cpu_ticks "${ws:-0}"); x0=$(bench_cpu_ticks "$BENCH_XVFB_PID")
  out=$(bench_driver inject --title "$title" --events "$BURST_EVENTS" --batch "$BURST_EVENTS" "$@")
  c1=$(bench_cpu_ticks "$pid"); w1=$(bench_cpu_ticks "${ws:-0}"); x1=$(bench_cpu_ticks "$BENCH_XVFB_PID")
  echo "$out" >"$RUN_OUT/burst-$name.log"
  n=$(kv events "$out")
  BURST_LAST_MS=$(awk -v ms="$(kv elapsed_ms "$out")" -v n="$n" 'BEGIN{printf "%.4f", ms / n}')
  record burst_ms_per_event "$name" "$BURST_LAST_MS"
  record burst_cpu_ms_per_event "$name" "$(awk -v c=$((c1 - c0)) -v hz="$HZ" -v n="$n" 'BEGIN{printf "%.4f", 1000 * c / hz / n}')"
  [ -n "$ws" ] && record burst_wineserver_cpu_ms_per_event "$name" "$(awk -v c=$((w1 - w0)) -v hz="$HZ" -v n="$n" 'BEGIN{printf "%.4f", 1000 * c / hz / n}')"
  record burst_x_cpu_ms_per_event "$name" "$(awk -v c=$((x1 - x0)) -v hz="$HZ" -v n="$n" 'BEGIN{printf "%.4f", 1000 * c / hz / n}')"
  record burst_complete "$name" "$(kv complete "$out")"
  if [ -n "$(kv count_shown "$out")" ]; then
    record burst_count "$name" "$(kv count_shown "$out") of $(kv count_expected "$out")"
    record burst_last_status "$name" "$(kv status "$out")"
  else
    record burst_count "$name" "$(kv hook_events "$out") hook calls"
  fi
  bench_driver close --title "$title" >/dev/null
  bench_wait_end "$pid" 20
}

# Median microseconds and calls per hook call of each timed step.
burst_profile() {  # name
  local file="$RUN_OUT/burst-times-$1.txt" wfile step hooks
  rm -f "$file"
  wfile=$(timeout 60 "$WINE64" winepath -w "$file" 2>/dev/null | tr -d '\r')
  TAPLORE_HOOK_TIMES="$wfile" ALSA_CONFIG_PATH="$ALSA_NULL" burst_run "$1-counters" "Ostrel Taplore" \
    "$COUNTERS_BIN/Taplore.exe" -- --status-id 1002 --count-id 1006
  [ -f "$file" ] || return 0
  hooks=$(awk '$1 == "hook"' "$file" | wc -l)
  for step in hook sound status_text count_text get_dc create_dc select blit restore delete_dc release_dc sound_latency raw_input; do
    awk -v s="$step" '$1 == s {print $2}' "$file" | sort -n >"$RUN_OUT/burst-step.tmp"
    [ -s "$RUN_OUT/burst-step.tmp" ] || continue
    record "burst_step_us:$step" "$1-counters" "$(awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}' "$RUN_OUT/burst-step.tmp")"
    record "burst_step_calls:$step" "$1-counters" "$(awk -v h="$hooks" 'END {printf "%.2f", NR / h}' "$RUN_OUT/burst-step.tmp")"
    record "burst_step_total_us:$step" "$1-counters" "$(awk -v h="$hooks" '{t += $1} END {printf "%.1f", t / h}' "$RUN_OUT/burst-step.tmp")"
  done
  rm -f "$RUN_OUT/burst-step.tmp"
}

if wants burst; then
  for rep in $(seq "$reps"); do
    echo "bench: keyboard burst run $rep/$reps"
    burst_run reference "Bench Swallow Hook" "$BENCH_BIN/BenchSwallowHook.exe"
    ref=$BURST_LAST_MS
    burst_run status-reference "Bench Status Hook" "$BENCH_BIN/BenchSwallowHook.exe" --status
    record burst_round_ratio status-reference "$(awk -v a="$BURST_LAST_MS" -v b="$ref" 'BEGIN{printf "%.3f", a / b}')"
    ALSA_CONFIG_PATH="$ALSA_NULL" burst_run Taplore "Ostrel Taplore" "$BENCH_BIN/Taplore.exe" -- \
      --status-id 1002 --count-id 1006
    record burst_round_ratio Taplore "$(awk -v a="$BURST_LAST_MS" -v b="$ref" 'BEGIN{printf "%.3f", a / b}')"
    burst_run Taplore-no-device "Ostrel Taplore" "$BENCH_BIN/Taplore.exe" -- --status-id 1002 --count-id 1006
    record burst_round_ratio Taplore-no-device "$(awk -v a="$BURST_LAST_MS" -v b="$ref" 'BEGIN{printf "%.3f", a / b}')"
  done
  [ -f "$COUNTERS_BIN/Taplore.exe" ] && burst_profile Taplore
fi

# The pointer stream: 2,000 relative moves (net +400, +667 from the middle of
# the screen) and 50 wheel notches (30 up, 20 down), paced to end within about
# nine seconds.
MOUSE_MOVES=(); MOUSE_DX=0; MOUSE_DY=0
for i in $(seq 0 1999); do
  if [ "$i" -lt 1200 ]; then dx=1; else dx=-1; fi
  if [ $((i % 3)) = 0 ]; then dy=1; else dy=0; fi
  MOUSE_DX=$((MOUSE_DX + dx)); MOUSE_DY=$((MOUSE_DY + dy))
  MOUSE_MOVES+=(mousemove_relative -- "$dx" "$dy" sleep 0.003)
done
for i in $(seq 50); do
  if [ "$i" -le 30 ]; then MOUSE_MOVES+=(click 4 sleep 0.02); else MOUSE_MOVES+=(click 5 sleep 0.02); fi
done

# One mouse run: Start, the stream, 10 s after Start the CPU and counters are
# read, then Stop and the shown figures.
mouse_run() {  # name exe title
  local name=$1 exe=$2 title=$3
  local pid c0 c1 t0 t1 q0 q1 out
  pid=$(bench_launch "$exe")
  bench_focus "$title" >/dev/null || { echo "bench: $name did not show its window"; return 1; }
  sleep 1
  xdotool mousemove 400 200
  sleep 0.3
  bench_driver click --title "$title" --id 1002 >/dev/null
  t0=$(bench_now); c0=$(bench_cpu_ticks "$pid")
  q0=$(bench_driver query --title "$title")
  timeout 60 xdotool "${MOUSE_MOVES[@]}"
  while awk -v a="$(bench_now)" -v b="$t0" 'BEGIN{exit !(a - b < 10)}'; do sleep 0.05; done
  t1=$(bench_now); c1=$(bench_cpu_ticks "$pid")
  q1=$(bench_driver query --title "$title")
  bench_driver click --title "$title" --id 1003 >/dev/null
  sleep 0.5
  local secs; secs=$(awk -v a="$t1" -v b="$t0" 'BEGIN{printf "%.3f", a - b}')
  record mouse_cpu_percent "$name" "$(awk -v c=$((c1 - c0)) -v hz="$HZ" -v s="$secs" 'BEGIN{printf "%.2f", 100 * c / hz / s}')"
  if [ "$name" = reference ]; then
    # The query between reads adds no polls of its own; the difference is the run's.
    record mouse_polls_per_s "$name" "$(awk -v a="$(kv count "$q1")" -v b="$(kv count "$q0")" -v s="$secs" 'BEGIN{printf "%.0f", (a - b) / s}')"
    out=$(bench_driver query --title "$title")
    record mouse_lost_x "$name" $((MOUSE_DX - $(kv sumx "$out")))
    record mouse_lost_y "$name" $((MOUSE_DY - $(kv sumy "$out")))
    record mouse_lost_wheel "$name" $(( (30 - 20) * 120 - $(kv wheel "$out") ))
  else
    out=$(bench_driver texts --title "$title" --ids 1013,1014,1006,1007,1025)
    echo "$out" >"$RUN_OUT/mouse-$name.log"
    record mouse_lost_x "$name" $((MOUSE_DX - $(kv id1013 "$out")))
    record mouse_lost_y "$name" $((MOUSE_DY - $(kv id1014 "$out")))
    record mouse_lost_wheel_up "$name" $((30 - $(kv id1006 "$out")))
    record mouse_lost_wheel_down "$name" $((20 - $(kv id1007 "$out")))
    mouse_counter_figures "$name" "$q0" "$q1" "$secs"
  fi
  record peak_memory_kb "$([ "$name" = reference ] && echo poll-reference || echo "$name")" "$(bench_vmhwm_kb "$pid")"
  bench_driver close --title "$title" >/dev/null
  bench_wait_end "$pid" 20
}

# Trackmere's benchmark-only poll counter, answered like the reference's.
mouse_counter_figures() {  # name q0 q1 seconds
  local a b
  a=$(kv count "$3"); b=$(kv count "$2")
  [ -n "$a" ] && [ -n "$b" ] &&
    record mouse_polls_per_s "$1" "$(awk -v a="$a" -v b="$b" -v s="$4" 'BEGIN{printf "%.0f", (a - b) / s}')"
}

if wants mouse; then
  for rep in $(seq "$reps"); do
    echo "bench: mouse run $rep/$reps"
    mouse_run reference "$BENCH_BIN/BenchPollLoop.exe" "Bench Poll Loop"
    if [ -f "$COUNTERS_BIN/Trackmere.exe" ]; then
      mouse_run Trackmere "$COUNTERS_BIN/Trackmere.exe" "Trackmere"
    fi
  done
fi

# --- Raw input: Trackmere's report-rate reader against the bare reader of
# BenchRawInputLoop.exe, both reading the same injected streams at once (raw
# input is registered per process, so each gets every report). Zero-length
# moves from wintest: 40,000 paced at 125 us (8 kHz), then 40,000 as fast as
# the sender goes (faster than any mouse, which only a benchmark asks for).
# Lost: sent minus counted. CPU: the reader processes' own.
wintest_cmd() { timeout 120 "$BENCH_WINE" "$BENCH_BIN/wintest.exe" "$@" 2>/dev/null | tr -d '\r'; }
json_get() { python3 -c 'import json, sys; print(json.loads(sys.argv[1]).get(sys.argv[2], ""))' "$1" "$2" 2>/dev/null; }
rate_text() { json_get "$(wintest_cmd state "Report rate" "$1")" text; }

rawinput_run() {
  local log=$RUN_OUT/rawinput-reference.log refpid tpid readerpid i
  "$BENCH_WINE" "$BENCH_BIN/BenchRawInputLoop.exe" 90 >"$log" 2>/dev/null &
  refpid=$!; BENCH_PIDS+=("$refpid")
  tpid=$(bench_launch "$BENCH_BIN/Trackmere.exe")
  wintest_cmd wait "Trackmere V0.1" 20000 >/dev/null
  wintest_cmd syscmd "Trackmere V0.1" 32 >/dev/null  # "&Report rate..."
  for i in $(seq 200); do
    [ "$(rate_text 1102)" = "Reading raw input from every mouse." ] && break
    sleep 0.1
  done
  readerpid=$(pgrep -f -- "raw-input-reader" | head -1)
  sleep 1
  ref_count() { tail -1 "$log" | tr -d '\r' | sed -n 's/^reports=//p'; }
  local c0 r0 g0 c1 r1 g1 t0 t1 secs total=0
  c0=$(bench_cpu_ticks "${readerpid:-0}"); r0=$(bench_cpu_ticks "$refpid"); g0=$(bench_cpu_ticks "$tpid")
  for step in "8k 125" "max unpaced"; do
    set -- $step
    local n0 m0 n1 m1 out
    n0=$(ref_count); m0=$(rate_text 1110)
    out=$(wintest_cmd mouse move 40000 "$2" 0 0)
    secs=$(json_get "$out" seconds)
    sleep 3
    n1=$(ref_count); m1=$(rate_text 1110)
    total=$((total + 40000))
    record rawinput_sent_per_s "$1" "$(awk -v s="$secs" 'BEGIN{printf "%.0f", 40000 / s}')"
    record rawinput_lost "reference-$1" $((40000 - (n1 - n0)))
    record rawinput_lost "Trackmere-$1" $((40000 - (m1 - m0)))
  done
  c1=$(bench_cpu_ticks "${readerpid:-0}"); r1=$(bench_cpu_ticks "$refpid"); g1=$(bench_cpu_ticks "$tpid")
  record rawinput_queue_lost Trackmere "$(rate_text 1126)"
  record peak_memory_kb Trackmere-report-rate "$(bench_vmhwm_kb "$tpid")"
  record peak_memory_kb Trackmere-raw-input-reader "$(bench_vmhwm_kb "${readerpid:-0}")"
  record peak_memory_kb raw-input-reference "$(bench_vmhwm_kb "$refpid")"
  record rawinput_cpu_s_per_10000 reference "$(awk -v c=$((r1 - r0)) -v hz="$HZ" -v n=$total 'BEGIN{printf "%.3f", c / hz / n * 10000}')"
  record rawinput_cpu_s_per_10000 Trackmere-reader "$(awk -v c=$((c1 - c0)) -v hz="$HZ" -v n=$total 'BEGIN{printf "%.3f", c / hz / n * 10000}')"
  record rawinput_cpu_s_per_10000 Trackmere-window "$(awk -v c=$((g1 - g0)) -v hz="$HZ" -v n=$total 'BEGIN{printf "%.3f", c / hz / n * 10000}')"
  wintest_cmd close "Trackmere V0.1" >/dev/null
  bench_wait_end "$tpid" 20
  kill "$refpid" 2>/dev/null || true
  bench_wait_end "$refpid" 5
}

if wants rawinput; then
  for rep in $(seq "$reps"); do
    echo "bench: raw-input run $rep/$reps"
    rawinput_run
  done
  python3 - "$BENCH_RAW" <<'PY'
import statistics, sys
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1]) if line.startswith("rawinput_")]
values = {}
for metric, program, value in rows:
    try:
        values.setdefault((metric, program), []).append(float(value))
    except ValueError:
        pass
def med(metric, program):
    v = values.get((metric, program))
    return statistics.median(v) if v else float("nan")
print("raw input (median of the runs):")
for step in ("8k", "max"):
    print(f"  {step}: sent {med('rawinput_sent_per_s', step):.0f}/s, lost reference "
          f"{med('rawinput_lost', 'reference-' + step):.0f}, Trackmere {med('rawinput_lost', 'Trackmere-' + step):.0f}")
ref, reader, window = (med("rawinput_cpu_s_per_10000", p) for p in ("reference", "Trackmere-reader", "Trackmere-window"))
print(f"  CPU s per 10,000 reports: reference {ref:.3f}, Trackmere reader {reader:.3f} "
      f"(ratio {reader / ref:.2f}), Trackmere window {window:.3f}")
PY
fi

if wants startup; then
  for rep in $(seq "$reps"); do
    echo "bench: start-up run $rep/$reps"
    out=$(bench_driver startup --exe "$WIN_BIN\\BenchMinimalDialog.exe" --title "Bench Minimal Dialog")
    record startup_shown_ms reference "$(kv shown_ms "$out")"
    out=$(bench_driver startup --exe "$WIN_BIN\\BenchSwallowHook.exe" --title "Bench Swallow Hook" --probe-count)
    record startup_shown_ms swallow-reference "$(kv shown_ms "$out")"
    record startup_hook_ready_ms swallow-reference "$(kv hook_ready_ms "$out")"
    if [ -f "$BENCH_BIN/Taplore.exe" ]; then
      out=$(bench_driver startup --exe "$WIN_BIN\\Taplore.exe" --title "Ostrel Taplore" --probe-status 1002)
      echo "$out" >"$RUN_OUT/startup-Taplore.log"
      record startup_shown_ms Taplore "$(kv shown_ms "$out")"
      record startup_hook_ready_ms Taplore "$(kv hook_ready_ms "$out")"
    fi
    if [ -f "$BENCH_BIN/Trackmere.exe" ]; then
      out=$(bench_driver startup --exe "$WIN_BIN\\Trackmere.exe" --title "Trackmere")
      record startup_shown_ms Trackmere "$(kv shown_ms "$out")"
    fi
  done
fi

}  # run_wine_benchmarks

# The 64-bit build's figures in raw.tsv, as before there were two builds; the
# 32-bit release's in win32/raw.tsv.
MAIN_RAW=$BENCH_RAW
if wants_wine; then
  for build in $builds; do
    echo "bench: the Wine benchmarks on $build"
    use_bench_build "$build"
    if [ "$build" = win64 ]; then
      BENCH_RAW=$MAIN_RAW
    else
      mkdir -p "$OUT/$build"
      BENCH_RAW=$OUT/$build/raw.tsv
      : >"$BENCH_RAW"
    fi
    export BENCH_RAW
    run_wine_benchmarks
  done
  BENCH_RAW=$MAIN_RAW
  use_bench_build win64
fi

if wants size; then
  for exe in build/win32/bin/Taplore.exe build/win32/bin/Trackmere.exe; do
    [ -f "$exe" ] || continue
    name=$(basename "$exe" .exe)
    record size_bytes "$name" "$(stat -c %s "$exe")"
    record size_stripped_bytes "$name" "$(i686-w64-mingw32-strip -o "$OUT/$name.stripped.exe" "$exe" && stat -c %s "$OUT/$name.stripped.exe")"
    record size_text_bytes "$name" "$(i686-w64-mingw32-size -A "$exe" | awk '$1 == ".text" {print $2}')"
    record size_rsrc_bytes "$name" "$(i686-w64-mingw32-size -A "$exe" | awk '$1 == ".rsrc" {print $2}')"
    record imports "$name" "$(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/.*DLL Name: //p' | sort | tr '\n' ' ')"
  done
  exe=build/win32/bin/BenchMinimalDialog.exe
  record size_bytes reference "$(stat -c %s "$exe")"
  record size_stripped_bytes reference "$(i686-w64-mingw32-strip -o "$OUT/reference.stripped.exe" "$exe" && stat -c %s "$OUT/reference.stripped.exe")"
  record size_text_bytes reference "$(i686-w64-mingw32-size -A "$exe" | awk '$1 == ".text" {print $2}')"
  record size_rsrc_bytes reference "$(i686-w64-mingw32-size -A "$exe" | awk '$1 == ".rsrc" {print $2}')"
  record imports reference "$(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/.*DLL Name: //p' | sort | tr '\n' ' ')"
  # Peak memory of the minimal dialog, shown and idle for a second.
  pid=$(bench_launch "$BENCH_BIN/BenchMinimalDialog.exe")
  bench_focus "Bench Minimal Dialog" >/dev/null && sleep 1
  record peak_memory_kb reference "$(bench_vmhwm_kb "$pid")"
  bench_driver close --title "Bench Minimal Dialog" >/dev/null
  bench_wait_end "$pid" 20
fi

python3 bench/summarize.py "$BENCH_RAW" "$OUT/core.json" | tee "$OUT/results.md"
for build in $builds; do
  [ "$build" = win64 ] || [ ! -s "$OUT/$build/raw.tsv" ] && continue
  echo "bench: the Wine benchmarks on $build"
  python3 bench/summarize.py "$OUT/$build/raw.tsv" "$OUT/core.json" >"$OUT/$build/results.md"
done
if [ -s "$OUT/win32/raw.tsv" ]; then
  python3 - "$MAIN_RAW" "$OUT/win32/raw.tsv" <<'PY' | tee "$OUT/builds.md"
# The Wine figures of the two builds side by side: medians over the runs.
import statistics, sys
def load(path):
    values = {}
    for line in open(path, encoding="utf-8"):
        parts = line.rstrip("\n").split("\t")
        if len(parts) != 3:
            continue
        try:
            value = float(parts[2])
        except ValueError:
            continue
        values.setdefault((parts[0], parts[1]), []).append(value)
    return values
win64, win32 = load(sys.argv[1]), load(sys.argv[2])
# The figures of each part, not the per-step profile of the counters build.
keys = sorted(k for k in set(win64) & set(win32)
              if not k[0].startswith(("size_", "imports", "burst_step_", "burst_complete")))
print("| figure | program | win32 (release) | win64 | win32 / win64 |")
print("|---|---|---|---|---|")
for metric, program in keys:
    a, b = statistics.median(win32[(metric, program)]), statistics.median(win64[(metric, program)])
    ratio = f"{a / b:.2f}" if b else "–"
    print(f"| {metric} | {program} | {a:g} | {b:g} | {ratio} |")
PY
fi

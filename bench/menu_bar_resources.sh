#!/usr/bin/env bash
# The menu-bar application's resident memory and CPU time per minute, on the simulated
# default desktop (its two displays; the scenario gives only the load): idle at load 0 (the
# horse stands) and animating at load 100 (it gallops at 20 frames per second). Each phase
# runs the built bundle on its own for WARMUP seconds, then measures over SECONDS seconds of
# real time (at least 60) from /proc/PID/stat
# (utime + stime, in clock ticks of 10 ms) and /proc/PID/status (VmRSS, VmHWM). The
# threads' run time in nanoseconds (/proc/PID/task/*/schedstat) is given beside it, since
# an idle minute may take less than one clock tick.
#
#   bench/menu_bar_resources.sh [BUILD_DIR] [SECONDS]
set -euo pipefail

build=${1:-build}
seconds=${2:-60}
warmup=${WARMUP:-3}
program="$build/Gorvath Kelvo.app/Contents/MacOS/gorvath-kelvo"
source "$(dirname "$0")/common.sh"
need_program "$program" bundle
if (( seconds < 60 )); then
  echo "measure over at least 60 seconds" >&2
  exit 1
fi
ticks=$(getconf CLK_TCK)

# CPU ticks used so far (user + system): the fields after the command name, which is in
# parentheses and may hold spaces.
cpu_ticks() {
  local stat rest
  stat=$(<"/proc/$1/stat")
  rest=${stat##*) }
  awk '{ print $12 + $13 }' <<<"$rest"
}

# Nanoseconds the process's threads have run so far.
run_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%d", sum }'; }

measure() {
  local name=$1 load=$2
  local scenario="$scratch/$name.json"
  printf '{"cpu": %s}\n' "$load" >"$scenario"
  GORVATH_KELVO_SIM_DESKTOP=$scenario "$program" &
  pid=$!
  sleep "$warmup"
  local before after start end ns_before ns_after
  before=$(cpu_ticks "$pid")
  ns_before=$(run_ns "$pid")
  start=$(date +%s.%N)
  sleep "$seconds"
  after=$(cpu_ticks "$pid")
  ns_after=$(run_ns "$pid")
  end=$(date +%s.%N)
  local rss hwm
  rss=$(status_kib "$pid" VmRSS)
  hwm=$(status_kib "$pid" VmHWM)
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  awk -v name="$name" -v b="$before" -v a="$after" -v t="$ticks" -v s="$start" -v e="$end" \
      -v nb="$ns_before" -v na="$ns_after" -v rss="$rss" -v hwm="$hwm" 'BEGIN {
    wall = e - s; cpu = (a - b) / t; ran = (na - nb) / 1e9;
    printf "%-20s %5.1f s measured   utime+stime %6.1f ms per minute (%.3f%%)   run time %7.2f ms per minute   VmRSS %5d KiB   VmHWM %5d KiB\n",
           name, wall, cpu * 60000 / wall, 100 * cpu / wall, ran * 60000 / wall, rss, hwm
  }'
}

measure "idle, load 0" 0
measure "animating, load 100" 100

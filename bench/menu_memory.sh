#!/usr/bin/env bash
# The menu-bar application's resident memory (VmRSS) over many openings of its menu, on the
# simulated desktop: a script opens the menu 100 times, pauses for two seconds while the
# memory is read, then opens it until OPENINGS menus have opened, when it is read again (the
# log, written to a file, tells how far the script has come).
#
#   bench/menu_memory.sh [BUILD_DIR] [OPENINGS]
set -euo pipefail

build=${1:-build}
openings=${2:-10000}
program="$build/Gorvath Kelvo.app/Contents/MacOS/gorvath-kelvo"
source "$(dirname "$0")/common.sh"
need_program "$program" bundle

{
  printf '{"cpu": 0, "script": ['
  for ((i = 0; i < openings; ++i)); do
    ((i > 0)) && printf ', '
    ((i == 100)) && printf '{"delay_ms": 2000}, '
    printf '{"open_menu": true}'
  done
  printf ']}\n'
} >"$scratch/scenario.json"

GORVATH_KELVO_SIM_DESKTOP="$scratch/scenario.json" GORVATH_KELVO_SIM_LOG="$scratch/log.jsonl" \
  "$program" >/dev/null &
pid=$!

opened() { local n; n=$(grep -c '"event":"menu"' "$scratch/log.jsonl" 2>/dev/null) || true; echo "${n:-0}"; }
# Gives up when no menu has opened for 30 seconds: the application is stuck.
wait_for_menus() {
  local seen=-1 now since=$SECONDS
  while now=$(opened); ((now < $1)); do
    kill -0 "$pid" 2>/dev/null || { echo "the application ended early" >&2; exit 1; }
    if ((now != seen)); then
      seen=$now since=$SECONDS
    elif ((SECONDS - since > 30)); then
      echo "no menu opened for 30 seconds (at $now of $1)" >&2
      kill "$pid" 2>/dev/null
      exit 1
    fi
    sleep 0.2
  done
}

wait_for_menus 100
early=$(status_kib "$pid" VmRSS)
wait_for_menus "$openings"
late=$(status_kib "$pid" VmRSS)
echo "resident memory after 100 openings: ${early} KiB"
echo "resident memory after ${openings} openings: ${late} KiB"
echo "growth: $((late - early)) KiB"

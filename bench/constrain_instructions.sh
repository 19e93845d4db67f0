#!/usr/bin/env bash
# Instructions per call of the pointer constraint (`lock::constrained`), counted by callgrind,
# for each kind of location on 2, 4 and 8 displays in a row, and on displays stacked in a
# column, where every display spans the location's coordinate along the Dock edge. Only the instructions inside
# the function are counted (--toggle-collect), divided by the number of calls.
#
#   bench/constrain_instructions.sh [BUILD_DIR] [CALLS]
set -euo pipefail

build=${1:-build-rel}
calls=${2:-1000}
driver="$build/constrain_calls"
source "$(dirname "$0")/common.sh"
need_program "$driver" "constrain_calls driver"
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 1; }

function='gorvath_kelvo::lock::constrained(*'

# Instructions per call on arrangement `$1` of `$2` displays, location `$3`.
# Fails, rather than giving a figure, when the run fails or counts nothing (the function
# not found by its name).
per_call() {
  local out="$scratch/callgrind.out"
  rm -f "$out"
  if ! valgrind --tool=callgrind --toggle-collect="$function" --callgrind-out-file="$out" \
    "$driver" "$1" "$2" "$3" "$calls" >/dev/null 2>&1; then
    echo "callgrind failed on: $driver $* $calls" >&2
    return 1
  fi
  awk -v calls="$calls" '$1 == "totals:" && $2 > 0 { printf "%.1f", $2 / calls; found = 1 }
    END { if (!found) { print "no instructions counted in " FILENAME > "/dev/stderr"; exit 1 } }' "$out"
}

printf '%-20s %8s %8s %8s\n' "location" "2" "4" "8"
for arrangement in row column; do
  for kind in locked band margin none; do
    printf '%-20s' "$arrangement $kind"
    for count in 2 4 8; do
      figure=$(per_call "$arrangement" "$count" "$kind")
      printf ' %8s' "$figure"
    done
    printf '\n'
  done
done

#!/usr/bin/env bash
# The status report's whole run on the default simulated desktop, beside a minimal C++
# program that prints one line: both started alternately RUNS times, each run timed from
# before the start to after the end; prints each one's median and the ratio of the medians.
#
#   bench/report_startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail

build=${1:-build}
runs=${2:-300}
program="$build/gorvath-kelvo"
source "$(dirname "$0")/common.sh"
need_program "$program" program

# The minimal C++ program, compiled with the same C++ standard and an optimising level like
# the project's Release build.
cat >"$scratch/one_line.cpp" <<'CPP'
#include <iostream>
int main() { std::cout << "Dock edge: Bottom; separate Spaces: true; Accessibility: true\n"; }
CPP
c++ -std=c++23 -O2 -o "$scratch/one_line" "$scratch/one_line.cpp"

unset GORVATH_KELVO_SIM_DESKTOP GORVATH_KELVO_SIM_LOG GORVATH_KELVO_SIM_PICTURES
# Microseconds of one run, the output thrown away.
time_one() {
  local start end
  start=$EPOCHREALTIME
  "$1" >/dev/null
  end=$EPOCHREALTIME
  echo $(( (${end/./} - ${start/./}) ))
}
: >"$scratch/report"
: >"$scratch/minimal"
for ((i = 0; i < 20; ++i)); do "$program" >/dev/null; "$scratch/one_line" >/dev/null; done
for ((i = 0; i < runs; ++i)); do
  time_one "$program" >>"$scratch/report"
  time_one "$scratch/one_line" >>"$scratch/minimal"
done
median() { sort -n "$1" | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
report=$(median "$scratch/report")
minimal=$(median "$scratch/minimal")
echo "status report, default desktop: median ${report} us over ${runs} runs"
echo "minimal C++ program, one line:  median ${minimal} us over ${runs} runs"
awk -v a="$report" -v b="$minimal" 'BEGIN {printf "ratio: %.2f\n", a / b}'

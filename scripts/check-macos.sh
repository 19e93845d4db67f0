#!/usr/bin/env bash
# Checks the macOS build on Linux, without a Mac, in seven steps, each a file of
# scripts/macos-checks/ run in order (its README says what each checks):
#   1. Type check on Linux against our declarations, the message table's guards, the pools,
#      clang's static analyzer                                       (1-type-check.sh)
#   2. Darwin compile: the generated files, our declarations' pages, availability and
#      encodings, the README's Mac build through CMake for Darwin   (2-darwin-compile.sh)
#   3. Link against stubs made from our declarations, and what each slice defines, names and
#      binds                                                         (3-link.sh)
#   4. Objective-C names and method types against GNUstep           (4-objective-c.sh)
#   5. The bundle, read as a Mac reads it, rebuilt and read again   (5-bundle.sh)
#   6. The simulated desktop and the tests compiled for both Mac architectures
#                                                                    (6-simulation.sh)
#   7. The Apple backend run on Linux over the frameworks double, under ASan+UBSan: both
#      faces' end-to-end tests and the double's rules               (7-double.sh)
# Steps 2, 3, 5 and 6 need the Darwin header set (../shared/darwin-sysroot); step 3 links
# step 2's objects.
#
# Usage: scripts/check-macos.sh             the program: product sources and Apple backend
#        scripts/check-macos.sh --selftest  steps 1 to 3 for the self-test program
#                                           (scripts/macos-selftest.cpp)
#        scripts/check-macos.sh --write-generated
#                                           writes the files generated from our declarations
#                                           again (after a declaration changed)
#        scripts/check-macos.sh --prove     plants the defects of macos-checks/defects.txt,
#                                           one at a time, in a scratch copy of the tree, runs
#                                           only the step meant to catch each and prints the
#                                           table (prove.sh)
# GK_CHECK_STEPS runs only the steps it names: 1, 2 (with 3), 4, 5, 6 and 7, for example
# GK_CHECK_STEPS=14. The executables are left in build-macos/<arch>/. Exits 0 only when every
# step run passes.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
checks=scripts/macos-checks

mode=program
case "${1:-}" in
  "") ;;
  --selftest) mode="selftest" ;;
  --prove) mode="prove" ;;
  --write-generated) mode="write" ;;
  *) echo "usage: $0 [--selftest | --prove | --write-generated]" >&2; exit 2 ;;
esac
steps=${GK_CHECK_STEPS:-1234567}
wanted() { [[ $steps == *$1* ]]; }

# shellcheck source=scripts/macos-checks/common.sh
source "$checks/common.sh"
for file in "$checks"/[1-7]-*.sh "$checks/prove.sh"; do
  # shellcheck source=/dev/null
  source "$file"
done

case $mode in
  prove) prove; exit 0 ;;
  write) "${declarations[@]}" generated --dir "$generated"; exit 0 ;;
esac

echo "Checking the macOS build ($mode, minimum macOS $minimum)"
have_darwin_headers() { [ -d "$sysroot/usr/include" ]; }
if wanted 1; then step_1; fi
if wanted 2; then
  if have_darwin_headers; then
    step_2
    step_3
  else
    echo "== 2. Darwin compile: skipped, no Darwin header set at $sysroot"
    echo "== 3. Link: skipped, no Darwin header set at $sysroot"
  fi
fi
# The steps after the link, for the program: 4 needs no Darwin headers, 5 and 6 do.
if [ "$mode" = program ]; then
  if wanted 4; then step_4; fi
  if have_darwin_headers; then
    if wanted 5; then step_5; fi
    if wanted 6; then step_6; fi
  elif wanted 5 || wanted 6; then
    echo "== 5, 6: skipped, no Darwin header set at $sysroot"
  fi
  # Needs no Darwin headers: the backend is compiled for Linux.
  if wanted 7; then step_7; fi
fi
if wanted 2 && have_darwin_headers; then
  echo "All macOS checks passed; the executables are $(printf "$build/%s/gorvath-kelvo " "${archs[@]}")"
fi

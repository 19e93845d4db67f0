#!/usr/bin/env bash
# On a Mac: everything a first run should report, in one Markdown file to attach to the
# report. Needs the Xcode Command Line Tools and CMake only (no Homebrew library): it makes the
# README's Mac build in build-first-run/ unless given a build folder that has one.
#
# Usage: scripts/report-mac-run.sh [BUILD_FOLDER] [--no-application]
#
# It writes gorvath-kelvo-first-run.md in the current folder: the system's version and
# architecture, the commit, the status report, the bundle read as a Mac reads it and its
# signature, our declarations against the SDK (gk_sdk_check), the table of the Apple backend's
# read-only checks against this Mac (gk_macos_tests), and the menu-bar application started for
# a few seconds and ended by SIGTERM and by a quit (a status item shows meanwhile; leave it
# out with --no-application). Nothing else on screen changes. It exits 0 when every part
# passed, 1 otherwise; the file is written either way.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build=""
application=1
for argument in "$@"; do
  case $argument in
    --no-application) application=0 ;;
    -*) echo "usage: $0 [BUILD_FOLDER] [--no-application]" >&2; exit 2 ;;
    *) build=$argument ;;
  esac
done
if [ "$(uname -s)" != Darwin ]; then
  echo "$0: this reports a run on a Mac; on $(uname -s) there is nothing to report" >&2
  exit 2
fi
out=$PWD/gorvath-kelvo-first-run.md
failed=0

# A section: its heading, then the command's output as a code block (or as it is, for a
# command that writes Markdown: section --markdown), and whether it passed.
section() {
  local fence='```'
  if [ "$1" = --markdown ]; then
    fence=""
    shift
  fi
  local title=$1
  shift
  local output status
  output=$("$@" 2>&1)
  status=$?
  {
    printf '\n## %s\n\n%s\n%s\n%s\n\n' "$title" "$fence" "$output" "$fence"
    if ((status == 0)); then echo "Result: pass"; else echo "Result: **FAIL** (status $status)"; fi
  } >>"$out"
  if ((status != 0)); then failed=1; fi
  printf '%-60s %s\n' "$title" "$( ((status == 0)) && echo pass || echo FAIL)"
  return 0
}

if [ -z "$build" ]; then
  build=$root/build-first-run
  echo "Building the README's Mac build in $build (the program, its bundle, the checks)"
  if ! { cmake -S "$root" -B "$build" -DGK_TESTS=OFF -DGK_BENCHMARKS=OFF && cmake --build "$build" -j"$(sysctl -n hw.ncpu 2>/dev/null || echo 4)"; } \
      >"$build.log" 2>&1; then
    echo "$0: the build failed; its output is in $build.log" >&2
    tail -n 20 "$build.log" >&2
    exit 1
  fi
fi
app="$build/Gorvath Kelvo.app"
minimum=$(sed -nE 's/^CMAKE_OSX_DEPLOYMENT_TARGET:[A-Z]+=(.*)$/\1/p' "$build/CMakeCache.txt")

{
  echo "# Gorvath Kelvo: a run on a Mac"
  echo
  echo "| | |"
  echo "|---|---|"
  echo "| macOS | $(sw_vers -productVersion) ($(sw_vers -buildVersion)) |"
  echo "| architecture | $(uname -m)$( [ "$(sysctl -n sysctl.proc_translated 2>/dev/null)" = 1 ] && echo ", under Rosetta") |"
  echo "| commit | $(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown) |"
  echo "| compiler | $(clang --version | head -n1) |"
  echo "| CMake | $(cmake --version | head -n1) |"
  echo "| deployment target | $minimum |"
  echo "| date | $(date -u '+%Y-%m-%d %H:%M UTC') |"
} >"$out"

section "The status report (build/gorvath-kelvo)" "$build/gorvath-kelvo"
section "The bundle, read as a Mac reads it" python3 "$root/scripts/check-bundle.py" "$app" "$minimum" \
  --otool otool --lipo lipo --codesign codesign
section "The signature (codesign -dv)" codesign -dv --verbose=2 "$app"
section "Our declarations against the SDK (gk_sdk_check)" cmake --build "$build" --target gk_sdk_check
section --markdown "The Apple backend against this Mac (gk_macos_tests)" "$build/gk_macos_tests"
if ((application)); then
  section "The menu-bar application, started and ended" "$root/scripts/run-menu-bar-app.sh" "$app"
fi

echo
echo "Written: $out"
echo "Please attach it to the report, with what happened when you chose a display in the menu (did the"
echo "Dock move, did the pointer come back, did the pin hold)."
exit "$failed"

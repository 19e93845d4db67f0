#!/usr/bin/env bash
# Draws the README's pictures of the menu-bar application: runs the built bundle on each
# tests/scenarios/pictures-NAME.json with pictures on and keeps the picture of the last menu
# opened before the one that quits, as docs/pictures/NAME.png. Run it again when the menu
# changes, look at the pictures, and commit them.
#
#   scripts/make-pictures.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S . -B "$build" >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target gorvath-kelvo-bundle >/dev/null
program="$build/Gorvath Kelvo.app/Contents/MacOS/gorvath-kelvo"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p docs/pictures
for scenario in tests/scenarios/pictures-*.json; do
  name=$(basename "$scenario" .json)
  name=${name#pictures-}
  GORVATH_KELVO_SIM_DESKTOP=$scenario GORVATH_KELVO_SIM_PICTURES=$scratch/$name \
    "$program" >/dev/null
  pictures=("$scratch/$name"/menu-*.png)
  if (( ${#pictures[@]} < 2 )); then
    echo "$scenario: expected a menu before the one that quits" >&2
    exit 1
  fi
  cp "${pictures[-2]}" "docs/pictures/$name.png"
  echo "docs/pictures/$name.png"
done

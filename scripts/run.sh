#!/usr/bin/env bash
# Builds the program and runs it on the simulated desktop (the default one, or the scenario
# named by GORVATH_KELVO_SIM_DESKTOP). Arguments are passed on: scripts/run.sh move 2
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target gorvath-kelvo-bundle >/dev/null
exec build/gorvath-kelvo "$@"

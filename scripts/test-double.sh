#!/usr/bin/env bash
# Both faces' end-to-end tests through the Apple backend over the frameworks double
# (docs/frameworks-double.md), and the double's own rules: builds build-double (or, with
# --sanitize, build-double-asan under AddressSanitizer and UndefinedBehaviorSanitizer) with
# clang 19 and runs ctest -L double. Installs the Debian packages it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh clang-19 libclang-rt-19-dev gobjc libblocksruntime-dev cmake make pkg-config libgtest-dev \
  libgmock-dev nlohmann-json3-dev libpng-dev libicu-dev libcairo2-dev libpango1.0-dev
build=build-double
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
environment=()
case "${1:-}" in
  "") ;;
  --sanitize)
    build=build-double-asan
    options=(-DCMAKE_BUILD_TYPE=Debug "-DGK_SANITIZE=address;undefined")
    environment=(ASAN_OPTIONS=detect_leaks=1)
    ;;
  *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
esac
cmake -S . -B "$build" -DGK_PLATFORM=double -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
  -DGK_WERROR=ON -DGK_BENCHMARKS=OFF "${options[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target gk_double_tests gk_frameworks_tests
cd "$build" && env "${environment[@]}" ctest -L double --output-on-failure -j"$(nproc)"

#!/usr/bin/env bash
# Checks the Apple backend's Objective-C names and method types against GNUstep (see
# scripts/check-objc.py): every class the bridge names exists, every selector is answered by
# the classes its table entry names, as a class or an instance method, with the same types;
# a method GNUstep lacks is compared with Apple's declaration on
# scripts/objc-methods-gnustep-lacks.tsv instead.
#
# Usage: scripts/check-objc.sh   (run by scripts/check-macos.sh as its fourth step)
# The probe is left in build-macos/objc/. Exits 0 only when the check passes.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh clang-19 python3 gobjc libgnustep-base-dev libgnustep-gui-dev

# The probe is gcc's Objective-C, linked with gnustep-gui and gnustep-base so that their classes
# are registered when it starts (--no-as-needed: it names none of their symbols).
probe=build-macos/objc/objc-probe
mkdir -p "$(dirname "$probe")"
gcc -std=gnu11 -Wall -Wextra -Werror -x objective-c -isystem /usr/include/GNUstep -DGNUSTEP -DGNU_RUNTIME=1 \
  -fconstant-string-class=NSConstantString -fobjc-exceptions scripts/objc-probe.m -o "$probe" \
  -Wl,--no-as-needed -lgnustep-gui -lgnustep-base -lobjc
python3 scripts/check-objc.py --clang clang++-19 --src src --probe "$probe" \
  --lacks scripts/objc-methods-gnustep-lacks.tsv
# The generated check of AppKit's and Foundation's constants (run on a Mac against the SDK)
# is well-formed Objective-C++ against another AppKit's headers: its part that runs, compiled
# with GNUstep's (whose values may differ; they are not compared here).
clang++-19 -x objective-c++ -std=c++23 -Wall -Wextra -Werror -fobjc-runtime=gcc \
  -isystem "$(gcc -print-file-name=include)" -isystem /usr/include/GNUstep -Isrc -Itests -fsyntax-only \
  tests/macos/appkit_check.mm
echo "   ok  tests/macos/appkit_check.mm compiles against GNUstep's AppKit headers"

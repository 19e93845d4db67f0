# shellcheck shell=bash
# shellcheck disable=SC2154  # the variables of scripts/check-macos.sh and common.sh
# Step 1 of scripts/check-macos.sh (sourced by it): the type check on Linux against our
# declarations, the message table's guards, the pools, clang's static analyzer.

step_1() {
    echo "== 1. Type check on Linux against our declarations ($clang -fblocks)"
    for source in "${apple_sources[@]}" "$selftest"; do
      "$clang" -std=c++23 -fblocks "${warnings[@]}" -fsyntax-only -Isrc -Itests "$source"
    done
    echo "   ok  ${#apple_sources[@]} backend sources and $selftest"
    for source in "${mac_tests[@]}"; do
      "$clang" -std=c++23 -fblocks "${warnings[@]}" -fsyntax-only -Isrc -Itests "$source"
    done
    echo "   ok  ${#mac_tests[@]} sources of the checks against the running system (tests/macos)"
    # The message table's compile-time guards must reject a selector whose colons do not match
    # the prototype it is given, and receivers not written as +Class or -Class; the same message
    # written correctly must compile, or the refusals would prove nothing.
    message_compiles() {
      printf '%s\n' '#include "platform/apple/objc_bridge.h"' "namespace gorvath_kelvo::platform::apple { $1; }" |
        "$clang" -x c++ -std=c++23 -fblocks -fsyntax-only -Isrc - 2>/dev/null
    }
    # Each row: whether the snippet must compile (yes or no), the snippet, and the failure if it
    # does not behave so; the rows are separated by tabs.
    while IFS=$'\t' read -r must snippet failure; do
      compiled=no
      if message_compiles "$snippet"; then compiled=yes; fi
      if [ "$compiled" != "$must" ]; then
        echo "   FAILED: $failure" >&2
        exit 1
      fi
    done <<'ROWS'
yes	Message<void(id)> right{"terminate:", "-NSApplication"}	a well-formed message does not compile
no	Message<void(id)> wrong{"terminate", "-NSApplication"}	a selector without a colon was accepted for a method of one argument
no	Message<void(id)> wrong{"terminate:", "NSApplication"}	a receiver without + or - was accepted
no	Message<id()> wrong{"sharedApplication", "+NSApplication"}	a class method was accepted as an instance Message
no	inline id wrong = send(id(), ClassMessage<id()>{"sharedApplication", "+NSApplication"})	a class method was sent to an object
yes	inline id right = send(Class(), ClassMessage<id()>{"sharedApplication", "+NSApplication"})	a class method sent to a class does not compile
ROWS
    echo "   ok  refused: a selector whose colons do not match its prototype, a receiver without + or -, a class"
    echo "       method written as an instance method, a class method sent to an object (or the other way)"
    # An autorelease pool is pushed and popped by AutoreleasePool alone (its constructor and
    # destructor), so that no path can return with a pool left pushed or pop one twice. (The
    # frameworks double, src/platform/frameworks, is the runtime that implements them.)
    raw_pools=$(grep -rn 'objc_autoreleasePool\(Push\|Pop\)' src --include='*.cpp' --include='*.h' --include='*.mm' |
      grep -v '^src/platform/apple/declarations/objc\.h:\|^tests/macos/declarations_check\.cpp:\|^src/platform/frameworks/' |
      grep -v '^src/platform/apple/appkit\.cpp:[0-9]*:AutoreleasePool::' || true)
    if [ -n "$raw_pools" ]; then
      echo "   FAILED: an autorelease pool pushed or popped outside AutoreleasePool:" >&2
      sed 's/^/          /' <<<"$raw_pools" >&2
      exit 1
    fi
    echo "   ok  autorelease pools are pushed and popped by AutoreleasePool alone"
    # Ownership: clang's static analyzer, its Core Foundation and Objective-C retain-count
    # checkers, over the backend, with the ownership our declarations give (the Create and Get
    # rules, GK_CF_RETURNS_RETAINED): a release of an object the backend does not own, or a
    # leak of one it does, fails.
    rm -rf "$build/analyzer"
    mkdir -p "$build/analyzer"
    for source in "${apple_sources[@]}"; do
      # A run that ends with a failure but says nothing still leaves its status in the log.
      { "$clang" --analyze -std=c++23 -fblocks -Isrc -Itests -Xclang -analyzer-checker=osx -Xclang -analyzer-werror "$source" \
          -o /dev/null || echo "error: the analyzer ended with status $?"; } >"$build/analyzer/$(basename "$source" .cpp).log" 2>&1 &
      throttle
    done
    wait
    analyzed=0
    for log in "$build"/analyzer/*.log; do
      if [ -s "$log" ]; then
        echo "   FAILED the static analyzer: $(grep -m1 'error:' "$log")" >&2
        echo "          full output: $log" >&2
        analyzed=1
      fi
    done
    if ((analyzed)); then exit 1; fi
    echo "   ok  the static analyzer finds no release of an object not owned, and no leak (${#apple_sources[@]} sources)"
}

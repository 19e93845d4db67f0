# shellcheck shell=bash
# shellcheck disable=SC2154  # the variables of scripts/check-macos.sh and common.sh
# Step 7 of scripts/check-macos.sh (sourced by it): the Apple backend run, over the
# frameworks double (docs/frameworks-double.md), under AddressSanitizer and
# UndefinedBehaviorSanitizer: the command line's and the menu-bar application's end-to-end
# tests, and the double's rules.

step_7() {
  echo "== 7. The Apple backend run over the frameworks double (ASan+UBSan): both faces' end-to-end tests"
  local log=$root/$build/double.log
  mkdir -p "$root/$build"
  if scripts/test-double.sh --sanitize >"$log" 2>&1; then
    echo "   ok: $(grep -m1 -E 'tests passed' "$log")"
  else
    # The line that stopped the program (the double's, or a sanitizer's), else the first test
    # that failed or the build's first error.
    local first
    first=$(grep -o -m1 -E 'frameworks double: [^"\\]*|(runtime error|ERROR: AddressSanitizer): [^"\\]*' "$log" | head -n1 || true)
    [ -n "$first" ] || first=$(grep -m1 -E '\*\*\*Failed|[Ee]rror' "$log" | sed 's/^ *//' || true)
    echo "   FAILED $first"
    echo "          full output: $log"
    return 1
  fi
}

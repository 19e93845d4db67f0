# shellcheck shell=bash
# shellcheck disable=SC2154  # the variables of scripts/check-macos.sh and common.sh
# Step 7 of scripts/check-macos.sh (sourced by it): the Apple backend run, over the
# frameworks double (docs/frameworks-double.md), under AddressSanitizer and
# UndefinedBehaviorSanitizer: the command line's end-to-end tests, and the double's rules.

step_7() {
  echo "== 7. The Apple backend run over the frameworks double (ASan+UBSan): the command line's end-to-end tests"
  local log=$root/$build/double.log
  mkdir -p "$root/$build"
  if scripts/test-double.sh --sanitize >"$log" 2>&1; then
    echo "   ok: $(grep -m1 -E 'tests passed' "$log")"
  else
    # The first test that failed, and the double's line that stopped it, if one did.
    echo "   FAILED $(grep -m1 -E '\*\*\*Failed|Error|error:' "$log" | sed 's/^ *//')"
    grep -m1 'frameworks double:' "$log" | sed 's/^/          /' || true
    echo "          full output: $log"
    return 1
  fi
}

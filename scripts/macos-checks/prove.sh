# shellcheck shell=bash
# shellcheck disable=SC2154  # the variables of scripts/check-macos.sh and common.sh
# scripts/check-macos.sh --prove (sourced by it): the defects of defects.txt planted one at a
# time in a scratch copy of the tree, each checked by the step meant to catch it.

# The scratch tree's generated files written again from its declarations, or --prove ends
# with where and why.
regenerate_generated() {
  local log=$1 when=$2
  if ! "$tree/scripts/check-macos.sh" --write-generated >"$log" 2>&1; then
    echo "--prove: writing the generated files again failed while $when; see $log" >&2
    exit 1
  fi
}

prove() {
  # One scratch copy of the tree for every defect, each planted, checked and taken out again
  # in turn; the builds in it are kept, so that a defect rebuilds only what it touched.
  local scratch=$root/build-macos/prove tree=$root/build-macos/prove/tree
  rm -rf "$scratch"
  mkdir -p "$tree"
  cp -r "$root/src" "$root/tests" "$root/scripts" "$root/cmake" "$root/docs" "$root/packaging" "$root/tools" \
    "$root/CMakeLists.txt" "$tree/"
  ln -s "$(cd "$root/.." && pwd)/shared" "$scratch/shared"
  printf '%-72s %-10s %-12s %-38s %s\n' "defect" "step run" "result" "on the first Mac run" \
    "first fault reported, or why no step here can catch it"
  local missed=0 defect name number=0 expect mac
  local defects
  mapfile -t defects < <(grep -v '^#' "$root/scripts/macos-checks/defects.txt" | grep -v '^$')
  for defect in "${defects[@]}"; do
    name=${defect%%|*}
    local rest=${defect#*|}
    expect=${rest%%|*}
    rest=${rest#*|}
    mac=${rest%%|*}
    rest=${rest#*|}
    number=$((number + 1))
    mkdir -p "$scratch/$number"
    local edit planted=()
    while [ -n "$rest" ]; do
      edit=${rest%%|*}
      [[ $rest == *"|"* ]] && rest=${rest#*|} || rest=""
      local file=${edit%%$'\t'*} expression=${edit#*$'\t'}
      [ -e "$tree/$file.before" ] || { cp "$tree/$file" "$tree/$file.before"; planted+=("$file"); }
      cp "$tree/$file" "$tree/$file.step"
      sed -i "$expression" "$tree/$file"
      if cmp -s "$tree/$file" "$tree/$file.step"; then
        echo "--prove: planting \"$name\" changed nothing in $file" >&2
        exit 1
      fi
      rm "$tree/$file.step"
    done
    local step=${expect#-} why="" label result detail log
    if [[ $expect == -* ]]; then why=${step#*:}; step=${step%%:*}; fi
    if [ "$step" = 2 ]; then label="steps 2-3"; else label="step $step"; fi
    log=$scratch/$number/step$step.log
    # As a developer would after changing a declaration: the generated files follow it.
    local regenerate=0
    [[ " ${planted[*]} " == *" src/platform/apple/declarations/"* ]] && regenerate=1
    if ((regenerate)); then regenerate_generated "$scratch/$number/generated.log" "planting \"$name\""; fi
    if GK_CHECK_KEEP_BUILD=1 GK_CHECK_STEPS=$step "$tree/scripts/check-macos.sh" >"$log" 2>&1; then
      result="not caught"
      if [ -n "$why" ]; then
        detail=$why
      else
        detail="($label should have caught it)"
        missed=$((missed + 1))
      fi
    else
      result="CAUGHT"
      detail=$(grep -m1 -E 'FAILED|error' "$log" | sed 's/^ *//' | cut -c1-140)
    fi
    printf '%-72s %-10s %-12s %-38s %s\n' "$name" "$label" "$result" "$mac" "$detail"
    # The defect taken out: a copy, not a move, so that the file is newer than what was built
    # from the defect.
    for file in "${planted[@]}"; do
      cp "$tree/$file.before" "$tree/$file"
      rm "$tree/$file.before"
    done
    if ((regenerate)); then regenerate_generated "$scratch/$number/restored.log" "taking \"$name\" out"; fi
  done
  echo "The logs are in build-macos/prove/<n>/step<s>.log."
  if ((missed)); then
    echo "--prove: $missed defect(s) not caught by the step meant to catch them" >&2
    exit 1
  fi
}

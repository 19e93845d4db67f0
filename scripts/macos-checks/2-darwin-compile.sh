# shellcheck shell=bash
# shellcheck disable=SC2154  # the variables of scripts/check-macos.sh and common.sh
# Step 2 of scripts/check-macos.sh (sourced by it): the generated files, the pages and
# availability of our declarations, the encodings, and the Darwin compile (the project's CMake
# for the program, by hand for the self-test).

step_2() {
  mkdir -p "$build"
  echo "== 2. Darwin compile for ${archs[*]} (macOS $minimum, libc++ availability on)"
  "${declarations[@]}" libsystem --libsystem "$sysroot/usr/lib/libSystem.tbd"
  # The generated files must follow the declarations; the build below compiles the check of
  # our declarations (gk_sdk_check) against the Darwin headers.
  "${declarations[@]}" generated --check --dir "$generated"
  for arch in "${archs[@]}"; do
    mkdir -p "$build/$arch"
    # The compile-time encodings of the message table's types against clang's own @encode.
    # shellcheck disable=SC2046
    "$clang" -x objective-c++ $(darwin_flags "$arch") "${warnings[@]}" -fblocks -Isrc -Itests -S -emit-llvm \
      -o "$build/$arch/encoding_check.ll" tests/macos/encoding_check.mm
    "${declarations[@]}" encodings --arch "$arch" --ir "$build/$arch/encoding_check.ll"
    # What the Darwin build still takes from our files, no Darwin header checks: each such
    # declaration must cite the documentation page it was written from.
    # shellcheck disable=SC2046
    echo '#include "platform/apple/macos.h"' |
      "$clang" -x c++ $(darwin_flags "$arch") -fblocks -Isrc -fsyntax-only -Xclang -ast-dump=json - \
        >"$build/$arch/macos_ast.json"
    "${declarations[@]}" addresses --ast "$build/$arch/macos_ast.json"
  done

  if [ "$mode" = selftest ]; then
    # The backend is linked whole, with the POSIX code it shares with the simulated desktop.
    mapfile -t posix < <(find src/platform/posix -name '*.cpp' ! -name '*_test.cpp' | sort)
    sources=("${apple_sources[@]}" "${posix[@]}" "$selftest")
  else
    # The program and the checks against the running system are compiled by the project's
    # CMake below.
    sources=()
  fi

  # One compile: the object on success, the compiler's output in the log either way.
  compile() {
    local arch=$1 source=$2 object=$3 log=$4
    shift 4
    mkdir -p "$(dirname "$object")" "$(dirname "$log")"
    rm -f "$object"
    # shellcheck disable=SC2046
    "$clang" $(darwin_flags "$arch") "${warnings[@]}" -fblocks -Isrc -Itests "$@" -c "$source" -o "$object" 2>"$log"
  }
  object_of() { echo "$build/$1/objects/${2%.cpp}.o"; }
  log_of() { echo "$build/$1/logs/${2%.cpp}.log"; }

  for arch in "${archs[@]}"; do
    for source in "${sources[@]}"; do
      compile "$arch" "$source" "$(object_of "$arch" "$source")" "$(log_of "$arch" "$source")" &
      throttle
    done
  done
  wait

  failed=0
  for arch in "${archs[@]}"; do
    objects=()
    for source in "${sources[@]}"; do
      object=$(object_of "$arch" "$source")
      if [ -f "$object" ]; then
        objects+=("$object")
      else
        log=$(log_of "$arch" "$source")
        failed=$((failed + 1))
        compile_failed "$source ($arch)" "$log"
      fi
    done
    ((${#sources[@]} == 0)) || echo "   $arch: compiled ${#sources[@]} sources"
    printf '%s\n' "${objects[@]}" >"$build/$arch/objects.txt"
  done
  if ((failed)); then
    echo "== 2. Darwin compile: $failed compile(s) failed; not linking"
    exit 1
  fi

  # Link failures: each undefined symbol, those of the platform headers apart.
  report_undefined() {
    local log=$1 undefined seam other
    undefined=$(grep 'undefined symbol:' "$log" | sed 's/.*undefined symbol: //' | sort -u || true)
    seam=$(grep '^gorvath_kelvo::platform::' <<<"$undefined" || true)
    other=$(grep -v '^gorvath_kelvo::platform::' <<<"$undefined" | grep -v '^$' || true)
    if [ -n "$other" ]; then
      echo "   $(wc -l <<<"$other") undefined symbol(s) outside the platform headers:"
      sed 's/^/          /' <<<"$other"
    fi
    if [ -n "$seam" ]; then
      echo "   $(wc -l <<<"$seam") platform function(s) without an Apple implementation:"
      sed 's/^/          /' <<<"$seam"
    fi
  }

  if [ "$mode" = program ]; then
    echo "   the program through the project's CMake (cmake/darwin-toolchain.cmake), universal:"
    if ! mac_fresh_build; then
      if grep -q 'undefined symbol:' "$mac_out.build.log"; then
        echo "== 3. Link: FAILED (the build's link; full output: $mac_out.build.log)"
        report_undefined "$mac_out.build.log"
      fi
      exit 1
    fi
    mac_built=1
    if ! cmake --build "$mac_out" --target gk_sdk_check >"$mac_out.sdk_check.log" 2>&1; then
      echo "   FAILED our declarations against the Darwin headers: $(grep -m1 'error:' "$mac_out.sdk_check.log")"
      echo "          full output: $mac_out.sdk_check.log"
      exit 1
    fi
    echo "   ok  our declarations against the Darwin headers' of the same names (gk_sdk_check, ${archs[*]})"
    echo "   --  skipped here: AppKit's and Foundation's constants against the SDK's (appkit_check.mm), which"
    echo "       gk_sdk_check compiles on a Mac only, as no AppKit headers exist outside the SDK"
    echo "   ok  gk_macos_tests, the checks against the running system, linked for $(llvm-lipo-19 -archs "$mac_out/gk_macos_tests")"
    mapfile -t mac_objects < <(find "$mac_out/CMakeFiles" -name '*.o' ! -path '*/CMakeFiles/[0-9]*' ! -name 'CMake*' | sort)
    echo "   ok  $(ls "$mac_out"/CMakeFiles/*/ -d | wc -l) targets, ${#mac_objects[@]} objects, for $(llvm-lipo-19 -archs "$mac_out/gorvath-kelvo")"
  fi

}

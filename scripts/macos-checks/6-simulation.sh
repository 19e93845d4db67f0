# shellcheck shell=bash
# shellcheck disable=SC2154  # the variables of scripts/check-macos.sh and common.sh
# Step 6 of scripts/check-macos.sh (sourced by it): the simulated desktop and the tests
# compiled for both Mac architectures.

step_6() {
  echo "== 6. The simulated desktop and the tests compiled for ${archs[*]} macOS (not linked)"
  local out=$root/$build/sim headers=$root/$build/sim/headers
  rm -rf "$out"
  mkdir -p "$headers/include/platform/sim/world" "$headers/libraries" "$out/unity" "$out/logs"
  # The include roots the project's CMake makes: the platform headers, the modules, world.h.
  ln -s "$root"/src/platform/*.h "$headers/include/platform/"
  local module
  while IFS= read -r module; do
    ln -s "$root/src/$module" "$headers/include/$module"
  done < <(sed -nE 's/^gk_module\(([a-z_]+).*/\1/p' CMakeLists.txt)
  ln -s "$root/src/platform/sim/world/world.h" "$headers/include/platform/sim/world/world.h"
  # Only these libraries' headers, not the rest of /usr/include.
  ln -s /usr/include/gtest /usr/include/gmock /usr/include/nlohmann /usr/include/unicode "$headers/libraries/"
  ln -s /usr/include/libpng16/png.h /usr/include/libpng16/pngconf.h /usr/include/libpng16/pnglibconf.h "$headers/libraries/"
  cmake -DOUTPUT="$out/generated/horse_images.cpp" -DINPUT_DIR="$root/src/horse/resources" -P cmake/embed_images.cmake
  # One file per unity group, as the project's CMake groups the sources: a folder's tests
  # together, each end-to-end test file alone; the simulation's sources in batches of 8 in
  # the order of the build's own (gk_sim's UNITY_BUILD_BATCH_SIZE), the readers' file
  # reader alone (the PNG reader needs libpng's headers, which Darwin's set lacks).
  local source group sim_sources=0
  while IFS= read -r source; do
    case $source in
      tests/support/*_test.cpp) group=tests_support_tests ;;
      tests/support/*) group=$(tr / _ <<<"${source%.cpp}") ;;
      tests/*_test.cpp) group=${source#tests/}; group=${group%.cpp} ;;
      *_test.cpp) group=$(dirname "$source" | tr / _)_tests ;;
      src/platform/sim/readers/regular_file.cpp) group=sim_readers ;;
      src/platform/sim/*) group=sim_$((sim_sources / 8)); sim_sources=$((sim_sources + 1)) ;;
      *) continue ;;  # a product source: step 2 compiles it
    esac
    echo "#include \"$root/$source\"" >>"$out/unity/$group.cpp"
  done < <({
    find src tests -name '*.cpp' ! -path 'src/platform/apple/*' ! -path 'tests/pictures/*' \
      ! -path 'tests/macos/*' ! -name png.cpp ! -path 'tests/build/*'
  } | LC_ALL=C sort)
  local defines=(-DGK_PROGRAM='"gorvath-kelvo"' -DGK_BUNDLE='"Gorvath Kelvo.app"'
    -DGK_BUNDLE_PROGRAM='"Gorvath Kelvo.app/Contents/MacOS/gorvath-kelvo"' -DGK_SCENARIOS='"tests/scenarios"'
    -DGK_SOURCE_DIR='"."' -DGK_MODULE_USES='"module-uses.txt"' -DGK_PICTURES_MODULE='"gorvath-kelvo-pictures.so"'
    -DGK_CONTACT_SHEET='"contact-sheet"' -DGK_VERSION="\"$(python3 scripts/release-version.py | sed -n 's/^version=//p')\"")
  local arch unit failed=0 count=0
  for arch in "${archs[@]}"; do
    for unit in "$out"/unity/*.cpp; do
      count=$((count + 1))
      # shellcheck disable=SC2046
      "$clang" $(darwin_flags "$arch") "${warnings[@]}" -fsyntax-only -I"$headers/include" -Isrc -Itests \
        -Itools/unicode -I"$out/generated" -isystem "$root/scripts/darwin-missing-headers" \
        -isystem "$headers/libraries" "${defines[@]}" "$unit" 2>"$out/logs/$arch-$(basename "$unit" .cpp).log" &
      throttle
    done
  done
  wait
  for log in "$out"/logs/*.log; do
    if [ -s "$log" ]; then
      failed=$((failed + 1))
      compile_failed "$(basename "$log" .log)" "$log"
    fi
  done
  if ((failed)); then return 1; fi
  echo "   ok  $((count / ${#archs[@]})) groups of the simulation's and the tests' sources, for each architecture"
}

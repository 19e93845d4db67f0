# shellcheck shell=bash
# shellcheck disable=SC2034,SC2154  # the variables the steps use; root, set by check-macos.sh
# What the steps of scripts/check-macos.sh share (sourced by it first): the tools, the
# architectures, the minimum macOS, the Darwin header set, parallel compiles, and the Mac
# build through the project's CMake that steps 2 and 5 use.

scripts/deps.sh clang-19 lld-19 libc++-19-dev llvm-19 python3 cmake gobjc libgnustep-base-dev libgnustep-gui-dev icnsutils

clang="clang++-19"
linker=ld64.lld-19
objdump=llvm-objdump-19
nm=llvm-nm-19
declarations=(python3 scripts/macos-declarations.py --clang "$clang" --src src)
# As the Mac build has them (CMakeLists.txt): a call newer than the deployment target is an
# error unless guarded.
warnings=(-Wall -Wextra -Wpedantic -Werror -Werror=unguarded-availability-new)
archs=(x86_64 arm64)
build="build-macos"
sysroot="$(cd .. && pwd)/shared/darwin-sysroot"
# A universal compile (-arch x86_64 -arch arm64) leaves an empty folder for each source in
# the temporary folder: the compiler's temporaries go to one in the build folder, emptied on
# each run, rather than piling up in /tmp.
export TMPDIR="$root/$build/tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"

minimum=$(sed -nE 's/^set\(GK_MACOS_MINIMUM_VERSION ([0-9]+(\.[0-9]+)*)\)$/\1/p' cmake/macos.cmake)
if [ -z "$minimum" ]; then
  echo "cmake/macos.cmake does not set GK_MACOS_MINIMUM_VERSION" >&2
  exit 1
fi

apple_sources=(src/platform/apple/*.cpp)
mac_tests=(tests/macos/*.cpp)
selftest=scripts/macos-selftest.cpp
# The folder of the files generated from our declarations (macos-declarations.py generated).
generated=tests/macos

parallel=$(nproc 2>/dev/null || echo 4)
# Waits until fewer than `parallel` background jobs run.
throttle() { while (($(jobs -rp | wc -l) >= parallel)); do wait -n || true; done; }
# A failed compile: its first error and where its full output is.
compile_failed() {
  echo "   FAILED $1: $(grep -m1 'error:' "$2" || head -n1 "$2")"
  echo "          full output: $2"
}
objdump_otool=llvm-otool-19
darwin_flags() {
  echo -target "$1-apple-macos$minimum" -isysroot "$sysroot" -DXNU_PLATFORM_MacOSX \
    -nostdinc++ -isystem "$sysroot/libcxx-config" -isystem /usr/lib/llvm-19/include/c++/v1 -std=c++23
}


# Steps 5 and 6 need the Darwin header set.
# The Mac build through the project's CMake (cmake/darwin-toolchain.cmake): the stand-in
# tools, the stubs generated from our declarations, and the build folder build-macos/cmake.
mac_out=$root/$build/cmake
mac_setup() {
  local tools=$root/$build/cmake-tools
  mac_stubs=$root/$build/cmake-stubs
  mac_tools=$tools
  rm -rf "$tools" "$mac_stubs"
  mkdir -p "$tools"
  ln -s "$(command -v llvm-lipo-19)" "$tools/lipo"
  ln -s "$(command -v llvm-libtool-darwin-19)" "$tools/libtool"
  ln -s "$(command -v ld64.lld-19)" "$tools/ld64.lld"
  ln -s "$(command -v llvm-install-name-tool-19)" "$tools/install_name_tool"
  ln -s "$root/scripts/codesign-standin" "$tools/codesign"
  "${declarations[@]}" tbd --out "$mac_stubs"
  export GK_CODESIGN_LOG=$root/$build/codesign.log
}
mac_configure() {
  local directory=$1
  shift
  cmake -S "$root" -B "$directory" -DCMAKE_SYSTEM_NAME=Darwin -DCMAKE_TOOLCHAIN_FILE="$root/cmake/darwin-toolchain.cmake" \
    -DGK_DARWIN_SYSROOT="$sysroot" -DGK_DARWIN_STUBS="$mac_stubs" -DGK_DARWIN_TOOLS="$mac_tools" \
    -DGK_TESTS=OFF -DGK_BENCHMARKS=OFF -DGK_WERROR=ON "$@"
}
mac_build() {
  if ! cmake --build "$mac_out" -j"$parallel" >"$mac_out.build.log" 2>&1; then
    echo "   FAILED the build ($1): $(grep -m1 -E 'error|Error' "$mac_out.build.log")"
    echo "          full output: $mac_out.build.log"
    return 1
  fi
}
# A fresh configure and build of the README's Mac build (-DGK_TESTS=OFF -DGK_BENCHMARKS=OFF),
# universal. The build's log is left in build-macos/cmake.build.log.
mac_fresh_build() {
  mac_setup
  # --prove keeps one build across its defects, so that each rebuilds only what it touched.
  [ -n "${GK_CHECK_KEEP_BUILD:-}" ] || rm -rf "$mac_out"
  rm -f "$GK_CODESIGN_LOG"
  if ! mac_configure "$mac_out" >"$mac_out.configure.log" 2>&1; then
    echo "   FAILED to configure: $(grep -m1 -A2 'Error' "$mac_out.configure.log" | tr '\n' ' ')"
    return 1
  fi
  mac_build "the README's"
}
mac_built=0

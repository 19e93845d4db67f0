# Cross-builds the macOS product on Linux, for scripts/check-macos.sh: clang 19 for
# <arch>-apple-macos<minimum> against the Darwin header set (../shared/darwin-sysroot, see its
# README.md), linked by ld64.lld against the frameworks' stubs that the check generates from
# our declarations, static libraries made by llvm-libtool-darwin, the universal binary put
# together by llvm-lipo, and a stand-in codesign that records its calls.
#
# Set on the command line: GK_DARWIN_SYSROOT (the header set), GK_DARWIN_STUBS (the folder of
# the generated framework and libobjc stubs), GK_DARWIN_TOOLS (a folder holding `lipo` and
# `codesign`, made by the check).
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_VERSION 22.5)
set(CMAKE_SYSTEM_PROCESSOR arm64)
foreach(variable GK_DARWIN_SYSROOT GK_DARWIN_STUBS GK_DARWIN_TOOLS)
  if(NOT ${variable})
    message(FATAL_ERROR "darwin-toolchain.cmake needs -D${variable}=<folder>")
  endif()
endforeach()
# try_compile projects see these too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GK_DARWIN_SYSROOT GK_DARWIN_STUBS GK_DARWIN_TOOLS)

set(CMAKE_C_COMPILER clang-19)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_C_COMPILER_TARGET arm64-apple-macos)
set(CMAKE_CXX_COMPILER_TARGET arm64-apple-macos)
set(CMAKE_OSX_SYSROOT ${GK_DARWIN_SYSROOT})
set(CMAKE_AR ${GK_DARWIN_TOOLS}/libtool CACHE FILEPATH "" FORCE)
set(CMAKE_RANLIB "" CACHE FILEPATH "" FORCE)
set(CMAKE_INSTALL_NAME_TOOL ${GK_DARWIN_TOOLS}/install_name_tool CACHE FILEPATH "" FORCE)
set(CMAKE_LIPO ${GK_DARWIN_TOOLS}/lipo CACHE FILEPATH "" FORCE)
foreach(lang C CXX)
  set(CMAKE_${lang}_CREATE_STATIC_LIBRARY "<CMAKE_AR> -static -o <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> -static -o <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

# libc++ from Debian's headers with the availability annotations of the header set's
# configuration (a feature newer than the deployment target does not compile); Darwin's own
# C library macros as the SDK's compile would define them.
set(CMAKE_C_FLAGS_INIT "-B${GK_DARWIN_TOOLS} -DXNU_PLATFORM_MacOSX")
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT} -nostdinc++ -isystem ${GK_DARWIN_SYSROOT}/libcxx-config -isystem /usr/lib/llvm-19/include/c++/v1")
set(_gk_darwin_link "-fuse-ld=lld --ld-path=${GK_DARWIN_TOOLS}/ld64.lld -F${GK_DARWIN_STUBS} -L${GK_DARWIN_STUBS} -Wl,-demangle -Wl,--error-limit=0")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_gk_darwin_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_gk_darwin_link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_gk_darwin_link}")

set(CMAKE_FIND_ROOT_PATH ${GK_DARWIN_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_PROGRAM_PATH ${GK_DARWIN_TOOLS})

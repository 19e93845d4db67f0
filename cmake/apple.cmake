# The macOS build (GK_PLATFORM=apple, the default on a Mac). The main CMakeLists.txt
#   1. includes this file before project(), so that the deployment target and the
#      architectures are known when the compilers are set up;
#   2. calls gk_apple_backend(<objects> <interface>) for the backend built from
#      src/platform/apple and the interface target that programs link;
#   3. calls gk_apple_application(<executable> <bundle directory>) for the program.
# The minimum macOS comes from cmake/macos.cmake, the one place that names it.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/macos.cmake)

set(CMAKE_OSX_DEPLOYMENT_TARGET ${GK_MACOS_MINIMUM_VERSION} CACHE STRING "The oldest macOS the program runs on")
set(CMAKE_OSX_ARCHITECTURES "x86_64;arm64" CACHE STRING "The architectures of the universal executable")

# The Apple backend: `objects`, the object library built from src/platform/apple, is
# compiled by clang with blocks (NSTimer and notification blocks are block literals);
# `interface`, the target programs link, links the frameworks it calls. AppKit is linked
# even though no symbol of it may be named, because its classes are looked up by name at
# run time and exist only once it is loaded.
function(gk_apple_backend objects interface)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The Apple backend needs clang (blocks); the C++ compiler is ${CMAKE_CXX_COMPILER_ID}")
  endif()
  target_compile_options(${objects} PRIVATE -fblocks)
  target_link_libraries(${interface} INTERFACE
    "-framework Foundation"
    "-framework ApplicationServices"
    "-framework CoreGraphics"
    "-framework CoreFoundation"
    objc)
  target_link_options(${interface} INTERFACE "LINKER:-needed_framework,AppKit")
endfunction()

# The identity the bundle is signed with. "-" signs ad hoc: macOS then knows the bundle by
# the hash of this very build, so an Accessibility grant does not survive a rebuild. A
# certificate's name (a self-signed code-signing certificate will do) keeps the grant.
set(GK_CODESIGN_IDENTITY "-" CACHE STRING "The codesign identity of the application bundle; - signs ad hoc")

# The application bundle, laid out by gk_bundle after each build of `target` and then signed
# with GK_CODESIGN_IDENTITY so that macOS can identify it, for Accessibility permission among
# others.
function(gk_apple_application target bundle)
  find_program(GK_CODESIGN codesign REQUIRED)
  gk_bundle(${target} "${bundle}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${GK_CODESIGN} --force --sign "${GK_CODESIGN_IDENTITY}" --timestamp=none "${bundle}"
    COMMENT "Signing ${bundle}"
    VERBATIM)
endfunction()

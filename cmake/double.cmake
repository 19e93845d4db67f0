# The Apple backend over the frameworks double (GK_PLATFORM=double): src/platform/apple, the
# code every Mac runs, compiled by clang for Linux and linked against
# libgorvath-kelvo-frameworks.so, which implements the Apple functions, data and classes it
# uses over the simulated desktop and stops a run that breaks one of Apple's rules
# (docs/frameworks-double.md).

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "GK_PLATFORM=double compiles the Apple backend, which needs clang's blocks: "
                      "configure with -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19")
endif()
if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  message(FATAL_ERROR "The frameworks double's message senders are written for x86-64")
endif()
enable_language(ASM)
# The simulation and the POSIX code are linked into the double's shared library as well as
# the program: everything is position-independent.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
# libstdc++ 12's std::stable_sort calls its own deprecated get_temporary_buffer, which clang
# 19 reports at the caller's line; gcc's builds still report our own deprecated calls.
add_compile_options(-Wno-deprecated-declarations)

# gcc's Objective-C runtime (libobjc4) and the blocks runtime.
execute_process(COMMAND gcc -print-file-name=libobjc.so OUTPUT_VARIABLE GK_OBJC_LIBRARY OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT EXISTS "${GK_OBJC_LIBRARY}")
  message(FATAL_ERROR "gcc's Objective-C runtime is missing: install gobjc (scripts/deps.sh double)")
endif()
find_library(GK_BLOCKS_RUNTIME BlocksRuntime REQUIRED)

function(gk_double_backend)
  set(dir ${CMAKE_SOURCE_DIR}/src/platform/frameworks)
  # The Apple backend, as on a Mac but for Linux: our own declarations of every macOS name.
  gk_sources(apple_sources platform/apple)
  add_library(gk_apple OBJECT ${apple_sources})
  target_compile_options(gk_apple PRIVATE -fblocks)
  target_include_directories(gk_apple PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(gk_apple PRIVATE gk_base)

  # The double's start and protocols: Objective-C compiled by gcc for the GNU runtime, which
  # registers them as it loads (clang registers a protocol only once a class adopts it).
  set(start ${CMAKE_BINARY_DIR}/frameworks-start.o)
  add_custom_command(OUTPUT ${start}
                     COMMAND gcc -c -fgnu-runtime -fPIC -O1 -Wall -Werror -o ${start} ${dir}/start.m
                     DEPENDS ${dir}/start.m
                     COMMENT "Compiling the frameworks double's start (gcc, GNU runtime)")
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.S)
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  add_library(gk_frameworks SHARED ${sources} ${start} $<TARGET_OBJECTS:gk_sim> $<TARGET_OBJECTS:gk_posix>)
  set_target_properties(gk_frameworks PROPERTIES OUTPUT_NAME gorvath-kelvo-frameworks)
  # The program's blocks (NSTimer's, the notification centres') are copied and called here.
  target_compile_options(gk_frameworks PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fblocks>)
  target_include_directories(gk_frameworks PRIVATE ${CMAKE_SOURCE_DIR}/src)
  # Only the frameworks' C names leave the library: its C++ (the simulation, its copy of
  # the POSIX code) is its own, apart from the program's.
  target_link_options(gk_frameworks PRIVATE -Wl,--version-script=${dir}/exports.map)
  if(NOT GK_SANITIZE)
    # Every name resolved when linked (a sanitizer's runtime is the program's, not ours).
    target_link_options(gk_frameworks PRIVATE -Wl,--no-undefined)
  endif()
  set_property(TARGET gk_frameworks APPEND PROPERTY LINK_DEPENDS ${dir}/exports.map)
  target_link_libraries(gk_frameworks PRIVATE gk_text gk_base gk_sim_readers nlohmann_json::nlohmann_json
                        ${GK_OBJC_LIBRARY} ${GK_BLOCKS_RUNTIME} Threads::Threads ${CMAKE_DL_LIBS})

  add_library(gk_backend_double INTERFACE)
  # The double first, so that its names come before the GNU runtime's it replaces.
  target_link_libraries(gk_backend_double INTERFACE gk_platform $<TARGET_OBJECTS:gk_apple> $<TARGET_OBJECTS:gk_posix>
                        gk_frameworks ${GK_OBJC_LIBRARY} ${GK_BLOCKS_RUNTIME})
  # The C library's calls that a scenario can refuse reach the double first (darwin.cpp).
  target_link_options(gk_backend_double INTERFACE -Wl,--wrap=socketpair -Wl,--wrap=sigaction -Wl,--wrap=pthread_create)
  add_dependencies(gk_backend_double gk_apple gk_posix gk_frameworks)
endfunction()

# The command line's and the menu-bar application's end-to-end tests, unchanged, with the
# program through the double.
function(gk_double_tests)
  set(bundle "${CMAKE_BINARY_DIR}/Gorvath Kelvo.app")
  add_executable(gk_double_tests ${CMAKE_SOURCE_DIR}/tests/report_test.cpp ${CMAKE_SOURCE_DIR}/tests/move_lock_test.cpp
                 ${CMAKE_SOURCE_DIR}/tests/log_test.cpp ${CMAKE_SOURCE_DIR}/tests/menu_bar_test.cpp)
  target_link_libraries(gk_double_tests PRIVATE gk_test_support)
  target_compile_definitions(gk_double_tests PRIVATE GK_PROGRAM="$<TARGET_FILE:gorvath-kelvo>" GK_BUNDLE="${bundle}"
                             GK_BUNDLE_PROGRAM="${bundle}/Contents/MacOS/gorvath-kelvo")
  add_dependencies(gk_double_tests gorvath-kelvo gorvath-kelvo-bundle)
  set(environment "")
  if("address" IN_LIST GK_SANITIZE)
    set(environment "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/src/platform/frameworks/lsan.supp:print_suppressions=0")
  endif()
  gtest_discover_tests(gk_double_tests TEST_PREFIX "double." DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120 LABELS double ENVIRONMENT "${environment}")

  # The shell completions, which ask the program for the displays' words.
  foreach(part Bash BashCompletion Zsh Fish)
    add_test(NAME double.Completions.${part}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/completions/completions_test.py
                     $<TARGET_FILE:gorvath-kelvo> ${part}Test)
    set_tests_properties(double.Completions.${part} PROPERTIES TIMEOUT 120 LABELS double ENVIRONMENT "${environment}"
                         SKIP_REGULAR_EXPRESSION "OK \\(skipped=")
  endforeach()

  # The rules the double keeps, each broken on purpose.
  file(GLOB rules_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/frameworks/*_test.cpp)
  add_executable(gk_frameworks_tests ${rules_tests})
  target_include_directories(gk_frameworks_tests PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(gk_frameworks_tests PRIVATE gk_frameworks ${GK_OBJC_LIBRARY} GTest::gtest_main)
  gtest_discover_tests(gk_frameworks_tests TEST_PREFIX "double." DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120 LABELS double ENVIRONMENT "${environment}")
endfunction()

# The oldest macOS the program runs on: the default deployment target of the build, the
# lowest one it accepts, and what scripts/check-macos.sh builds for all come from this line.
# 13.4 is the first macOS whose C++ library has floating-point std::to_chars.
set(GK_MACOS_MINIMUM_VERSION 13.4)

set(GK_INFO_PLIST ${CMAKE_CURRENT_LIST_DIR}/Info.plist.in)

# The application bundle of `target`, a build output like any other: `bundle` (for example
# "${CMAKE_BINARY_DIR}/Gorvath Kelvo.app") holds the executable as
# Contents/MacOS/gorvath-kelvo and an Info.plist for an agent application (LSUIElement: no
# Dock icon), each laid out again whenever it is missing or older than what it is made from.
# The target <target>-bundle, built by default, makes them. The bundle's
# LSMinimumSystemVersion is the deployment target, or GK_MACOS_MINIMUM_VERSION where there is
# none (a build for the simulated desktop). The names of the two files go to
# <target>_BUNDLE_FILES in the caller's scope, for what must follow them (the signature).
function(gk_bundle target bundle)
  if(CMAKE_OSX_DEPLOYMENT_TARGET)
    set(GK_BUNDLE_MINIMUM_VERSION ${CMAKE_OSX_DEPLOYMENT_TARGET})
  else()
    set(GK_BUNDLE_MINIMUM_VERSION ${GK_MACOS_MINIMUM_VERSION})
  endif()
  set(made "${CMAKE_BINARY_DIR}/bundles/${target}")
  configure_file(${GK_INFO_PLIST} "${made}/Info.plist" @ONLY)
  set(plist "${bundle}/Contents/Info.plist")
  set(executable "${bundle}/Contents/MacOS/gorvath-kelvo")
  add_custom_command(
    OUTPUT "${plist}"
    COMMAND ${CMAKE_COMMAND} -E copy "${made}/Info.plist" "${plist}"
    DEPENDS "${made}/Info.plist"
    COMMENT "Writing ${plist}"
    VERBATIM)
  add_custom_command(
    OUTPUT "${executable}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${bundle}/Contents/MacOS"
    COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:${target}>" "${executable}"
    DEPENDS ${target}
    COMMENT "Copying ${target} into ${bundle}"
    VERBATIM)
  set(${target}_BUNDLE_FILES "${executable}" "${plist}" PARENT_SCOPE)
  if(NOT ARGN STREQUAL "NO_TARGET")
    add_custom_target(${target}-bundle ALL DEPENDS "${executable}" "${plist}")
  endif()
endfunction()

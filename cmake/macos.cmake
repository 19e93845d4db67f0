# The oldest macOS the program runs on: the deployment target of the build, the bundle's
# LSMinimumSystemVersion and scripts/check-macos.sh all read it from this one line.
# 13.4 is the first macOS whose C++ library has floating-point std::to_chars.
set(GK_MACOS_MINIMUM_VERSION 13.4)

set(GK_INFO_PLIST ${CMAKE_CURRENT_LIST_DIR}/Info.plist.in)

# The application bundle: after each build of `target`, lays out `bundle` (for example
# "${CMAKE_BINARY_DIR}/Gorvath Kelvo.app") with the executable as Contents/MacOS/gorvath-kelvo
# and an Info.plist for an agent application (LSUIElement: no Dock icon).
function(gk_bundle target bundle)
  configure_file(${GK_INFO_PLIST} "${bundle}/Contents/Info.plist" @ONLY)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${bundle}/Contents/MacOS"
    COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:${target}>" "${bundle}/Contents/MacOS/gorvath-kelvo"
    COMMENT "Laying out ${bundle}"
    VERBATIM)
endfunction()

# Tests of this folder, registered from the main CMakeLists.txt inside its GK_TESTS block.

# The shell completions of packaging/completions against the program on the simulated desktop:
# bash alone (as on a Mac) and through bash-completion's loader, zsh's completion system on a
# terminal, fish, and shellcheck on the bash file. One test each; one whose shell or tool is
# not installed is reported as skipped.
foreach(part Bash BashCompletion Zsh Fish Shellcheck)
  add_test(NAME Completions.${part}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/completions_test.py
                   ${GK_SIM_PROGRAM} ${part}Test)
  set_tests_properties(Completions.${part} PROPERTIES TIMEOUT 120 SKIP_REGULAR_EXPRESSION "OK \\(skipped=")
endforeach()

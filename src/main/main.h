#pragma once

// The program's entry: which face runs, and how its outcome becomes the exit status.

#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace gorvath_kelvo {

/// Runs the face the executable's location selects, the command line with `arguments`
/// (without the program name), and gives its outcome; the process entry turns it into the
/// exit status and the error line.
Status main(std::span<const std::string> arguments);

/// The menu-bar face's refusal off the main thread.
inline constexpr std::string_view kMainThreadRequired = "main thread required";

/// The menu-bar face: runs the menu application on the main thread and then succeeds;
/// anywhere else fails with `kMainThreadRequired` without touching the application
/// framework.
Status menu_bar_face();

/// The process entry's work with the process's `argc` and `argv`: ignores SIGPIPE, runs
/// `main` with the arguments after the program name and, on failure, writes "Error: " + the
/// quoted message + newline to standard error. Gives the exit status: 0 on success, 1 on
/// failure.
int run_process(int argc, char** argv);

}  // namespace gorvath_kelvo

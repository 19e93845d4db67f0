#pragma once

// The command-line face: the status report, then the command the arguments name.

#include <span>
#include <string>

#include "base/result.h"

namespace gorvath_kelvo::cli {

/// The command-line face with `arguments` (without the program name): prints the status
/// report and then, on the desktop it read, carries out the arguments (`run_arguments`).
/// Inside a pool of its own, as no application framework drains what the system
/// autoreleases here.
Status run(std::span<const std::string> arguments);

}  // namespace gorvath_kelvo::cli

#pragma once

// Writing to standard output and standard error.

#include <string_view>

#include "base/result.h"

namespace gorvath_kelvo::text {

/// Writes the text to standard output at once (unbuffered). A closed or full output gives
/// "cannot write to standard output: {description} (os error {n})".
Status print(std::string_view text);

/// Writes a progress line to standard output as `print` does, and drops it when it cannot be
/// written: progress is news, and a closed output must not change what the work did.
void say(std::string_view line);

/// Writes the text to standard error; failures are ignored, there is nowhere left to
/// report them.
void print_error(std::string_view text);

}  // namespace gorvath_kelvo::text
